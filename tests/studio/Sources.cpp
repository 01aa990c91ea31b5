#include "studio/Sources.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace studio
{

namespace
{
constexpr double BATTEMENT = FREQUENCE * 0.5; // samples per beat
constexpr double DEUX_PI = 6.283185307179586;

// One cycle of a sine in a table: the studio renders many partials, and a
// table read costs a fraction of std::sin.
constexpr int TAILLE_TABLE = 4096;
const std::array<float, TAILLE_TABLE + 1>& table()
{
    static const auto t = []
    {
        std::array<float, TAILLE_TABLE + 1> v {};
        for (int i = 0; i <= TAILLE_TABLE; ++i)
            v[(std::size_t) i] = (float) std::sin(DEUX_PI * i / TAILLE_TABLE);
        return v;
    }();
    return t;
}

// sin(2π·cycles).
float sinus(double cycles)
{
    const double entier = cycles >= 0.0 ? (double) (std::int64_t) cycles : std::floor(cycles);
    const double f = (cycles - entier) * TAILLE_TABLE;
    const int i = (int) f;
    const float a = (float) (f - i);
    const auto& t = table();
    return t[(std::size_t) i] + a * (t[(std::size_t) i + 1] - t[(std::size_t) i]);
}

// White noise in −1..1, a function of the seed and the position.
float bruit(std::uint32_t graine, std::int64_t k)
{
    std::uint64_t z = ((std::uint64_t) graine << 32) ^ (std::uint64_t) k;
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return (float) ((double) (z >> 11) * (2.0 / 9007199254740992.0) - 1.0);
}

// Note frequencies, computed once: the render asks for them every sample.
double hertz(int midi)
{
    static const auto table = []
    {
        std::array<double, 128> f {};
        for (int n = 0; n < 128; ++n)
            f[(std::size_t) n] = 440.0 * std::pow(2.0, (n - 69) / 12.0);
        return f;
    }();
    return table[(std::size_t) std::clamp(midi, 0, 127)];
}

// exp(−taux · t) for t in seconds since an onset, up to `duree` seconds, read
// from a table of one value per sample.
template <int TAUX_MILLIEMES>
float decroissance(double t)
{
    static const auto table = []
    {
        std::array<float, (std::size_t) FREQUENCE * 2> v {};
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = (float) std::exp(-TAUX_MILLIEMES / 1000.0 * (double) i / FREQUENCE);
        return v;
    }();
    const auto i = (std::size_t) (t * FREQUENCE);
    return i < table.size() ? table[i] : 0.0f;
}

// Position within a period of `longueur` samples, as seconds, and the index
// of that period.
struct Instant
{
    double t;
    std::int64_t indice;
};
Instant dans(std::int64_t k, double longueur)
{
    const auto indice = (std::int64_t) std::floor((double) k / longueur);
    return { ((double) k - (double) indice * longueur) / FREQUENCE, indice };
}

float kick(std::int64_t k, std::uint32_t g)
{
    // A sweep from 150 Hz down to 50 Hz, the same every beat, and a click.
    static const auto ton = []
    {
        std::array<float, (std::size_t) BATTEMENT> v {};
        for (std::size_t i = 0; i < v.size(); ++i)
        {
            const double t = (double) i / FREQUENCE;
            const double phase = 50.0 * t + 100.0 * (1.0 - std::exp(-30.0 * t)) / 30.0;
            v[i] = 0.9f * (float) (std::exp(-8.0 * t) * std::sin(DEUX_PI * phase));
        }
        return v;
    }();
    const auto [t, battement] = dans(k, BATTEMENT);
    (void) battement;
    const auto i = std::min(ton.size() - 1, (std::size_t) (t * FREQUENCE));
    return ton[i] + 0.15f * decroissance<400000>(t) * bruit(g, k);
}

// A snare hit on beats 2 and 4: its body, and its wires' noise `fils` (a
// function of the sample's position).
template <typename Fils>
float frappeCaisse(std::int64_t k, Fils fils)
{
    const auto [t, battement] = dans(k, BATTEMENT);
    if (battement % 2 == 0)
        return 0.0f;
    return 0.45f * decroissance<25000>(t) * sinus(190.0 * t) + 0.5f * decroissance<18000>(t) * fils(k);
}

float caisse(std::int64_t k, std::uint32_t g)
{
    // The wires' noise, averaged over 4 samples: a snare's rattle lives in the
    // presence zone and fades above it, where white noise would put most of
    // its energy and make the snare as bright as a hi-hat.
    return frappeCaisse(k, [g](std::int64_t i)
                        { return 0.25f * (bruit(g, i) + bruit(g, i - 1) + bruit(g, i - 2) + bruit(g, i - 3)); });
}

// The same with white noise: the bright snare.
float caisseBrillante(std::int64_t k, std::uint32_t g)
{
    return frappeCaisse(k, [g](std::int64_t i) { return bruit(g, i); });
}

float charley(std::int64_t k, std::uint32_t g)
{
    const auto [t, croche] = dans(k, BATTEMENT / 2.0);
    const bool ouvert = croche % 8 == 7;
    const double accent = croche % 2 == 0 ? 1.0 : 0.6;
    // The difference of successive noise samples keeps only the highs.
    const float aigu = 0.5f * (bruit(g, k) - bruit(g, k - 1));
    return (float) accent * (ouvert ? decroissance<12000>(t) : decroissance<60000>(t)) * aigu;
}

float basse(std::int64_t k, std::uint32_t g)
{
    static constexpr int RACINES[4] = { 28, 28, 31, 33 }; // E1 E1 G1 A1, one per bar
    const auto [t, croche] = dans(k, BATTEMENT / 2.0);
    const double f = hertz(RACINES[(croche / 8) % 4] + (croche % 8 == 6 ? 12 : 0));
    const double enveloppe = std::min(1.0, t / 0.005) * (0.7 + 0.3 * decroissance<12000>(t)) * std::min(1.0, (0.25 - t) / 0.01);
    float y = 0.0f;
    for (int h = 1; h <= 4; ++h)
        y += sinus(h * f * t) / (float) h;
    return 0.45f * (float) enveloppe * y + 0.002f * bruit(g, k);
}

// Amplitude of a partial of a sung vowel at frequency f: three formants.
float formants(double f)
{
    const auto cloche = [f](double centre, double largeur) { return std::exp(-std::pow((f - centre) / largeur, 2.0)); };
    return (float) (cloche(700.0, 300.0) + 0.6 * cloche(1200.0, 400.0) + 0.35 * cloche(2800.0, 600.0) + 0.04);
}

float voix(std::int64_t k, std::uint32_t g)
{
    static constexpr int MELODIE[8] = { 60, 64, 67, 69, 67, 64, 62, 60 }; // C major, one note per beat
    const auto [tMesure, mesure] = dans(k, 4.0 * BATTEMENT);
    (void) mesure;
    if (tMesure > 1.55)
        return 0.0f; // a breath at the end of every bar
    const auto [t, battement] = dans(k, BATTEMENT);
    const double f0 = hertz(MELODIE[battement % 8]);
    const double vibrato = 0.006 * sinus(5.5 * t + 0.25) / (DEUX_PI * 5.5); // a cosine
    const double phase = f0 * (t - vibrato);
    const double enveloppe = std::min(1.0, t / 0.03) * std::min(1.0, (0.5 - t) / 0.03);
    // Partial amplitudes of each note of the tune, computed once.
    static const auto amplitudes = []
    {
        std::array<std::array<float, 12>, 8> a {};
        for (std::size_t n = 0; n < 8; ++n)
            for (int h = 1; h <= 12; ++h)
                a[n][(std::size_t) h - 1] = formants(h * hertz(MELODIE[n])) / (float) h;
        return a;
    }();
    const auto& a = amplitudes[(std::size_t) (battement % 8)];
    float y = 0.0f;
    for (int h = 1; h <= 12; ++h)
        y += a[(std::size_t) h - 1] * sinus(h * phase);
    return 0.3f * (float) enveloppe * y + 0.004f * bruit(g, k);
}

// The same voice singing words: an "s" opens every note, a burst of
// differenced noise (nearly all of it above 6 kHz) about 20 dB under the
// vowel's peaks, so a de-esser has something to calm within its range.
float voixSifflante(std::int64_t k, std::uint32_t g)
{
    const float y = voix(k, g);
    const auto [tMesure, mesure] = dans(k, 4.0 * BATTEMENT);
    (void) mesure;
    const auto [t, battement] = dans(k, BATTEMENT);
    (void) battement;
    constexpr double DUREE = 0.15;
    if (tMesure > 1.55 || t >= DUREE)
        return y;
    const double enveloppe = std::min(1.0, t / 0.01) * std::min(1.0, (DUREE - t) / 0.02);
    const std::uint32_t graineS = g ^ 0x5u;
    return y + 0.3f * (float) enveloppe * (bruit(graineS, k) - bruit(graineS, k - 1));
}

float guitare(std::int64_t k, std::uint32_t g)
{
    static constexpr int ACCORD[5] = { 48, 52, 55, 60, 64 }; // C3 E3 G3 C4 E4
    const auto [tCoup, coup] = dans(k, 2.0 * BATTEMENT);
    (void) coup;
    float y = 0.0f;
    for (int corde = 0; corde < 5; ++corde)
    {
        const double t = tCoup - 0.012 * corde; // strummed
        if (t < 0.0)
            continue;
        const double f = hertz(ACCORD[corde]);
        const float e = decroissance<3000>(t);
        y += e * (sinus(f * t) + 0.5f * sinus(2.0 * f * t) + 0.3f * sinus(3.0 * f * t));
    }
    return 0.12f * y + 0.001f * bruit(g, k);
}

float nappe(std::int64_t k, std::uint32_t g)
{
    static constexpr int ACCORD[4] = { 48, 55, 64, 71 }; // C3 G3 E4 B4
    const double t = (double) k / FREQUENCE;
    float y = 0.0f;
    for (int note = 0; note < 4; ++note)
        for (const double desaccord : { 0.998, 1.002 })
        {
            const double f = hertz(ACCORD[note]) * desaccord;
            y += sinus(f * t) + 0.5f * sinus(2.0 * f * t) + 0.33f * sinus(3.0 * f * t);
        }
    const float houle = 0.8f + 0.2f * sinus(0.25 * t);
    return 0.04f * houle * y + 0.001f * bruit(g, k);
}
} // namespace

namespace
{
using Fonction = float (*)(std::int64_t, std::uint32_t);

Fonction fonction(Instrument instrument)
{
    switch (instrument)
    {
        case Instrument::Kick: return kick;
        case Instrument::CaisseClaire: return caisse;
        case Instrument::CaisseClaireBrillante: return caisseBrillante;
        case Instrument::Charley: return charley;
        case Instrument::Basse: return basse;
        case Instrument::Voix: return voix;
        case Instrument::VoixSifflante: return voixSifflante;
        case Instrument::Guitare: return guitare;
        case Instrument::Nappe: return nappe;
    }
    return kick;
}
} // namespace

float Source::echantillon(std::int64_t k) const
{
    return fonction(instrument)(k, graine);
}

void Source::ajouter(std::int64_t debut, int n, float* sortie, float gain) const
{
    const auto f = fonction(instrument);
    if (memoire == nullptr || memoire->instrument != instrument || memoire->graine != graine)
    {
        // Reserved whole (pages are only taken as they are written), so
        // growing never copies.
        memoire = std::make_shared<Memoire>(Memoire { instrument, graine, {} });
        memoire->valeurs.reserve((std::size_t) MEMOIRE_MAX);
    }
    auto& valeurs = memoire->valeurs;
    const std::int64_t fin = std::min(debut + n, MEMOIRE_MAX);
    if (fin > (std::int64_t) valeurs.size())
        valeurs.resize((std::size_t) fin, std::numeric_limits<float>::quiet_NaN());
    for (int i = 0; i < n; ++i)
    {
        const std::int64_t k = debut + i;
        if (k < 0 || k >= fin)
        {
            sortie[i] += gain * f(k, graine);
            continue;
        }
        float& v = valeurs[(std::size_t) k];
        if (std::isnan(v))
            v = f(k, graine);
        sortie[i] += gain * v;
    }
}

} // namespace studio

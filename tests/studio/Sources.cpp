#include "studio/Sources.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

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

// ---- Four bars that change, as recorded tracks do.
//
// The sources above repeat within a bar or two, so a loudness taken over a
// few seconds barely moves along the loop. A recorded part changes from one
// phrase to the next (a fill, a rest, a louder section): the sources below
// play such a part over four bars (16 beats, 8 s: one turn) and then again.
// Each sample is a function of its position within the turn and of the seed,
// the noise included, so the console's 8 s cycle plays one whole turn and
// every turn is the same, bit for bit.
constexpr std::int64_t SEIZIEME = (std::int64_t) (BATTEMENT / 4.0);
constexpr int SEIZIEMES = (int) (TOUR / SEIZIEME);

std::int64_t dansLeTour(std::int64_t k)
{
    const std::int64_t r = k % TOUR;
    return r < 0 ? r + TOUR : r;
}

// The seed's noise at a position of the turn; a position before its start
// reads its end.
float bruitTour(std::uint32_t g, std::int64_t k)
{
    return bruit(g, dansLeTour(k));
}

// Averaged over 4 samples, as the snare's wires above: the presence zone,
// fading above 6 kHz.
float bruitMoyen(std::uint32_t g, std::int64_t k)
{
    return 0.25f * (bruitTour(g, k) + bruitTour(g, k - 1) + bruitTour(g, k - 2) + bruitTour(g, k - 3));
}

// Averaged over 2 samples: bright, its top barely closed (a snare's bottom).
float bruitClair(std::uint32_t g, std::int64_t k)
{
    return 0.5f * (bruitTour(g, k) + bruitTour(g, k - 1));
}

// Differenced, as the hats: nearly all of it above 6 kHz (cymbals).
float bruitAigu(std::uint32_t g, std::int64_t k)
{
    return 0.5f * (bruitTour(g, k) - bruitTour(g, k - 1));
}

// Drawn every 8 samples and joined by straight lines: nearly all of it under
// 3 kHz (a room's tail, a snare heard from afar).
float bruitSombre(std::uint32_t g, std::int64_t k)
{
    constexpr std::int64_t PAS = 8, POINTS = TOUR / PAS;
    const std::int64_t kc = dansLeTour(k), i = kc / PAS;
    const float a = (float) (kc % PAS) / (float) PAS;
    const std::uint32_t graine = g ^ 0x5a5au;
    return (1.0f - a) * bruit(graine, i) + a * bruit(graine, (i + 1) % POINTS);
}

// A sixteenth of the turn, counted as a drummer counts: bar 1..4, beat 1..4,
// and the sixteenth within the beat (0 on the beat, 2 its "and").
constexpr int au(int mesure, int temps, int seizieme = 0)
{
    return 16 * (mesure - 1) + 4 * (temps - 1) + seizieme;
}

// What a part strikes on one sixteenth: nothing (force 0), or one hit
// `decalage` samples into it (a flam's grace note falls late in the sixteenth
// before its main note); `note` is the part's own choice (a MIDI note, a
// strum's direction).
struct Coup
{
    float force = 0.0f;
    int decalage = 0;
    int note = 0;
};
using Motif = std::array<Coup, (std::size_t) SEIZIEMES>;

struct Placement
{
    int seizieme;
    float force;
    int note = 0;
    int decalage = 0;
};

Motif motif(std::initializer_list<Placement> coups)
{
    Motif m {};
    for (const auto& c : coups)
        m[(std::size_t) c.seizieme] = { c.force, c.decalage, c.note };
    return m;
}

// The sum of the hits of `m` still sounding at `kc` (a position within the
// turn), each heard for `duree` seconds: son(t, coup, seizieme), t the seconds
// since the hit, which falls `retard(seizieme)` samples late (a player's own
// timing, under a few ms). A hit near the end of the turn rings on into its
// start.
template <typename Son, typename Retard>
float jouer(const Motif& m, std::int64_t kc, double duree, Son son, Retard retard)
{
    const auto dernier = (int) (kc / SEIZIEME);
    const auto portee = std::min(SEIZIEMES - 1, (int) (duree * FREQUENCE / (double) SEIZIEME) + 1);
    float y = 0.0f;
    for (int j = 0; j <= portee; ++j)
    {
        const int s = (dernier - j + SEIZIEMES) % SEIZIEMES;
        const Coup& c = m[(std::size_t) s];
        if (c.force == 0.0f)
            continue;
        std::int64_t ecart = kc - (s * SEIZIEME + c.decalage + retard(s));
        if (ecart < 0)
            ecart += TOUR;
        const double t = (double) ecart / FREQUENCE;
        if (t < duree)
            y += son(t, c, s);
    }
    return y;
}

template <typename Son>
float jouer(const Motif& m, std::int64_t kc, double duree, Son son)
{
    return jouer(m, kc, duree, son, [](int) { return 0; });
}

// A monophonic line: notes in sixteenths of the turn, in order and never
// overlapping, each ending where its length says.
struct Note
{
    int debut;
    int longueur;
    int midi;
    float force;
};

class Partition
{
public:
    explicit Partition(std::vector<Note> n) : notes(std::move(n))
    {
        indices.fill(-1);
        for (std::size_t i = 0; i < notes.size(); ++i)
            for (int s = notes[i].debut; s < notes[i].debut + notes[i].longueur; ++s)
                indices[(std::size_t) s] = (int) i;
    }

    // The index of the note sounding at `kc`, −1 in a rest; `t` the seconds
    // since it started, `duree` its length in seconds.
    int noteA(std::int64_t kc, double& t, double& duree) const
    {
        const int i = indices[(std::size_t) (kc / SEIZIEME)];
        if (i >= 0)
        {
            const Note& n = notes[(std::size_t) i];
            t = (double) (kc - n.debut * SEIZIEME) / FREQUENCE;
            duree = (double) (n.longueur * SEIZIEME) / FREQUENCE;
        }
        return i;
    }

    std::vector<Note> notes;

private:
    std::array<int, (std::size_t) SEIZIEMES> indices;
};

// A drum's body, computed once: a sine gliding from `haut` down to `bas` Hz
// (time constant `glisse` s), decaying at `taux` per second, its higher modes
// {ratio to the pitch, level} decaying twice as fast, faded over its last
// 20 ms.
struct Mode
{
    double rapport, niveau;
};
std::vector<float> futDeBatterie(double haut, double bas, double glisse, double taux, std::initializer_list<Mode> modes,
                                 double duree)
{
    std::vector<float> v((std::size_t) (duree * FREQUENCE));
    for (std::size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double) i / FREQUENCE;
        const double phase = bas * t + (haut - bas) * glisse * (1.0 - std::exp(-t / glisse));
        double y = std::sin(DEUX_PI * phase);
        for (const auto& m : modes)
            y += m.niveau * std::exp(-taux * t) * std::sin(DEUX_PI * m.rapport * phase);
        v[i] = (float) (std::min(1.0, (duree - t) / 0.02) * std::exp(-taux * t) * y);
    }
    return v;
}

float lire(const std::vector<float>& table, double t)
{
    const auto i = (std::size_t) (t * FREQUENCE);
    return i < table.size() ? table[i] : 0.0f;
}

double dureeDe(const std::vector<float>& table)
{
    return (double) table.size() / FREQUENCE;
}

// ---- The drums, as a rock drummer plays them over four bars.

// The kick: on 1 and 3 with pickups that change from bar to bar.
const Motif& motifKick()
{
    static const Motif m = motif({
        { au(1, 1), 1.0f }, { au(1, 3), 0.95f }, { au(1, 3, 2), 0.75f },                          //
        { au(2, 1), 1.0f }, { au(2, 2, 3), 0.7f }, { au(2, 3), 0.9f },                            //
        { au(3, 1), 0.95f }, { au(3, 3), 1.0f }, { au(3, 3, 2), 0.8f }, { au(3, 4, 3), 0.65f }, //
        { au(4, 1), 1.0f }, { au(4, 3), 0.9f },
    });
    return m;
}

// Inside the drum: a short body and the beater's click (a 3 kHz knock and a
// burst of noise), the presence zone well up.
float kickDedans(std::int64_t k, std::uint32_t g)
{
    static const auto fut = futDeBatterie(170.0, 58.0, 1.0 / 35.0, 13.0, {}, 0.4);
    const std::int64_t kc = dansLeTour(k);
    return 0.55f * jouer(motifKick(), kc, dureeDe(fut), [&](double t, const Coup& c, int) {
               const float battant = 0.35f * sinus(3125.0 * t) + 0.3f * bruitTour(g, kc);
               return c.force * (lire(fut, t) + decroissance<180000>(t) * battant);
           });
}

// Outside the drum: a lower, longer boom and little of the beater.
float kickDehors(std::int64_t k, std::uint32_t g)
{
    static const auto fut = futDeBatterie(120.0, 46.0, 1.0 / 25.0, 6.0, {}, 0.7);
    const std::int64_t kc = dansLeTour(k);
    return 0.75f * jouer(motifKick(), kc, dureeDe(fut), [&](double t, const Coup& c, int) {
               return c.force * (lire(fut, t) + 0.05f * decroissance<400000>(t) * bruitTour(g, kc));
           });
}

// The snare: backbeats of varied force on 2 and 4, ghost notes about 16 dB
// under them on some sixteenths, a different bar each time.
constexpr float FANTOME = 0.15f, FANTOME_LEGER = 0.12f;
const Motif& motifCaisse()
{
    static const Motif m = motif({
        { au(1, 1, 3), FANTOME }, { au(1, 2), 0.95f }, { au(1, 3, 2), FANTOME_LEGER }, { au(1, 4), 0.85f },
        { au(1, 4, 3), FANTOME }, //
        { au(2, 1, 2), FANTOME_LEGER }, { au(2, 2), 1.0f }, { au(2, 2, 3), FANTOME }, { au(2, 3, 1), FANTOME_LEGER },
        { au(2, 4), 0.8f }, //
        { au(3, 1, 3), FANTOME }, { au(3, 2), 0.9f }, { au(3, 3, 2), FANTOME }, { au(3, 4), 0.95f },
        { au(3, 4, 2), FANTOME_LEGER },
        // Bar 4: an accent leading into the toms' fill, which takes the last
        // two beats, and a flam on its last backbeat (the grace note 21 ms
        // early) with the floor tom.
        { au(4, 1, 1), FANTOME }, { au(4, 2), 0.9f }, { au(4, 2, 2), FANTOME }, { au(4, 2, 3), 0.7f },
        { au(4, 3, 3), 0.4f, 0, 5000 }, { au(4, 4), 1.0f },
    });
    return m;
}

// One snare hit at the top microphone: body and wires, as `caisse` above.
float coupDeCaisse(double t, std::int64_t kc, std::uint32_t g)
{
    return 0.45f * decroissance<25000>(t) * sinus(190.0 * t) + 0.5f * decroissance<18000>(t) * bruitMoyen(g, kc);
}

float caisseFantomes(std::int64_t k, std::uint32_t g)
{
    const std::int64_t kc = dansLeTour(k);
    return jouer(motifCaisse(), kc, 0.3,
                 [&](double t, const Coup& c, int) { return c.force * coupDeCaisse(t, kc, g); });
}

// Under the snare: the wires alone, brighter and rattling longer, little of
// the body.
float caisseDessous(std::int64_t k, std::uint32_t g)
{
    const std::int64_t kc = dansLeTour(k);
    return jouer(motifCaisse(), kc, 0.45, [&](double t, const Coup& c, int) {
        return c.force
               * (0.08f * decroissance<25000>(t) * sinus(190.0 * t)
                  + 0.55f * decroissance<11000>(t) * bruitClair(g, kc));
    });
}

// A rim shot on the same performance's backbeats (the ghost notes do not
// reach the rim): a short bright crack of white noise and the rim's ring.
float caisseRim(std::int64_t k, std::uint32_t g)
{
    const std::int64_t kc = dansLeTour(k);
    return jouer(motifCaisse(), kc, 0.12, [&](double t, const Coup& c, int) {
        if (c.force < 0.3f)
            return 0.0f;
        return c.force
               * (0.2f * decroissance<45000>(t) * (sinus(455.0 * t) + 0.6f * sinus(910.0 * t))
                  + 0.45f * decroissance<70000>(t) * bruitTour(g, kc));
    });
}

// The toms: one fill in four bars, sixteenths over the last two beats of
// bar 4, the high tom first and the floor tom last; the middle tom answers
// with two sixteenths at the end of bar 2. Silent everywhere else.
const Motif& motifTomAigu()
{
    static const Motif m =
        motif({ { au(4, 3), 0.9f }, { au(4, 3, 1), 0.7f }, { au(4, 3, 2), 0.85f }, { au(4, 3, 3), 0.75f } });
    return m;
}
const Motif& motifTomMedium()
{
    static const Motif m = motif({ { au(2, 4, 2), 0.8f }, { au(2, 4, 3), 0.9f } });
    return m;
}
const Motif& motifTomBasse()
{
    static const Motif m =
        motif({ { au(4, 4), 0.95f }, { au(4, 4, 1), 0.75f }, { au(4, 4, 2), 0.85f }, { au(4, 4, 3), 1.0f } });
    return m;
}

// A tom hit: its pitched body and the stick's click.
float tom(const Motif& m, const std::vector<float>& fut, float niveau, std::int64_t kc, std::uint32_t g)
{
    return niveau * jouer(m, kc, dureeDe(fut), [&](double t, const Coup& c, int) {
               return c.force * (lire(fut, t) + 0.3f * decroissance<250000>(t) * bruitMoyen(g, kc));
           });
}

float tomAigu(std::int64_t k, std::uint32_t g)
{
    static const auto fut = futDeBatterie(225.0, 196.0, 0.08, 8.0, { { 1.59, 0.35 }, { 2.14, 0.2 } }, 0.7);
    return tom(motifTomAigu(), fut, 0.55f, dansLeTour(k), g);
}

float tomMedium(std::int64_t k, std::uint32_t g)
{
    static const auto fut = futDeBatterie(165.0, 145.0, 0.08, 6.5, { { 1.59, 0.35 }, { 2.14, 0.2 } }, 0.9);
    return tom(motifTomMedium(), fut, 0.55f, dansLeTour(k), g);
}

// Lower and longer: its fundamental and first mode in the bass zone (82 to
// 156 Hz), its next mode in the low mids.
float tomBasse(std::int64_t k, std::uint32_t g)
{
    static const auto fut = futDeBatterie(98.0, 82.0, 0.1, 4.0, { { 1.59, 0.5 }, { 2.14, 0.3 } }, 1.3);
    return tom(motifTomBasse(), fut, 0.45f, dansLeTour(k), g);
}

// The ride's eighths (a crash takes the first), accented on the beat and
// lighter over the verse: its wash, and a ping of three partials ringing on
// through the turn.
float ride(std::int64_t kc, std::uint32_t g)
{
    static const Motif m = []
    {
        Motif r {};
        for (int s = 2; s < SEIZIEMES; s += 2)
            r[(std::size_t) s].force = (s % 4 == 0 ? 0.9f : 0.6f) * (s < 32 ? 0.6f : 1.0f);
        return r;
    }();
    const float enveloppe =
        jouer(m, kc, 0.6, [](double t, const Coup& c, int) { return c.force * decroissance<5000>(t); });
    if (enveloppe == 0.0f)
        return 0.0f;
    const double t = (double) kc / FREQUENCE;
    const float ping = sinus(3150.0 * t) + 0.7f * sinus(4725.0 * t) + 0.5f * sinus(6325.0 * t);
    return enveloppe * (0.45f * bruitAigu(g, kc) + 0.06f * ping);
}

// A crash at the start of bar 1, after the fill, ringing about 2 s.
float crash(std::int64_t kc, std::uint32_t g)
{
    constexpr double DUREE = 2.0;
    const double t = (double) kc / FREQUENCE;
    if (t >= DUREE)
        return 0.0f;
    return 0.5f * decroissance<2200>(t) * (float) std::min(1.0, (DUREE - t) / 0.3)
           * (bruitAigu(g, kc) + 0.4f * bruitClair(g, kc));
}

// The kit from above, one side of the pair: the cymbals (the crash and the
// hats on the left, the ride on the right), the drums under them.
float overhead(std::int64_t k, std::uint32_t g, bool gauche)
{
    const std::int64_t kc = dansLeTour(k);
    const float cymbales = (gauche ? 1.0f : 0.6f) * crash(kc, g ^ 0x11u) + (gauche ? 0.45f : 1.0f) * ride(kc, g ^ 0x22u)
                           + (gauche ? 0.5f : 0.2f) * charley(kc, g ^ 0x33u);
    const float futs = (gauche ? 0.35f : 0.2f) * tomAigu(kc, g) + 0.25f * tomMedium(kc, g)
                       + (gauche ? 0.2f : 0.35f) * tomBasse(kc, g);
    return cymbales + 0.3f * caisseFantomes(kc, g) + 0.15f * kickDedans(kc, g) + futs;
}

float overheadGauche(std::int64_t k, std::uint32_t g)
{
    return overhead(k, g, true);
}

float overheadDroit(std::int64_t k, std::uint32_t g)
{
    return overhead(k, g, false);
}

// The kit from across the room: the kick's boom, the snare darker, the toms,
// the cymbals far off, and the room's tail after every kick and snare hit (a
// dark noise dying away over a second).
float piece(std::int64_t k, std::uint32_t g)
{
    const std::int64_t kc = dansLeTour(k);
    const float caisse = jouer(motifCaisse(), kc, 0.3, [&](double t, const Coup& c, int) {
        return c.force
               * (0.45f * decroissance<25000>(t) * sinus(190.0 * t)
                  + 0.5f * decroissance<18000>(t) * bruitSombre(g, kc));
    });
    const auto queue = [](double t, const Coup& c, int) { return c.force * decroissance<6000>(t); };
    const float reverberation = 0.1f * jouer(motifKick(), kc, 1.1, queue) + 0.2f * jouer(motifCaisse(), kc, 1.1, queue);
    return 0.5f * kickDehors(kc, g) + 0.4f * caisse + 0.35f * (tomAigu(kc, g) + tomMedium(kc, g) + tomBasse(kc, g))
           + 0.12f * (crash(kc, g ^ 0x11u) + ride(kc, g ^ 0x22u)) + reverberation * bruitSombre(g ^ 0x77u, kc);
}

// ---- The band, over the chords C, Am, F, G (one a bar): a quiet verse
// over bars 1 and 2, a loud chorus over bars 3 and 4.

// The bass line: sparse over the verse, driving eighths over the chorus (the
// octave on the seventh).
const Partition& ligneDeBasse()
{
    static const Partition p = []
    {
        std::vector<Note> n = {
            { 0, 6, 36, 0.6f },  { 6, 2, 36, 0.45f },  { 8, 4, 43, 0.55f },  { 12, 4, 36, 0.5f }, // C
            { 16, 6, 33, 0.6f }, { 22, 2, 33, 0.45f }, { 24, 4, 40, 0.55f }, { 28, 4, 33, 0.5f }, // Am
        };
        for (const int racine : { 29, 31 }) // F, G
            for (int e = 0; e < 8; ++e)
                n.push_back({ (racine == 29 ? 32 : 48) + 2 * e, 2, racine + (e == 6 ? 12 : 0),
                              e % 2 == 0 ? 1.0f : 0.85f });
        return Partition(std::move(n));
    }();
    return p;
}

// A bass note's level: a 5 ms attack, a sustain sagging a little, a 15 ms
// release before its end.
float enveloppeBasse(double t, double duree)
{
    const auto bords = (float) (std::min(1.0, t / 0.005) * std::min(1.0, (duree - t) / 0.015));
    return bords * (0.7f + 0.3f * decroissance<12000>(t));
}

// The bass straight from the instrument: its first six harmonics.
float basseJouee(std::int64_t k, std::uint32_t g)
{
    const std::int64_t kc = dansLeTour(k);
    const float fond = 0.002f * bruitTour(g, kc);
    double t = 0.0, duree = 0.0;
    const int i = ligneDeBasse().noteA(kc, t, duree);
    if (i < 0)
        return fond;
    const Note& n = ligneDeBasse().notes[(std::size_t) i];
    const double f = hertz(n.midi);
    float y = 0.0f;
    for (int h = 1; h <= 6; ++h)
        y += sinus(h * f * t) / (float) h;
    return 0.5f * n.force * enveloppeBasse(t, duree) * y + fond;
}

// The same bass through its amp: a driven tone (many harmonics) through a
// cabinet that holds little under 60 Hz, a broad bump around 800 Hz and
// nothing much above 3 kHz, so more of it sits in the mids.
constexpr int HARMONIQUES_AMPLI = 32;
float basseAmpli(std::int64_t k, std::uint32_t g)
{
    static const auto amplitudes = []
    {
        std::array<std::array<float, HARMONIQUES_AMPLI>, 128> a {};
        for (int m = 0; m < 128; ++m)
            for (int h = 1; h <= HARMONIQUES_AMPLI; ++h)
            {
                const double f = h * hertz(m);
                const double baffle = 1.0 / (1.0 + std::pow(60.0 / f, 2.0))
                                      * (1.0 + std::exp(-std::pow(std::log2(f / 800.0), 2.0)))
                                      / (1.0 + std::pow(f / 3000.0, 4.0));
                a[(std::size_t) m][(std::size_t) h - 1] = (float) (baffle / h);
            }
        return a;
    }();
    const std::int64_t kc = dansLeTour(k);
    const float souffle = 0.003f * bruitMoyen(g, kc); // the amp's hiss
    double t = 0.0, duree = 0.0;
    const int i = ligneDeBasse().noteA(kc, t, duree);
    if (i < 0)
        return souffle;
    const Note& n = ligneDeBasse().notes[(std::size_t) i];
    const double f = hertz(n.midi);
    const auto& a = amplitudes[(std::size_t) n.midi];
    float y = 0.0f;
    for (int h = 1; h <= HARMONIQUES_AMPLI; ++h)
        y += a[(std::size_t) h - 1] * sinus(h * f * t);
    return 0.3f * n.force * enveloppeBasse(t, duree) * y + souffle;
}

// One guitar string: its first four harmonics.
float corde(double f, double t)
{
    return sinus(f * t) + 0.5f * sinus(2.0 * f * t) + 0.3f * sinus(3.0 * f * t) + 0.15f * sinus(4.0 * f * t);
}

// The guitar: single notes picked softly over the verse (each chord's
// arpeggio, letting them ring), chords strummed hard over the chorus (down on
// the beats, up on the "and" of 2 and 4 over the top three strings), each
// seed a take of its own within a few ms, as a double-tracked part.
float guitareSections(std::int64_t k, std::uint32_t g)
{
    static const Motif couplet = []
    {
        static constexpr int ARPEGES[2][8] = { { 48, 52, 55, 60, 64, 60, 55, 52 }, { 45, 52, 57, 60, 64, 60, 57, 52 } };
        Motif m {};
        for (int mesure = 0; mesure < 2; ++mesure)
            for (int e = 0; e < 8; ++e)
                m[(std::size_t) (16 * mesure + 2 * e)] = { e % 2 == 0 ? 0.55f : 0.45f, 0, ARPEGES[mesure][e] };
        return m;
    }();
    static const Motif refrain = []
    {
        Motif m {};
        for (const int mesure : { 3, 4 })
        {
            for (int temps = 1; temps <= 4; ++temps)
                m[(std::size_t) au(mesure, temps)] = { temps == 1 ? 1.0f : temps == 3 ? 0.9f : 0.85f, 0, 0 };
            for (const int temps : { 2, 4 })
                m[(std::size_t) au(mesure, temps, 2)] = { 0.6f, 0, 1 }; // up
        }
        return m;
    }();
    const std::int64_t kc = dansLeTour(k);
    const auto retard = [g](int s) { return (int) ((bruit(g ^ 0x3c3cu, s) + 1.0f) * 120.0f); };
    constexpr double SONNE = 1.0;
    const float pince = jouer(
        couplet, kc, SONNE,
        [](double t, const Coup& c, int)
        {
            const auto attaque = (float) (std::min(1.0, t / 0.002) * std::min(1.0, (SONNE - t) / 0.1));
            return c.force * attaque * decroissance<2500>(t) * corde(hertz(c.note), t);
        },
        retard);
    constexpr double GRATTE = 0.5;
    const float gratte = jouer(
        refrain, kc, GRATTE,
        [](double t, const Coup& c, int s)
        {
            static constexpr int ACCORDS[2][5] = { { 41, 48, 53, 57, 60 }, { 43, 47, 50, 55, 59 } }; // F, G
            const int* accord = ACCORDS[s / 16 - 2];
            const bool monte = c.note == 1;
            float y = 0.0f;
            for (int i = 0; i < (monte ? 3 : 5); ++i)
            {
                const double tc = t - (monte ? 0.008 : 0.012) * i;
                if (tc >= 0.0)
                    y += decroissance<4000>(tc) * corde(hertz(accord[monte ? 4 - i : i]), tc);
            }
            return c.force * (float) std::min(1.0, (GRATTE - t) / 0.1) * y;
        },
        retard);
    return 0.1f * pince + 0.09f * gratte + 0.001f * bruitTour(g, kc);
}

// A sung line: its notes, and the amplitudes of each note's partials under a
// vowel's formants, computed once.
constexpr int PARTIELS_CHANT = 12;
struct Chant
{
    Chant(std::vector<Note> n, float (*voyelle)(double)) : partition(std::move(n))
    {
        for (const auto& note : partition.notes)
        {
            std::array<float, PARTIELS_CHANT> a {};
            for (int h = 1; h <= PARTIELS_CHANT; ++h)
                a[(std::size_t) h - 1] = voyelle(h * hertz(note.midi)) / (float) h;
            amplitudes.push_back(a);
        }
    }

    // The line at `kc`: each note rising over `attaque` s, falling over
    // `relache` s before its end, its vibrato (5.5 Hz, `vibrato` of a
    // semitone's order) growing in over its first 0.3 s, louder towards its
    // end by `crescendo`; 0 in a rest.
    float chanter(std::int64_t kc, double attaque, double relache, double vibrato, float crescendo) const
    {
        double t = 0.0, duree = 0.0;
        const int i = partition.noteA(kc, t, duree);
        if (i < 0)
            return 0.0f;
        const Note& n = partition.notes[(std::size_t) i];
        const double ondulation = vibrato * std::min(1.0, t / 0.3) * sinus(5.5 * t + 0.25) / (DEUX_PI * 5.5);
        const double phase = hertz(n.midi) * (t - ondulation);
        const auto& a = amplitudes[(std::size_t) i];
        float y = 0.0f;
        for (int h = 1; h <= PARTIELS_CHANT; ++h)
            y += a[(std::size_t) h - 1] * sinus(h * phase);
        const double enveloppe = std::min(1.0, t / attaque) * std::min(1.0, (duree - t) / relache);
        return n.force * (float) enveloppe * (1.0f + crescendo * (float) (t / duree)) * y;
    }

    Partition partition;
    std::vector<std::array<float, PARTIELS_CHANT>> amplitudes;
};

// The singer: a phrase over a bar and a half, a breath, a second phrase up
// into the chorus, then a whole bar's rest (bar 4); in C major, another tune
// than `voix`.
const Chant& chantPrincipal()
{
    static const Chant c({ { 0, 4, 64, 0.8f },   { 4, 4, 67, 0.85f },  { 8, 2, 67, 0.8f },   { 10, 2, 69, 0.9f },
                           { 12, 4, 67, 0.85f }, { 16, 4, 64, 0.8f },  { 20, 2, 62, 0.75f }, // breath
                           { 24, 4, 60, 0.9f },  { 28, 4, 64, 1.0f },  { 32, 4, 65, 1.05f }, { 36, 4, 69, 1.15f },
                           { 40, 2, 67, 1.1f },  { 42, 4, 65, 1.05f } },
                         formants);
    return c;
}

float voixPhrases(std::int64_t k, std::uint32_t g)
{
    const std::int64_t kc = dansLeTour(k);
    const float y = chantPrincipal().chanter(kc, 0.04, 0.05, 0.006, 0.0f);
    if (y != 0.0f)
        return 0.3f * y + 0.004f * bruitTour(g, kc);
    // The breath before each phrase, over the last two sixteenths before it.
    const auto s = (int) (kc / SEIZIEME);
    if (s != 22 && s != 23 && s != 62 && s != 63)
        return 0.0f;
    const double t = (double) (kc - (s - s % 2) * SEIZIEME) / FREQUENCE;
    return 0.03f * sinus(2.0 * t) * bruitMoyen(g, kc); // half a sine over the 0.25 s
}

// An "oo": its formants lower than the "ah" of `formants`.
float formantsOu(double f)
{
    const auto cloche = [f](double centre, double largeur) { return std::exp(-std::pow((f - centre) / largeur, 2.0)); };
    return (float) (cloche(320.0, 150.0) + 0.5 * cloche(800.0, 250.0) + 0.2 * cloche(2500.0, 500.0) + 0.03);
}

// The backing singers: two parts holding an "oo" over the chorus, swelling,
// silent over the verse.
float choeur(std::int64_t k, std::uint32_t g)
{
    static const Chant haut({ { 32, 16, 72, 0.9f }, { 48, 14, 74, 1.0f } }, formantsOu);
    static const Chant bas({ { 32, 16, 69, 0.9f }, { 48, 14, 71, 1.0f } }, formantsOu);
    const std::int64_t kc = dansLeTour(k);
    const float y = haut.chanter(kc, 0.12, 0.2, 0.004, 0.3f) + bas.chanter(kc, 0.12, 0.2, 0.004, 0.3f);
    return y == 0.0f ? 0.0f : 0.2f * y + 0.003f * bruitTour(g, kc);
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
        case Instrument::KickDedans: return kickDedans;
        case Instrument::KickDehors: return kickDehors;
        case Instrument::CaisseFantomes: return caisseFantomes;
        case Instrument::CaisseDessous: return caisseDessous;
        case Instrument::CaisseRim: return caisseRim;
        case Instrument::TomAigu: return tomAigu;
        case Instrument::TomMedium: return tomMedium;
        case Instrument::TomBasse: return tomBasse;
        case Instrument::OverheadGauche: return overheadGauche;
        case Instrument::OverheadDroit: return overheadDroit;
        case Instrument::Piece: return piece;
        case Instrument::BasseJouee: return basseJouee;
        case Instrument::BasseAmpli: return basseAmpli;
        case Instrument::GuitareSections: return guitareSections;
        case Instrument::VoixPhrases: return voixPhrases;
        case Instrument::Choeur: return choeur;
    }
    return kick;
}
} // namespace

bool joueUnTour(Instrument instrument)
{
    return instrument >= Instrument::KickDedans;
}

float Source::echantillon(std::int64_t k) const
{
    return fonction(instrument)(k, graine);
}

void Source::ajouter(std::int64_t debut, int n, float* sortie, float gain) const
{
    const auto f = fonction(instrument);
    const bool parTour = joueUnTour(instrument);
    if (memoire == nullptr || memoire->instrument != instrument || memoire->graine != graine)
    {
        // Reserved whole (pages are only taken as they are written), so
        // growing never copies.
        memoire = std::make_shared<Memoire>(Memoire { instrument, graine, {} });
        memoire->valeurs.reserve((std::size_t) (parTour ? TOUR : MEMOIRE_MAX));
    }
    auto& valeurs = memoire->valeurs;
    if (parTour)
    {
        // One turn holds all the source plays: every position reads its
        // place in the turn, however far the play head goes.
        if (valeurs.empty())
            valeurs.resize((std::size_t) TOUR, std::numeric_limits<float>::quiet_NaN());
        for (int i = 0; i < n; ++i)
        {
            const std::int64_t k = dansLeTour(debut + i);
            float& v = valeurs[(std::size_t) k];
            if (std::isnan(v))
                v = f(k, graine);
            sortie[i] += gain * v;
        }
        return;
    }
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

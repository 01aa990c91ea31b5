#pragma once

// The crude signal processing of the studio's siblings: filters, an RMS
// compressor, a clipper, M/S width, and the meter behind their "mesures".
// Monotonic and cheap rather than faithful: a higher gain is louder, a lower
// threshold compresses more, a wider setting is wider.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace studio::dsp
{

double versLineaire(double db);

// exp(x) for x ≤ 0, within a few parts in 10⁹ (far under a float's step, so
// the gain it gives is the float std::exp gives, or the next one): a power
// of two and a short series, where std::exp costs a call and a table.
inline double expNegatif(double x)
{
    if (x < -700.0)
        return 0.0;
    const double t = x * 1.4426950408889634; // in powers of two
    const auto n = (std::int64_t) (t - 0.5);  // nearest, t being ≤ 0
    const double y = (t - (double) n) * 0.6931471805599453; // |y| ≤ ln 2 / 2
    const double p = 1.0 + y * (1.0 + y * (1.0 / 2 + y * (1.0 / 6 + y * (1.0 / 24 + y * (1.0 / 120 + y * (1.0 / 720 + y * (1.0 / 5040)))))));
    const std::uint64_t bits = (std::uint64_t) (n + 1023) << 52;
    double deux;
    std::memcpy(&deux, &bits, sizeof deux);
    return p * deux;
}
double versDb(double lineaire); // −200 for silence

// One biquad section for two channels (RBJ forms).
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z[2][2] = { { 0, 0 }, { 0, 0 } };

    void cloche(double frequence, double q, double gainDb);
    void plateauBas(double frequence, double gainDb);
    void plateauHaut(double frequence, double gainDb);
    void passeHaut(double frequence, double q = 0.7071);
    void passeBas(double frequence, double q = 0.7071);
    // First order: what it leaves out of a signal is a first-order high-pass,
    // with no bump at the crossover.
    void passeBasPremierOrdre(double frequence);
    void passeBande(double frequence, double q);
    void neutre() { *this = Biquad(); }
    // Keeps the state, so a setting that moves does not click.
    void coefficients(const Biquad& autre);
    float traiter(int canal, float x)
    {
        // Transposed direct form II.
        auto& e = z[canal];
        const double y = b0 * x + e[0];
        e[0] = b1 * x - a1 * y + e[1];
        e[1] = b2 * x - a2 * y;
        return (float) y;
    }
    // The same as traiter(canal, x) over a stereo block.
    void traiter(float* gauche, float* droite, int n)
    {
        Biquad* seul = this;
        cascade(&seul, 1, gauche, droite, n);
    }
    // A chain of sections over a stereo block, each sample through all of
    // them before the next: the same operations as traiter(canal, x), section
    // after section, but both channels share one register pair and the
    // sections' recurrences overlap instead of waiting on each other.
    static void cascade(Biquad* const* sections, int nombre, float* gauche, float* droite, int n);
};

// A feed-forward compressor on the RMS of its (linked) input, with attack
// and release smoothing of the gain, reporting its gain reduction as a
// positive number of dB.
struct Compresseur
{
    double seuilDb = -18.0, ratio = 4.0, attaqueMs = 10.0, relacheMs = 120.0;
    double carreMoyen = 0.0;   // RMS detector state
    double reductionDb = 0.0;  // smoothed, ≥ 0

    // Gain to apply (linear) for a sample pair; updates the state.
    float gain(float gauche, float droite) { return gainDe(avancer(gauche, droite)); }
    // The reduction after each sample pair of a block, as gain() leaves it
    // in reductionDb: the recurrence alone, so that the gains, which
    // depend on nothing but it, can be computed after it in a loop of their own.
    void reductions(const float* gauche, const float* droite, int n, double* sortie)
    {
        for (int i = 0; i < n; ++i)
            sortie[i] = avancer(gauche[i], droite[i]);
    }
    static float gainDe(double reduction)
    {
        return reduction == 0.0 ? 1.0f : (float) expNegatif(-reduction * 0.11512925464970229); // ln 10 / 20
    }

private:
    double avancer(float gauche, float droite)
    {
        if (attaqueMs != attaqueVue || relacheMs != relacheVue || seuilDb != seuilVu)
            relire();
        const double carre = 0.5 * ((double) gauche * gauche + (double) droite * droite);
        carreMoyen = lissage * carreMoyen + (1.0 - lissage) * carre;
        double visee = 0.0;
        if (carreMoyen >= carreSeuil)
        {
            constexpr double DB_PAR_NEPER = 4.342944819032518; // 10 / ln 10
            const double niveau = DB_PAR_NEPER * std::log(std::max(1e-20, carreMoyen)) + 3.0; // RMS of a sine reads its peak
            const double depassement = niveau - seuilDb;
            visee = depassement > 0.0 ? depassement * (1.0 - 1.0 / std::max(1.0, ratio)) : 0.0;
        }
        const double coef = visee > reductionDb ? coefAttaque : coefRelache;
        reductionDb = coef * reductionDb + (1.0 - coef) * visee;
        return reductionDb;
    }

    // Smoothing coefficients and the level the threshold stands for, kept
    // for the settings they were computed for (the fields above are set
    // directly, at any time).
    double attaqueVue = -1.0, relacheVue = -1.0, seuilVu = 1e300;
    double lissage = 0.0, coefAttaque = 0.0, coefRelache = 0.0, carreSeuil = 0.0;
    void relire();
};

// M/S width in four bands: the side signal is split at three first-order
// crossovers (each band the rest of the one below, so the bands always sum
// back to the side, and a band's gain never lifts its neighbours) and each
// band scaled by its own gain; the mid is untouched.
struct LargeurMS
{
    std::array<Biquad, 3> coupes;
    std::array<double, 4> gains { 1.0, 1.0, 1.0, 1.0 };

    // Keeps the filter states, as Biquad::coefficients does.
    void regler(const std::array<double, 3>& frequences, const std::array<double, 4>& gainsBandes);
    void traiter(float* gauche, float* droite, int n);
};

// BS.1770 K-weighting at 48 kHz, two stages, two channels.
struct PonderationK
{
    PonderationK();
    Biquad plateau, passeHaut;
    float traiter(int canal, float x) { return (float) passeHaut.traiter(canal, plateau.traiter(canal, x)); }
    // `somme` plus the K-weighted energy of a stereo block, both channels
    // filtered as traiter() does, with the filter states held in registers.
    double energie(const float* gauche, const float* droite, int n, double somme);

    using Etat = std::array<double, 8>;
    Etat etat() const;
    void etat(const Etat& e);
};

// What a sibling measures over one period, as the analyser would: the
// K-weighted loudness of the last 3 s, the six zone shares of the mid
// signal from 4096-point spectra (one every 146 ms) smoothed over 3 s, the sample peaks at
// its input and output, and its gain reduction.
struct Mesureur
{
    // Without spectrum the zone shares are not computed (all 0).
    bool avecSpectre = true;
    // The loudness of the last 3 s as a short-term meter reads it (ungated:
    // the silences between a snare's hits count), or gated as the analyser's
    // integrated loudness is.
    bool sonieSeuillee = false;

    void entree(const float* gauche, const float* droite, int n);
    void sortie(const float* gauche, const float* droite, int n);
    void reduction(double db);

    // The input is the output `amont` (the insert before, on the same
    // buffers) has just measured: its peak is already known.
    void entreeMesureePar(const Mesureur& amont);
    // The output is that same block, untouched (this insert passes its input
    // through as it is). When this meter's K-weighting has followed the same
    // samples as `amont`'s (the usual case: both have heard the track from
    // the start), the block's energy is the one `amont` found; otherwise it is
    // measured. Either way the reading is the one sortie() would give.
    void sortieMesureePar(const Mesureur& amont);
    // Whether the last block this meter measured at its output is this one.
    bool aMesure(const float* gauche, const float* droite, int n) const
    {
        return dernier.gauche == gauche && dernier.droite == droite && dernier.n == n;
    }

    struct Releve
    {
        double lufs = -200.0;
        std::array<double, 6> bandes {};
        double entree = -200.0, crete = -200.0;       // dBFS
        double reduction = 0.0, reductionCrete = 0.0; // mean and largest, dB ≥ 0
    };
    // Reads and closes the period; the next one starts empty.
    Releve clore();

    static constexpr int PERIODES_LUFS = 30;
    static constexpr int TAILLE_FFT = 4096;
    static constexpr int PAS_SPECTRE = 7001;

private:
    PonderationK k;
    double puissanceK = 0.0;
    std::int64_t nombre = 0, nombreReductions = 0;
    std::array<double, PERIODES_LUFS> puissances {};
    std::array<std::int64_t, PERIODES_LUFS> tailles {};
    int indice = 0;
    std::array<float, TAILLE_FFT> milieux {};
    int ecriture = 0;
    int depuisSpectre = 0;
    std::array<double, 6> energies {};
    double creteEntree = 0.0, creteSortie = 0.0;
    // The last block measured at the output, for the insert after this one.
    struct Bloc
    {
        const float* gauche = nullptr;
        const float* droite = nullptr;
        int n = 0;
        PonderationK::Etat avant {}, apres {};
        double energie = 0.0;
        float crete = 0.0f;
    };
    Bloc dernier;
    void compter(const float* gauche, const float* droite, int n, double energie, float creteBloc);
    double sommeReduction = 0.0, reductionCrete = 0.0;

    void spectre();
};

} // namespace studio::dsp

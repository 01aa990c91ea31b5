#pragma once

// The crude signal processing of the studio's siblings: filters, an RMS
// compressor, a clipper, M/S width, and the meter behind their "mesures".
// Monotonic and cheap rather than faithful: a higher gain is louder, a lower
// threshold compresses more, a wider setting is wider.

#include <array>
#include <cstdint>

namespace studio::dsp
{

double versLineaire(double db);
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
    void traiter(float* gauche, float* droite, int n)
    {
        for (int i = 0; i < n; ++i)
            gauche[i] = traiter(0, gauche[i]);
        for (int i = 0; i < n; ++i)
            droite[i] = traiter(1, droite[i]);
    }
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
    float gain(float gauche, float droite);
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
};

// What a sibling measures over one period, as the analyser would: the
// K-weighted loudness of the last 3 s, the six zone shares of the mid
// signal from 4096-point spectra (one every 146 ms) smoothed over 3 s, the sample peaks at
// its input and output, and its gain reduction.
struct Mesureur
{
    // Without spectrum the zone shares are not computed (all 0).
    bool avecSpectre = true;

    void entree(const float* gauche, const float* droite, int n);
    void sortie(const float* gauche, const float* droite, int n);
    void reduction(double db);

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
    double sommeReduction = 0.0, reductionCrete = 0.0;

    void spectre();
};

} // namespace studio::dsp

#pragma once

// The measurement engine: loudness (BS.1770-4 weighting, 400 ms blocks and
// 3 s windows that start every 1.02 s), true peak by 4x Catmull-Rom
// interpolation, stereo sums and the mid/side spectra, summarised on demand
// into a Mesures. Plain object, no thread, no lock, no framework type.
//
// How the analysis thread drives it:
//  - build it once when the thread starts (it is unprepared: nothing is
//    measured and both records read as default Mesures);
//  - preparer(hostRate, channels) at every new prepare of the host; it
//    allocates everything the feeding needs and clears the measurement.
//    It returns false, and estPret() reads false, for a rate outside
//    1 000–768 000 Hz (0, negative, infinite or NaN included) or one whose
//    analysis rate cannot hold the loudness weighting: the engine then takes
//    no samples and publishes default records until a preparer succeeds;
//  - ajouter(left, right, n) with the samples taken from the ring, any
//    block size; right may be null (one channel). Feeding never allocates,
//    except when the block lists outgrow the hour they reserve;
//  - remettreAZero() exactly at a restart point; preparation kept;
//  - about every 80 ms: morceau() for the whole-piece record and direct()
//    for the live one (the last seconds); both are cheap at any length of
//    piece, and secondesAnalysees() / frequenceEntreeHz() give the
//    published duration and rate; finDernierCourtTerme() says where the
//    window behind the live short-term loudness ended.

#include "analyse/Mesures.h"
#include "analyse/Portes.h"
#include "analyse/Reechantillonneur.h"
#include "analyse/Transformee.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tirvane
{

class Virlonde
{
public:
    static constexpr double FREQUENCE_MIN = 1000.0;
    static constexpr double FREQUENCE_MAX = 768000.0;
    // ajouter resamples this many inputs at a time, so the output vectors
    // never outgrow what preparer reserved.
    static constexpr int TRONCON_ENTREE = 2048;

    struct Biquad
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    bool preparer(double frequence, int canaux);
    void remettreAZero();
    void ajouter(const float* gauche, const float* droite, int n);
    void ajouterInterne(const float* gauche, const float* droite, int n);

    // {gated loudness in LUFS; ascending indices of the kept values}: the
    // full walk over a list, as the whole-piece record would compute it.
    static std::pair<double, std::vector<int>> gating(const std::vector<double>& carres, double relatif);

    // Everything since the last reset.
    Mesures morceau() const;
    // The live record: latest short-term (else momentary) loudness, peaks of
    // about the last 3 s, stereo sums and spectra smoothed over about 3 s.
    Mesures direct() const;

    void fft(std::vector<double>& re, std::vector<double>& im) const;
    void remplirSpectre(Mesures& m, const std::vector<double>& milieu, const std::vector<double>& cote,
                        double diviseur) const;

    bool estPret() const { return pret; }
    // The prepared input rate; 0 while unprepared (nothing to publish).
    double frequenceEntreeHz() const { return pret ? frequenceEntree : 0.0; }
    double frequenceInterneHz() const { return frequenceInterne; }
    bool reechantillonne() const { return reechantillonner; }
    int nombreCanaux() const { return canaux; }
    int tailleTransformee() const { return tailleFFT; }
    std::int64_t echantillonsAnalyses() const { return nbEchantillons; }
    double secondesAnalysees() const;
    // Where the latest 3 s window ended, in seconds since the reset (the
    // live short-term loudness is that window's); minus infinity while none
    // has closed.
    double finDernierCourtTerme() const;
    const std::vector<double>& listeBlocs() const { return blocs; }
    const std::vector<double>& listeCourtsTermes() const { return courtsTermes; }
    const Reechantillonneur& reechantillonneurGauche() const { return reechG; }

private:
    struct Rythme
    {
        std::int64_t premier;
        std::int64_t pas;
        // Sample count at which the next event falls, after count c.
        std::int64_t suivant(std::int64_t c) const;
        bool tombe(std::int64_t c) const { return c >= premier && (c - premier) % pas == 0; }
    };

    void preparerPonderation();
    void preparerSpectre();
    void traiterTroncon(const float* gauche, const float* droite, int n);
    void ponderer(const float* gauche, const float* droite, int n);
    void detecterCretes(const float* gauche, const float* droite, int n);
    void fermerTroncon();
    void fermerBloc();
    void fermerFenetre();
    void pasSpectral();
    void sommesCourantes(double s[5]) const;
    double sommeAnneauK(std::int64_t longueur) const;
    void remplirStereo(Mesures& m, const double* s, bool exigeMilieu) const;

    bool pret = false;
    double frequenceEntree = 48000;
    bool reechantillonner = false;
    Reechantillonneur reechG, reechD;
    std::vector<float> sortieG, sortieD;
    double frequenceInterne = 48000;
    int canaux = 2;
    Biquad filtresK[4]; // stage 1 left, stage 1 right, stage 2 left, stage 2 right
    std::int64_t longueurBloc = 0, pasBloc = 0;
    std::int64_t longueurFenetre = 0, pasFenetre = 0;
    std::vector<float> anneauxK[2];
    std::int64_t indexK = 0;
    // Sums of squares of the weighted samples by stretches of `longueurTroncon`
    // (the largest length that divides the block and window lengths and hops,
    // 960 samples at 48 kHz), the last 3 s of them in a ring per channel: a
    // block or a window adds those of its stretches. 0 when that length is too
    // short to be worth it; the sums then run over the weighted rings.
    std::int64_t longueurTroncon = 0;
    std::vector<double> carresTroncons[2];
    std::vector<double> blocs;
    std::vector<double> courtsTermes;
    float historiqueCrete[2][4] = { { 0, 0, 0, 0 }, { 0, 0, 0, 0 } };
    double creteVraie = 0;
    std::vector<double> cretesRecentes;
    std::int64_t indexCretes = 0;
    double creteCourante = 0;
    // Stereo sums up to the last transform hop, and those of the current hop
    // in four lanes by the sample's count (see vectoriel::sommesStereo).
    double sommes[5] = {}, sommesLissees[5] = {};
    double sommesPas[5][4] = {};
    int tailleFFT = 4096, pasFFT = 2048;
    Transformee transformee; // with the analysis window and its work arrays
    std::vector<float> anneauMilieu, anneauCote;
    std::int64_t indexFFT = 0;
    std::vector<double> spectreMilieu, spectreCote;
    std::vector<double> spectreMilieuLisse, spectreCoteLisse;
    std::int64_t nbSpectres = 0;
    double lissage = 0.95;
    std::int64_t nbPasLisses = 0;
    std::int64_t nbEchantillons = 0;

    PorteIntegree porteBlocs;
    PorteEtendue porteCourtsTermes;
};

} // namespace tirvane

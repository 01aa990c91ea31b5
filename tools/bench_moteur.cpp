// Speed of the measurement engine against libebur128 on the same samples,
// and the cost of one whole-piece record after long pieces.
// Run in Release: scripts/bench.sh.

#include "../tests/analyse/Programme.h"
#include "analyse/Vectoriel.h"
#include "analyse/Virlonde.h"
#include "outils/TempsCpu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#if __has_include(<ebur128.h>)
#include <ebur128.h>
#define AVEC_EBUR128 1
#endif

using tirvane::Virlonde;

namespace
{

constexpr int BLOC_HOTE = 1024;
constexpr double SECONDES = 60.0;
// Enough runs that on a shared machine each contender finds a quiet moment.
constexpr int REPETITIONS = 11;

// The analysis thread's way: chunks from the ring, a publication every 80 ms.
double mesurerMoteur(double fs, const std::vector<float>& g, const std::vector<float>& d, tirvane::Mesures& fin)
{
    Virlonde moteur;
    const double debut = outils::secondesCpu();
    moteur.preparer(fs, 2);
    const int parPublication = (int) (0.08 * fs);
    int depuisPublication = 0;
    for (std::size_t i = 0; i < g.size(); i += BLOC_HOTE)
    {
        const int n = (int) std::min<std::size_t>(BLOC_HOTE, g.size() - i);
        moteur.ajouter(g.data() + i, d.data() + i, n);
        depuisPublication += n;
        if (depuisPublication >= parPublication)
        {
            depuisPublication = 0;
            fin = moteur.morceau();
            const tirvane::Mesures live = moteur.direct();
            (void) live;
        }
    }
    fin = moteur.morceau();
    return outils::secondesCpu() - debut;
}

#ifdef AVEC_EBUR128
struct Ebu
{
    double integre = 0, etendue = 0, crete = 0;
};

// complet: I, LRA, true peak, momentary and short-term, the last two read
// at every publication as a meter would; otherwise I and LRA alone.
double mesurerEbur128(double fs, const std::vector<float>& entrelace, bool complet, Ebu& r)
{
    const int modes = complet ? EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_M
                                    | EBUR128_MODE_S
                              : EBUR128_MODE_I | EBUR128_MODE_LRA;
    const std::size_t trames = entrelace.size() / 2;
    const double debut = outils::secondesCpu();
    ebur128_state* etat = ebur128_init(2, (unsigned long) fs, modes);
    const int parPublication = (int) (0.08 * fs);
    int depuisPublication = 0;
    double m = 0, s = 0;
    for (std::size_t i = 0; i < trames; i += BLOC_HOTE)
    {
        const std::size_t n = std::min<std::size_t>(BLOC_HOTE, trames - i);
        ebur128_add_frames_float(etat, entrelace.data() + 2 * i, n);
        depuisPublication += (int) n;
        if (complet && depuisPublication >= parPublication)
        {
            depuisPublication = 0;
            ebur128_loudness_momentary(etat, &m);
            ebur128_loudness_shortterm(etat, &s);
        }
    }
    ebur128_loudness_global(etat, &r.integre);
    ebur128_loudness_range(etat, &r.etendue);
    if (complet)
    {
        double c0 = 0, c1 = 0;
        ebur128_true_peak(etat, 0, &c0);
        ebur128_true_peak(etat, 1, &c1);
        r.crete = 20.0 * std::log10(std::max(c0, c1));
    }
    ebur128_destroy(&etat);
    return outils::secondesCpu() - debut;
}
#endif

// Least speed-up over libebur128, full and I+LRA, at one rate. At 48 and
// 96 kHz the floors are the best ratios the engine reached on the
// development machine before its loops were reworked for speed (at 44.1 kHz
// they were 2.09 and 0.36), so that work may cost those rates nothing. At
// 44.1 kHz the engine must still beat the full mode clearly, but against
// I+LRA alone its floor is what the conversion to 48 kHz leaves room for
// (NOTE_44K), with a margin for a busy machine.
struct Cible
{
    double fs;
    double complet;
    double integreEtendue;
};
constexpr Cible CIBLES[] = { { 44100.0, 4.0, 0.75 }, { 48000.0, 4.33, 0.67 }, { 96000.0, 3.39, 0.59 } };
constexpr const char* NOTE_44K =
    "At 44.1 kHz the I+LRA floor is 0.75: the engine converts to 48 kHz first (160/147, a 64-tap windowed sinc per "
    "output sample and channel), which alone costs about what libebur128 spends on I+LRA at the file's own rate.";

struct Ligne
{
    double moteur = 1e30, moteurSimple = 1e30, complet = 1e30, integreEtendue = 1e30;
    tirvane::Mesures m;
#ifdef AVEC_EBUR128
    Ebu ebu;
#endif
};

// Every contender on the same samples, runs interleaved so that a busy
// moment of the machine hits them all alike; the best run of each counts.
Ligne mesurerFrequence(double fs)
{
    std::vector<float> g, d;
    essai::programme(fs, SECONDES, 7, g, d);
    std::vector<float> entrelace(g.size() * 2);
    for (std::size_t i = 0; i < g.size(); ++i)
    {
        entrelace[2 * i] = g[i];
        entrelace[2 * i + 1] = d[i];
    }
    (void) entrelace;
    const bool large = tirvane::vectoriel::largeDisponible();
    Ligne l;
    for (int r = 0; r < REPETITIONS; ++r)
    {
        l.moteur = std::min(l.moteur, mesurerMoteur(fs, g, d, l.m));
        if (large)
        {
            // Without AVX2 (older x86-64, ARM) the engine runs its plain loops.
            tirvane::Mesures simple;
            tirvane::vectoriel::utiliserLarge(false);
            l.moteurSimple = std::min(l.moteurSimple, mesurerMoteur(fs, g, d, simple));
            tirvane::vectoriel::utiliserLarge(true);
        }
#ifdef AVEC_EBUR128
        Ebu seul;
        l.complet = std::min(l.complet, mesurerEbur128(fs, entrelace, true, l.ebu));
        l.integreEtendue = std::min(l.integreEtendue, mesurerEbur128(fs, entrelace, false, seul));
#endif
    }
    if (! large)
        l.moteurSimple = l.moteur;
    return l;
}

// Returns the number of targets missed.
int vitesse()
{
    const bool large = tirvane::vectoriel::largeDisponible();
    std::printf("Engine speed against libebur128: %g s of stereo programme, host blocks of %d, best of %d "
                "interleaved runs, thread CPU time (one core)\n",
                SECONDES, BLOC_HOTE, REPETITIONS);
    std::printf("engine: everything it measures (resampling, weighting, gates, LRA, true peak, spectra, stereo sums),"
                " both records every 80 ms\n");
    std::printf("ebu full: I, LRA, true peak, momentary and short-term (read every 80 ms); ebu I+LRA: integrated"
                " loudness and range only\n");
    std::printf("Wide vector path (AVX2+FMA): %s\n\n", large ? "yes" : "no, the plain loops are the engine's own");
#ifndef AVEC_EBUR128
    std::printf("libebur128 not found: engine figures only, targets not checked\n");
#endif
    std::printf("%8s | %10s %10s | %10s %10s | %13s %13s | %13s %13s | %9s %9s\n", "rate Hz", "engine", "plain",
                "ebu full", "ebu I+LRA", "x full", "x I+LRA", "plain x full", "plain x I+LRA", "I diff", "LRA diff");
    std::printf("%8s | %21s | %21s | %27s | %27s | %19s\n", "", "ms per s of audio", "ms per s of audio",
                "engine speed-up (target)", "plain path speed-up", "engine - ebu (LU)");
    int manques = 0;
    std::string constats;
    for (const Cible& c : CIBLES)
    {
        const Ligne l = mesurerFrequence(c.fs);
        auto ms = [](double t) { return 1000.0 * t / SECONDES; };
        std::printf("%8.0f | %10.4f %10.4f |", c.fs, ms(l.moteur), ms(l.moteurSimple));
#ifdef AVEC_EBUR128
        const double xComplet = l.complet / l.moteur, xIL = l.integreEtendue / l.moteur;
        char cible[2][32];
        std::snprintf(cible[0], sizeof cible[0], "%5.2f (%4.2f)", xComplet, c.complet);
        std::snprintf(cible[1], sizeof cible[1], "%5.2f (%4.2f)", xIL, c.integreEtendue);
        std::printf(" %10.4f %10.4f | %13s %13s | %13.2f %13.2f | %9.5f %9.5f\n", ms(l.complet), ms(l.integreEtendue),
                    cible[0], cible[1], l.complet / l.moteurSimple, l.integreEtendue / l.moteurSimple,
                    l.m.lufs - l.ebu.integre, l.m.lra - l.ebu.etendue);
        auto verifier = [&](double x, double seuil, const char* quoi) {
            if (x >= seuil)
                return;
            ++manques;
            char ligne[200];
            std::snprintf(ligne, sizeof ligne, "HORS OBJECTIF : à %.0f Hz, le moteur va %.2f fois aussi vite que %s "
                                               "(au moins %.2f)\n",
                          c.fs, x, quoi, seuil);
            constats += ligne;
        };
        verifier(xComplet, c.complet, "libebur128 complet (I, LRA, crête vraie, M, S)");
        verifier(xIL, c.integreEtendue, "libebur128 I+LRA");
#else
        std::printf("\n");
#endif
    }
    std::printf("%s\n\n%s", NOTE_44K, constats.empty() ? "" : constats.c_str());
#ifdef AVEC_EBUR128
    if (manques == 0)
        std::printf("Every speed target met.\n");
#endif
    return manques;
}

// The plain walk that the incremental gates replace.
void morceauDirect(const Virlonde& moteur, double& lufs, double& lra)
{
    lufs = Virlonde::gating(moteur.listeBlocs(), -10.0).first;
    const auto& ct = moteur.listeCourtsTermes();
    const auto gardes = Virlonde::gating(ct, -20.0).second;
    std::vector<double> v;
    for (int i : gardes)
        v.push_back(tirvane::sonie(ct[(size_t) i]));
    std::sort(v.begin(), v.end());
    lra = v.size() <= 4 ? NAN : tirvane::percentile(v.data(), v.size(), 0.95) - tirvane::percentile(v.data(), v.size(), 0.10);
}

void coutMorceau()
{
    const double fs = 48000.0;
    std::printf("\nCost of one whole-piece record morceau() (48 kHz stereo, programme looped with a new gain each minute)\n");
    std::printf("%10s | %8s %8s | %14s | %18s | %22s\n", "audio", "blocks", "windows", "morceau() ms",
                "full walk ms", "|diff| LUFS / LRA LU");
    std::vector<float> g, d, gg, dd;
    essai::programme(fs, 60.0, 11, g, d);
    gg.resize(g.size());
    dd.resize(d.size());
    Virlonde moteur;
    moteur.preparer(fs, 2);
    essai::Alea alea(5);
    double minutes = 0;
    for (double cible : { 10.0, 60.0, 240.0 })
    {
        while (minutes < cible)
        {
            const float gain = (float) std::pow(10.0, (alea.bruit() * 12.0 - 4.0) / 20.0);
            for (std::size_t i = 0; i < g.size(); ++i)
            {
                gg[i] = g[i] * gain;
                dd[i] = d[i] * gain;
            }
            for (std::size_t i = 0; i < gg.size(); i += 8192)
            {
                const int n = (int) std::min<std::size_t>(8192, gg.size() - i);
                moteur.ajouter(gg.data() + i, dd.data() + i, n);
            }
            minutes += 1.0;
        }
        const int appels = 200;
        tirvane::Mesures m;
        double debut = outils::secondesCpu();
        for (int k = 0; k < appels; ++k)
            m = moteur.morceau();
        const double tMorceau = (outils::secondesCpu() - debut) / appels;
        double lufs = 0, lra = 0;
        debut = outils::secondesCpu();
        for (int k = 0; k < 5; ++k)
            morceauDirect(moteur, lufs, lra);
        const double tDirect = (outils::secondesCpu() - debut) / 5;
        std::printf("%8.0f min | %8zu %8zu | %14.4f | %18.4f | %10.2e / %9.2e\n", minutes, moteur.listeBlocs().size(),
                    moteur.listeCourtsTermes().size(), 1000.0 * tMorceau, 1000.0 * tDirect, std::fabs(m.lufs - lufs),
                    std::fabs(m.lra - lra));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // "--vitesse" alone skips the long pieces (four hours of audio to feed).
    const bool vitesseSeule = argc > 1 && std::string(argv[1]) == "--vitesse";
    const int manques = vitesse();
    if (! vitesseSeule)
        coutMorceau();
    // A missed target is status 2, as scripts/bench.sh reads it.
    return manques == 0 ? 0 : 2;
}

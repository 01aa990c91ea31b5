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
constexpr int REPETITIONS = 3;

// The analysis thread's way: chunks from the ring, a publication every 80 ms.
double mesurerMoteur(double fs, const std::vector<float>& g, const std::vector<float>& d, tirvane::Mesures& fin)
{
    double meilleur = 1e30;
    for (int r = 0; r < REPETITIONS; ++r)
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
        meilleur = std::min(meilleur, outils::secondesCpu() - debut);
    }
    return meilleur;
}

#ifdef AVEC_EBUR128
double mesurerEbur128(double fs, const std::vector<float>& g, const std::vector<float>& d, double& integre,
                      double& etendue, double& crete)
{
    std::vector<float> entrelace(g.size() * 2);
    for (std::size_t i = 0; i < g.size(); ++i)
    {
        entrelace[2 * i] = g[i];
        entrelace[2 * i + 1] = d[i];
    }
    const int modes = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_M | EBUR128_MODE_S;
    double meilleur = 1e30;
    for (int r = 0; r < REPETITIONS; ++r)
    {
        const double debut = outils::secondesCpu();
        ebur128_state* etat = ebur128_init(2, (unsigned long) fs, modes);
        const int parPublication = (int) (0.08 * fs);
        int depuisPublication = 0;
        double m = 0, s = 0;
        for (std::size_t i = 0; i < g.size(); i += BLOC_HOTE)
        {
            const std::size_t n = std::min<std::size_t>(BLOC_HOTE, g.size() - i);
            ebur128_add_frames_float(etat, entrelace.data() + 2 * i, n);
            depuisPublication += (int) n;
            if (depuisPublication >= parPublication)
            {
                depuisPublication = 0;
                ebur128_loudness_momentary(etat, &m);
                ebur128_loudness_shortterm(etat, &s);
            }
        }
        ebur128_loudness_global(etat, &integre);
        ebur128_loudness_range(etat, &etendue);
        double c0 = 0, c1 = 0;
        ebur128_true_peak(etat, 0, &c0);
        ebur128_true_peak(etat, 1, &c1);
        crete = 20.0 * std::log10(std::max(c0, c1));
        ebur128_destroy(&etat);
        meilleur = std::min(meilleur, outils::secondesCpu() - debut);
    }
    return meilleur;
}
#endif

void vitesse()
{
    std::printf("Engine speed: %g s of stereo programme, host blocks of %d, best of %d runs, one core\n",
                SECONDES, BLOC_HOTE, REPETITIONS);
    std::printf("Wide vector path (AVX2+FMA): %s\n\n", tirvane::vectoriel::largeDisponible() ? "yes" : "no");
    std::printf("%9s | %14s %9s | %14s %9s | %7s | %22s | %22s\n", "rate Hz", "engine ms/s", "x real", "ebur128 ms/s",
                "x real", "speedup", "integrated engine/ebu", "LRA engine/ebu");
    for (double fs : { 44100.0, 48000.0, 96000.0 })
    {
        std::vector<float> g, d;
        essai::programme(fs, SECONDES, 7, g, d);
        tirvane::Mesures m;
        const double tMoteur = mesurerMoteur(fs, g, d, m);
        std::printf("%9.0f | %14.4f %9.0f |", fs, 1000.0 * tMoteur / SECONDES, SECONDES / tMoteur);
#ifdef AVEC_EBUR128
        double integre = 0, etendue = 0, crete = 0;
        const double tEbu = mesurerEbur128(fs, g, d, integre, etendue, crete);
        std::printf(" %14.4f %9.0f | %6.2fx | %10.3f / %9.3f | %10.3f / %9.3f\n", 1000.0 * tEbu / SECONDES,
                    SECONDES / tEbu, tEbu / tMoteur, m.lufs, integre, m.lra, etendue);
#else
        std::printf(" (libebur128 not found)\n");
#endif
    }
}

// Without AVX2 (older x86-64, ARM) the engine runs its plain loops.
void vitesseSansVecteurs()
{
    if (! tirvane::vectoriel::largeDisponible())
        return;
    tirvane::vectoriel::utiliserLarge(false);
    std::printf("\nSame engine on its plain loops (a processor without AVX2):\n");
    for (double fs : { 44100.0, 48000.0 })
    {
        std::vector<float> g, d;
        essai::programme(fs, SECONDES, 7, g, d);
        tirvane::Mesures m;
        const double t = mesurerMoteur(fs, g, d, m);
        std::printf("%9.0f | %14.4f %9.0f | integrated %.3f LUFS\n", fs, 1000.0 * t / SECONDES, SECONDES / t, m.lufs);
    }
    tirvane::vectoriel::utiliserLarge(true);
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
    vitesse();
    vitesseSansVecteurs();
    if (! vitesseSeule)
        coutMorceau();
    return 0;
}

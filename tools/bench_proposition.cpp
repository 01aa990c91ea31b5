// Time of one proposal for 8, 32 and 128 tracks. The panel recomputes the
// proposal on every choice change, so 128 tracks must stay under 1 ms.
// Run in Release: scripts/bench.sh.

#include "mixauto/Proposition.h"
#include "outils/TempsCpu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace tirvane;
using namespace tirvane::mixauto;

namespace
{

// A project of n tracks: every family, most with a volume-and-EQ plug-in,
// a few silent tracks, a bus and the output track.
std::vector<Piste> projet(int n)
{
    // Indexed by track number modulo NB_FAMILLES, so the table needs at least that many entries,
    // in the order of the Famille values.
    static const char* const NOMS[] = { "Kick", "Snare", "Hats", "Bass", "808 Sub", "Lead Vox", "Bvox",
                                        "Lead Synth", "Pad", "Riser FX", "Drum Loop", "Thing", "Group" };
    std::vector<Piste> pistes;
    // A fixed seed gives the same project on every run, so timings stay comparable; adding or
    // removing a draw shifts all the values after it.
    unsigned graine = 12345;
    // The unsigned product wraps by design. Sixteen bits above the lowest eight are scaled by
    // 65535, so both bounds can be reached.
    const auto hasard = [&graine](double bas, double haut) {
        graine = graine * 1103515245u + 12345u;
        return bas + (haut - bas) * ((graine >> 8) & 0xffff) / 65535.0;
    };
    // One place is kept for the output track added after the loop: n = 8 gives seven tracks here
    // plus the output.
    for (int i = 0; i < n - 1; ++i)
    {
        const int f = i % NB_FAMILLES;
        Piste p;
        p.nom = std::string(NOMS[f]) + " " + std::to_string(i);
        p.famille = (Famille) f;
        p.mesures.valide = true;
        p.mesures.bandesValides = true;
        // Tracks 5, 22, 39 and so on are the silent ones, so even the 8-track project holds one.
        p.mesures.lufs = i % 17 == 5 ? -70.0 : hasard(-32.0, -14.0);
        p.mesures.crete = p.mesures.lufs + hasard(6.0, 16.0);
        for (double& b : p.mesures.bandes)
            b = hasard(-40.0, -2.0);
        p.nuvorel = i % 4 != 3;
        p.eqActuel = { (float) (i % 3 == 0 ? 30.0 : 0.0), (float) (i % 5 == 0 ? -2.0 : 0.0), 0.0f, 0.0f };
        p.compActif = i % 7 == 0;
        p.plageBas = -48.0;
        p.plageHaut = 12.0;
        pistes.push_back(p);
    }
    Piste sortie;
    sortie.nom = "Stereo Out";
    sortie.famille = Famille::BusSortie;
    pistes.push_back(sortie);
    return pistes;
}

// Returns milliseconds per call, taken from the fastest of seven series so that a disturbed series
// does not count.
double tempsParAppel(const std::vector<Piste>& pistes, const Mesures& mix, int styleMix, double plafond, double kick)
{
    int appels = 0;
    double meilleur = 1e30;
    for (int serie = 0; serie < 7; ++serie)
    {
        // Fewer calls for larger projects keep the series of similar length: 250 calls at 8
        // tracks, 62 at 32, 15 at 128. The floor of 3 only matters above 666 tracks.
        const int n = std::max(3, 2000 / (int) pistes.size());
        std::size_t garde = 0;
        const double debut = outils::secondesCpu();
        for (int k = 0; k < n; ++k)
            garde += proposer(pistes, mix, 1, styleMix, plafond, kick).reglagesPistes.size();
        meilleur = std::min(meilleur, (outils::secondesCpu() - debut) / n);
        appels += n + (int) (garde == 12345678);
    }
    (void) appels;
    return meilleur * 1e3;
}

} // namespace

int main()
{
    Mesures mix;
    mix.valide = mix.bandesValides = true;
    mix.lufs = -12.0;
    for (int k = 0; k < NB_BANDES; ++k)
        mix.bandes[k] = -8.0;
    // Passed as both ceiling and kick level in the first and third columns; the second gives real
    // figures instead.
    const double nan = std::nan("");

    std::printf("Une proposition (meilleure de 7 séries, temps processeur), ms par appel :\n");
    std::printf("%8s %18s %18s %18s\n", "pistes", "auto sans master", "auto avec master", "style pop");
    double pire128 = 0.0;
    for (int n : { 8, 32, 128 })
    {
        const std::vector<Piste> pistes = projet(n);
        const double a = tempsParAppel(pistes, mix, 0, nan, nan);
        const double b = tempsParAppel(pistes, mix, 0, -6.0, -12.0);
        const double c = tempsParAppel(pistes, mix, 4, nan, nan);
        std::printf("%8d %18.3f %18.3f %18.3f\n", n, a, b, c);
        // Only this size is held to the target, on the slowest of the three cases. Without 128 in
        // the list the worst time would stay 0 and the check would pass.
        if (n == 128)
            pire128 = std::max({ a, b, c });
    }
    std::printf("Objectif : moins de 1 ms à 128 pistes -> %s (%.3f ms)\n", pire128 < 1.0 ? "tenu" : "MANQUÉ", pire128);
    if (pire128 < 1.0)
        return 0;
    std::printf("HORS OBJECTIF : proposition à 128 pistes en %.3f ms (cible < 1 ms)\n", pire128);
    return 2;
}

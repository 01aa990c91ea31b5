/*
 * Gives callers one set of entry points and sends each call to the AVX2+FMA kernel or to the plain
 * loop of the same job. The choice hangs on one file-level flag, set when the program loads and
 * changed later only by utiliserLarge(). creteAuDessus() is the exception: it has no pair of
 * kernels of its own, but joins two dispatched functions, a cheap magnitude scan and the costly
 * interpolated peak.
 */
#include "analyse/Vectoriel.h"

#include "analyse/VectorielInterne.h"

#include <algorithm>

namespace tirvane::vectoriel
{
namespace
{
#ifdef TIRVANE_X86
// The processor is asked once, during static initialisation. This constant must stay above
// cheminLarge, because variables of one file are initialised in the order they are written.
const bool LARGE_DISPONIBLE = detail::largeSupporte();
#else
const bool LARGE_DISPONIBLE = false;
#endif

bool cheminLarge = LARGE_DISPONIBLE; // the path in use
} // namespace

#ifdef TIRVANE_X86
// The macro holds the return itself, so it has to end the function. In the void functions it
// returns a void expression, which C++ allows.
#define TIRVANE_CHOISIR(large, simple) return cheminLarge ? detail::large : detail::simple
#else
#define TIRVANE_CHOISIR(large, simple) return detail::simple
#endif

double produitScalaire(const float* a, const double* b, int n)
{
    TIRVANE_CHOISIR(produitLarge(a, b, n), produitSimple(a, b, n));
}

void produitScalaireDouble(const float* a, const float* c, const double* b, int n, double& ya, double& yc)
{
    TIRVANE_CHOISIR(produitDoubleLarge(a, c, b, n, ya, yc), produitDoubleSimple(a, c, b, n, ya, yc));
}

double somme(const double* x, int n)
{
    TIRVANE_CHOISIR(sommeLarge(x, n), sommeSimple(x, n));
}

double sommeCarres(const float* x, std::int64_t n)
{
    TIRVANE_CHOISIR(carresLarge(x, n), carresSimple(x, n));
}

void papillons(double* ar, double* ai, double* br, double* bi, const double* wr, const double* wi, int h)
{
    TIRVANE_CHOISIR(papillonsLarge(ar, ai, br, bi, wr, wi, h), papillonsSimple(ar, ai, br, bi, wr, wi, h));
}

double creteCatmullRom(const float* x, int n)
{
    TIRVANE_CHOISIR(creteLarge(x, n), creteSimple(x, n));
}

void reechantillonnerPhase(const float* histG, const float* histD, const double* coefficients, int debut, int pas,
                           int nb, float* sortieG, float* sortieD, int pasSortie)
{
    TIRVANE_CHOISIR(
        reechantillonnerPhaseLarge(histG, histD, coefficients, debut, pas, nb, sortieG, sortieD, pasSortie),
        reechantillonnerPhaseSimple(histG, histD, coefficients, debut, pas, nb, sortieG, sortieD, pasSortie));
}

void sommesStereo(const float* l, const float* r, int n, int premier, float* milieu, float* cote,
                  double sommes[5][4])
{
    TIRVANE_CHOISIR(sommesStereoLarge(l, r, n, premier, milieu, cote, sommes),
                    sommesStereoSimple(l, r, n, premier, milieu, cote, sommes));
}

void premierEtage(const float* const quartsM[4], const float* const* quartsS, const double* fenetre, int N,
                  const std::uint32_t* departs, double* xr, double* xi, bool& milieuNul, bool& coteNul)
{
    TIRVANE_CHOISIR(premierEtageLarge(quartsM, quartsS, fenetre, N, departs, xr, xi, milieuNul, coteNul),
                    premierEtageSimple(quartsM, quartsS, fenetre, N, departs, xr, xi, milieuNul, coteNul));
}

void etageRadix4(double* xr, double* xi, int N, int h, const double* facteurs)
{
    TIRVANE_CHOISIR(etageRadix4Large(xr, xi, N, h, facteurs), etageRadix4Simple(xr, xi, N, h, facteurs));
}

void puissances(const double* zr, const double* zi, int N, bool deux, bool milieuNul, bool coteNul,
                double lissage, double* milieu, double* milieuLisse, double* cote, double* coteLisse)
{
    // The plain version works on a range of bins, so the whole half spectrum is asked for as 0 to
    // N/2.
    TIRVANE_CHOISIR(
        puissancesLarge(zr, zi, N, deux, milieuNul, coteNul, lissage, milieu, milieuLisse, cote, coteLisse),
        puissancesSimple(zr, zi, N, 0, N / 2, deux, milieuNul, coteNul, lissage, milieu, milieuLisse, cote, coteLisse));
}

float maxAbsolu(const float* x, int n)
{
    TIRVANE_CHOISIR(maxAbsoluLarge(x, n), maxAbsoluSimple(x, n));
}

double creteAuDessus(const float* x, int n, double depart)
{
    constexpr int FENETRES = 16;
    constexpr double BORNE = 1.25 * (1.0 + 1e-12);
    double m = depart;
    // Consecutive stretches share three samples so that no window is lost at a cut. With n = 40, i
    // takes 3, 19 and 35 and nb is 19, 19 and 8, which makes 16 + 16 + 5 = 37 windows, that is n −
    // 3.
    for (int i = 3; i < n; i += FENETRES)
    {
        // Windows ending at i .. i + 15 read the samples from i − 3.
        const int nb = std::min(n, i + FENETRES) - i + 3;
        const float* x0 = x + i - 3;
        // With m = 1.0 and a largest magnitude of 0.75, the bound is about 0.9375 and the stretch
        // is skipped.
        if (BORNE * (double) maxAbsolu(x0, nb) <= m)
            continue;
        m = std::max(m, creteCatmullRom(x0, nb));
    }
    return m;
}

bool largeDisponible()
{
    return cheminLarge;
}

void utiliserLarge(bool oui)
{
    // Asking for the wide path on a processor without it leaves the plain one in use, since the
    // wide kernels would hit illegal instructions there.
    cheminLarge = oui && LARGE_DISPONIBLE;
}

} // namespace tirvane::vectoriel

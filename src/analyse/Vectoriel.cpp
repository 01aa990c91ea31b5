#include "analyse/Vectoriel.h"

#include "analyse/VectorielInterne.h"

namespace tirvane::vectoriel
{
namespace
{
#ifdef TIRVANE_X86
const bool LARGE_DISPONIBLE = detail::largeSupporte();
#else
const bool LARGE_DISPONIBLE = false;
#endif

bool cheminLarge = LARGE_DISPONIBLE; // the path in use
} // namespace

#ifdef TIRVANE_X86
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

bool largeDisponible()
{
    return cheminLarge;
}

void utiliserLarge(bool oui)
{
    cheminLarge = oui && LARGE_DISPONIBLE;
}

} // namespace tirvane::vectoriel

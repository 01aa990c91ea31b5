/*
 * Declares the two families of kernels that the dispatcher picks from, and the small pieces both
 * must agree on. The plain family exists on every build, while the wide one is declared only where
 * TIRVANE_X86 is defined. The wide kernels also call the plain ones for leftovers and edges, so a
 * change to a plain loop can alter the results of both paths.
 */
#pragma once

// The implementations behind Vectoriel.h: plain loops for any
// processor, and the AVX2+FMA ones (x86-64 only) chosen at run time.

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// GCC or Clang is required as well as x86-64, because the wide kernels rely on the target
// attribute and on __builtin_cpu_supports. Elsewhere the macro stays undefined and the dispatcher
// compiles to plain calls.
#define TIRVANE_X86 1
#endif

namespace tirvane::vectoriel::detail
{

// Lane l of the first stage (value departs[t] + l) lands PLACE_VOIE[l]
// quarters further: l reversed over two bits.
inline constexpr int PLACE_VOIE[4] = { 0, 2, 1, 3 };

// Eight partial sums added up as the wide path's somme4(a0 + a1) does.
inline double reduireHuit(const double s[8])
{
    // Floating-point addition is not associative, so this grouping is part of the result. s[0..3]
    // stand for the lanes of a0 and s[4..7] for those of a1: the vectors are added first, then
    // lanes 0 and 2, 1 and 3, and last the two halves.
    return ((s[0] + s[4]) + (s[2] + s[6])) + ((s[1] + s[5]) + (s[3] + s[7]));
}

double produitSimple(const float* a, const double* b, int n);
void produitDoubleSimple(const float* a, const float* c, const double* b, int n, double& ya, double& yc);
double sommeSimple(const double* x, int n);
double carresSimple(const float* x, std::int64_t n);
void papillonsSimple(double* ar, double* ai, double* br, double* bi, const double* wr, const double* wi, int h);
double creteSimple(const float* x, int n);
float maxAbsoluSimple(const float* x, int n);
void reechantillonnerPhaseSimple(const float* histG, const float* histD, const double* coefficients, int debut,
                            int pas, int nb, float* sortieG, float* sortieD, int pasSortie);
void sommesStereoSimple(const float* l, const float* r, int n, int premier, float* milieu, float* cote,
                        double sommes[5][4]);
void premierEtageSimple(const float* const quartsM[4], const float* const* quartsS, const double* fenetre, int N,
                        const std::uint32_t* departs, double* xr, double* xi, bool& milieuNul, bool& coteNul);
void etageRadix4Simple(double* xr, double* xi, int N, int h, const double* facteurs);
// Bins debut..fin−1 only.
void puissancesSimple(const double* zr, const double* zi, int N, int debut, int fin, bool deux, bool milieuNul,
                      bool coteNul, double lissage, double* milieu, double* milieuLisse, double* cote,
                      double* coteLisse);

#ifdef TIRVANE_X86
// Must have returned true before one of the wide kernels below is called.
bool largeSupporte();
double produitLarge(const float* a, const double* b, int n);
void produitDoubleLarge(const float* a, const float* c, const double* b, int n, double& ya, double& yc);
double sommeLarge(const double* x, int n);
double carresLarge(const float* x, std::int64_t n);
void papillonsLarge(double* ar, double* ai, double* br, double* bi, const double* wr, const double* wi, int h);
double creteLarge(const float* x, int n);
float maxAbsoluLarge(const float* x, int n);
void reechantillonnerPhaseLarge(const float* histG, const float* histD, const double* coefficients, int debut,
                            int pas, int nb, float* sortieG, float* sortieD, int pasSortie);
void sommesStereoLarge(const float* l, const float* r, int n, int premier, float* milieu, float* cote,
                       double sommes[5][4]);
void premierEtageLarge(const float* const quartsM[4], const float* const* quartsS, const double* fenetre, int N,
                       const std::uint32_t* departs, double* xr, double* xi, bool& milieuNul, bool& coteNul);
void etageRadix4Large(double* xr, double* xi, int N, int h, const double* facteurs);
// Takes no bin range, unlike the plain version: it always covers bins 0 to N/2 − 1 and passes the
// bins that do not fit a vector to puissancesSimple().
void puissancesLarge(const double* zr, const double* zi, int N, bool deux, bool milieuNul, bool coteNul,
                     double lissage, double* milieu, double* milieuLisse, double* cote, double* coteLisse);
#endif

} // namespace tirvane::vectoriel::detail

#pragma once

// The two implementations behind Vectoriel.h: plain loops for any
// processor, and the AVX2+FMA ones (x86-64 only) chosen at run time.

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TIRVANE_X86 1
#endif

namespace tirvane::vectoriel::detail
{

double produitSimple(const float* a, const double* b, int n);
void produitDoubleSimple(const float* a, const float* c, const double* b, int n, double& ya, double& yc);
double carresSimple(const float* x, std::int64_t n);
void papillonsSimple(double* ar, double* ai, double* br, double* bi, const double* wr, const double* wi, int h);
double creteSimple(const float* x, int n);

#ifdef TIRVANE_X86
bool largeSupporte();
double produitLarge(const float* a, const double* b, int n);
void produitDoubleLarge(const float* a, const float* c, const double* b, int n, double& ya, double& yc);
double carresLarge(const float* x, std::int64_t n);
void papillonsLarge(double* ar, double* ai, double* br, double* bi, const double* wr, const double* wi, int h);
double creteLarge(const float* x, int n);
#endif

} // namespace tirvane::vectoriel::detail

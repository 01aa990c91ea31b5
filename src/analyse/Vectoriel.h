#pragma once

// The two inner loops where the engine spends its time, written once with
// the processor's wide registers when it has them (checked at run time, so
// the plug-in still loads on any x86-64 or ARM machine).
//
// Every product of two floats is exact in double, so a fused multiply-add
// gives the same value as a multiply then an add; only the order of the
// additions differs from a plain loop, by a rounding of the last bit.

#include <cstdint>

namespace tirvane::vectoriel
{

// Σ a[k]·b[k], k < n, accumulated in double; n is a multiple of 4.
double produitScalaire(const float* a, const double* b, int n);

// The same for two channels that share one table: Σ a[k]·b[k] and Σ c[k]·b[k].
void produitScalaireDouble(const float* a, const float* c, const double* b, int n, double& ya, double& yc);

// Σ x[k]², k < n, accumulated in double.
double sommeCarres(const float* x, std::int64_t n);

// One stage of the radix-2 transform over h butterflies: t = b·w,
// b := a − t, a := a + t, with the same operations in the same order as
// the plain loop, so both paths give identical bits.
void papillons(double* ar, double* ai, double* br, double* bi, const double* wr, const double* wi, int h);

// Largest Catmull-Rom candidate max(|p1|, |v(¼)|, |v(½)|, |v(¾)|) over the
// windows x[i−3..i], i = 3..n−1; 0 when n < 4.
double creteCatmullRom(const float* x, int n);

// true when the wide path is in use (printed by the benchmark).
bool largeDisponible();

// Tests run both paths on one machine: false forces the plain loops, true
// goes back to what the processor offers. Not for use while feeding.
void utiliserLarge(bool oui);

} // namespace tirvane::vectoriel

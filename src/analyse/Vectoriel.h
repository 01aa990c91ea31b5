#pragma once

// The inner loops where the engine spends its time, written once with the
// processor's wide registers when it has them (checked at run time, so the
// plug-in still loads on any x86-64 or ARM machine), and once as plain loops.
//
// Every product of two floats is exact in double, so a fused multiply-add
// gives the same value as a multiply then an add. Where the plain loops keep
// the wide path's order of additions, both paths give identical bits; only
// the radix-4 stages of the transform use fused multiply-adds on products of
// doubles, which moves their results by a rounding of the last bit.

#include <cstdint>

namespace tirvane::vectoriel
{

// Σ a[k]·b[k], k < n, accumulated in double; n is a multiple of 4. Eight
// partial sums, k mod 8, added as ((s0+s4) + (s2+s6)) + ((s1+s5) + (s3+s7)).
double produitScalaire(const float* a, const double* b, int n);

// The same for two channels that share one table: Σ a[k]·b[k] and Σ c[k]·b[k].
void produitScalaireDouble(const float* a, const float* c, const double* b, int n, double& ya, double& yc);

// Σ x[k], k < n, in the order of produitScalaire.
double somme(const double* x, int n);

// Σ x[k]², k < n, accumulated in double.
double sommeCarres(const float* x, std::int64_t n);

// One stage of the radix-2 transform over h butterflies: t = b·w,
// b := a − t, a := a + t, with the same operations in the same order as
// the plain loop, so both paths give identical bits.
void papillons(double* ar, double* ai, double* br, double* bi, const double* wr, const double* wi, int h);

// nb outputs of one phase of the 64-tap polyphase resampler, on one channel
// (histD null) or two: output k is produitScalaire of the 64 samples from
// hist + debut + k·pas and the phase's 64 coefficients, as float, written at
// sortie[k·pasSortie].
void reechantillonnerPhase(const float* histG, const float* histD, const double* coefficients, int debut, int pas,
                           int nb, float* sortieG, float* sortieD, int pasSortie);

// The stereo sums of n sample pairs l, r: m = (l + r)/2 and s = (l − r)/2 are
// written as floats to milieu and cote, and m², s², l·r, l², r² are added to
// sommes[quantity][lane], sample i going to lane (premier + i) mod 4. Keyed
// on the sample's count, the lanes do not depend on how runs are cut.
void sommesStereo(const float* l, const float* r, int n, int premier, float* milieu, float* cote,
                  double sommes[5][4]);

// The transform's first radix-4 stage fused with the Hann windowing, for
// N ≥ 16 complex values: value k is fenetre[k]·(mid + i·side), the mid of
// quarter q (k = q·N/4 + r) read from quartsM[q][r] and the side from
// quartsS[q][r] (zeros when quartsS is null). The 4-point transform of the
// values r, r + N/4, r + N/2, r + 3N/4 lands at its bit-reversed place
// 4·rev(r) (r reversed over log2 N − 2 bits). The values r are taken four
// at a time from departs[t] = 4·rev(t) (over log2 N − 4 bits), t < N/16,
// so that the writes go forward: those of t land at 4t + {0, N/2, N/4, 3N/4}.
// milieuNul and coteNul tell whether every windowed mid, and every
// windowed side, was exactly zero.
void premierEtage(const float* const quartsM[4], const float* const* quartsS, const double* fenetre, int N,
                  const std::uint32_t* departs, double* xr, double* xi, bool& milieuNul, bool& coteNul);

// One radix-4 decimation-in-time stage over N values: every block of 4h
// holds four transforms of size h (in bit-reversed quarters: the values of
// index 0, 2, 1, 3 mod 4) and becomes one of size 4h. facteurs holds W^j,
// W^2j and W^3j (W = e^(−2πi/4h), j < h) as six runs of h values: real and
// imaginary parts of each.
void etageRadix4(double* xr, double* xi, int N, int h, const double* facteurs);

// The power spectra of bins 0..N/2−1 from the transform z of mid + i·side:
// mid (z[k] + conj z[N−k])/2, side (z[k] − conj z[N−k])/2i; with one channel
// (deux false) z is the mid's own transform. Each power P is added to its
// sum and smoothed as lisse := lissage·lisse + P. A mid or side known to be
// all zeros (milieuNul, coteNul) counts as exact zeros.
void puissances(const double* zr, const double* zi, int N, bool deux, bool milieuNul, bool coteNul,
                double lissage, double* milieu, double* milieuLisse, double* cote, double* coteLisse);

// Largest Catmull-Rom candidate max(|p1|, |v(¼)|, |v(½)|, |v(¾)|) over the
// windows x[i−3..i], i = 3..n−1; 0 when n < 4.
double creteCatmullRom(const float* x, int n);

// max(depart, creteCatmullRom(x, n)), with the same value, but skipping
// every stretch of 16 windows whose samples cannot lift it: no Catmull-Rom
// value exceeds 1.25 times the largest magnitude of its four samples
// (1.1875 at ¼ and ¾, 1.25 at ½), and the rounding of the cubic stays
// far below the margin of 1e-12 taken on top.
double creteAuDessus(const float* x, int n, double depart);

// max |x[k]|, k < n; 0 when n ≤ 0.
float maxAbsolu(const float* x, int n);

// true when the wide path is in use (printed by the benchmark).
bool largeDisponible();

// Tests run both paths on one machine: false forces the plain loops, true
// goes back to what the processor offers. Not for use while feeding.
void utiliserLarge(bool oui);

} // namespace tirvane::vectoriel

/*
 * Holds the AVX2+FMA kernels: they widen floats to doubles where needed, work on four lanes at a
 * time and fold the lanes into a scalar at the end. Leftover elements go to a shorter vector step,
 * a scalar loop or the plain kernel, depending on what keeps the sums in the right lanes. The
 * order of additions is deliberate throughout, and so is the choice between fused and separate
 * multiply-adds, because both decide the last bits of the result. Small helpers for folding,
 * transposing and reversing vectors come first and serve several kernels.
 */
#include "analyse/VectorielInterne.h"

#ifdef TIRVANE_X86

#include <algorithm>
#include <immintrin.h>

// Compiled for AVX2+FMA function by function, so the rest of the library
// keeps the baseline instruction set; only called once largeSupporte().

namespace tirvane::vectoriel::detail
{
namespace
{
// Adds the lanes as (v0 + v2) + (v1 + v3): the upper half is laid over the lower one, then the two
// remaining sums are added. For 1, 2, 3, 4 that gives 4 and 6, then 10. Applied to a0 + a1, it
// matches the grouping of reduireHuit().
__attribute__((target("avx2,fma"))) double somme4(__m256d v)
{
    const __m128d bas = _mm256_castpd256_pd128(v);
    const __m128d haut = _mm256_extractf128_pd(v, 1);
    const __m128d deux = _mm_add_pd(bas, haut);
    return _mm_cvtsd_f64(_mm_add_sd(deux, _mm_unpackhi_pd(deux, deux)));
}

// Reads four floats from an address that needs no alignment, and widens them to double without
// rounding. All four must be readable, even when fewer are wanted.
__attribute__((target("avx2,fma"))) inline __m256d quatre(const float* p)
{
    return _mm256_cvtps_pd(_mm_loadu_ps(p));
}

// somme4 of four vectors at once, (v[0] + v[2]) + (v[1] + v[3]) each, as floats in order.
__attribute__((target("avx2,fma"))) inline __m128 somme4Quatre(__m256d v0, __m256d v1, __m256d v2, __m256d v3)
{
    // Selector 0x20 gathers the low halves of two vectors and 0x31 their high halves. Their sum
    // p01 therefore holds v0[0] + v0[2], v0[1] + v0[3], then the same pair for v1, which is the
    // first step of somme4() for two vectors at once.
    const __m256d p01 = _mm256_add_pd(_mm256_permute2f128_pd(v0, v1, 0x20), _mm256_permute2f128_pd(v0, v1, 0x31));
    const __m256d p23 = _mm256_add_pd(_mm256_permute2f128_pd(v2, v3, 0x20), _mm256_permute2f128_pd(v2, v3, 0x31));
    // hadd gives the sums of v0, v2, v1, v3 in that order.
    return _mm256_cvtpd_ps(_mm256_permute4x64_pd(_mm256_hadd_pd(p01, p23), 0xD8));
}

// Rows of the 4×4 matrix whose columns are c0..c3.
__attribute__((target("avx2,fma"))) inline void transposer(__m256d& c0, __m256d& c1, __m256d& c2, __m256d& c3)
{
    // The four temporaries are complete before the first reference is overwritten, since the
    // arguments are both input and output. t0 holds the entries of rows 0 and 2 from c0 and c1, t1
    // those of rows 1 and 3; t2 and t3 do the same for c2 and c3.
    const __m256d t0 = _mm256_unpacklo_pd(c0, c1), t1 = _mm256_unpackhi_pd(c0, c1);
    const __m256d t2 = _mm256_unpacklo_pd(c2, c3), t3 = _mm256_unpackhi_pd(c2, c3);
    c0 = _mm256_permute2f128_pd(t0, t2, 0x20);
    c1 = _mm256_permute2f128_pd(t1, t3, 0x20);
    c2 = _mm256_permute2f128_pd(t0, t2, 0x31);
    c3 = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// Selector 0x1B picks lanes 3, 2, 1, 0, so a block loaded forwards can be matched with an index
// that runs backwards.
__attribute__((target("avx2,fma"))) inline __m256d inverser(__m256d v)
{
    return _mm256_permute4x64_pd(v, 0x1B);
}

} // namespace

// The same order of additions as produitDoubleLarge, so one channel alone
// and a pair give identical outputs.
__attribute__((target("avx2,fma"))) double produitLarge(const float* a, const double* b, int n)
{
    // Two accumulators give eight partial sums, term k going to sum k mod 8. They do not depend on
    // each other, so one addition need not wait for the other.
    __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd();
    int k = 0;
    for (; k + 8 <= n; k += 8)
    {
        a0 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(a + k)), _mm256_loadu_pd(b + k), a0);
        a1 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(a + k + 4)), _mm256_loadu_pd(b + k + 4), a1);
    }
    // Runs at most once, because n is a multiple of 4. With n = 12, terms 8 to 11 go to a0, whose
    // lanes are those of k mod 8 = 0 to 3. Another n would make the last load read past the end.
    for (; k < n; k += 4)
        a0 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(a + k)), _mm256_loadu_pd(b + k), a0);
    return somme4(_mm256_add_pd(a0, a1));
}

__attribute__((target("avx2,fma"))) void produitDoubleLarge(const float* a, const float* c, const double* b, int n,
                                                            double& ya, double& yc)
{
    __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd();
    __m256d c0 = _mm256_setzero_pd(), c1 = _mm256_setzero_pd();
    int k = 0;
    for (; k + 8 <= n; k += 8)
    {
        // The shared coefficients are loaded once and serve both channels, while the sums of a and
        // c stay separate.
        const __m256d b0 = _mm256_loadu_pd(b + k), b1 = _mm256_loadu_pd(b + k + 4);
        a0 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(a + k)), b0, a0);
        a1 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(a + k + 4)), b1, a1);
        c0 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(c + k)), b0, c0);
        c1 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(c + k + 4)), b1, c1);
    }
    for (; k < n; k += 4)
    {
        const __m256d b0 = _mm256_loadu_pd(b + k);
        a0 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(a + k)), b0, a0);
        c0 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(c + k)), b0, c0);
    }
    // Folded exactly as in produitLarge(); changing one of the two alone would make mono and
    // stereo outputs differ.
    ya = somme4(_mm256_add_pd(a0, a1));
    yc = somme4(_mm256_add_pd(c0, c1));
}

__attribute__((target("avx2,fma"))) double sommeLarge(const double* x, int n)
{
    __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd();
    int k = 0;
    for (; k + 8 <= n; k += 8)
    {
        a0 = _mm256_add_pd(a0, _mm256_loadu_pd(x + k));
        a1 = _mm256_add_pd(a1, _mm256_loadu_pd(x + k + 4));
    }
    // Here n need not be a multiple of 4, so the lanes are written out and the remaining terms
    // added one by one. With n = 11, x[8] to x[10] join s[0] to s[2], the sums they would have
    // reached in a full vector.
    double s[8];
    _mm256_storeu_pd(s, a0);
    _mm256_storeu_pd(s + 4, a1);
    for (int l = 0; k + l < n; ++l)
        s[l] += x[k + l];
    return reduireHuit(s);
}

__attribute__((target("avx2,fma"))) double carresLarge(const float* x, std::int64_t n)
{
    // Sixteen partial sums are kept. The square of a float fits exactly in a double, so the fused
    // form rounds only at the addition.
    __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd();
    __m256d s2 = _mm256_setzero_pd(), s3 = _mm256_setzero_pd();
    std::int64_t k = 0;
    for (; k + 16 <= n; k += 16)
    {
        const __m256d a = _mm256_cvtps_pd(_mm_loadu_ps(x + k));
        const __m256d b = _mm256_cvtps_pd(_mm_loadu_ps(x + k + 4));
        const __m256d c = _mm256_cvtps_pd(_mm_loadu_ps(x + k + 8));
        const __m256d d = _mm256_cvtps_pd(_mm_loadu_ps(x + k + 12));
        s0 = _mm256_fmadd_pd(a, a, s0);
        s1 = _mm256_fmadd_pd(b, b, s1);
        s2 = _mm256_fmadd_pd(c, c, s2);
        s3 = _mm256_fmadd_pd(d, d, s3);
    }
    // Up to fifteen last samples are summed apart and added after the vector total.
    double reste = 0;
    for (; k < n; ++k)
        reste += (double) x[k] * x[k];
    return somme4(_mm256_add_pd(_mm256_add_pd(s0, s1), _mm256_add_pd(s2, s3))) + reste;
}

__attribute__((target("avx2,fma"))) void papillonsLarge(double* ar, double* ai, double* br, double* bi,
                                                        const double* wr, const double* wi, int h)
{
    int j = 0;
    for (; j + 4 <= h; j += 4)
    {
        const __m256d xr = _mm256_loadu_pd(br + j), xi = _mm256_loadu_pd(bi + j);
        const __m256d cr = _mm256_loadu_pd(wr + j), ci = _mm256_loadu_pd(wi + j);
        // Multiplications and additions stay separate here: a fused form would round these
        // products of doubles once less and break the bit-for-bit match with papillonsSimple().
        const __m256d tr = _mm256_sub_pd(_mm256_mul_pd(xr, cr), _mm256_mul_pd(xi, ci));
        const __m256d ti = _mm256_add_pd(_mm256_mul_pd(xr, ci), _mm256_mul_pd(xi, cr));
        const __m256d yr = _mm256_loadu_pd(ar + j), yi = _mm256_loadu_pd(ai + j);
        _mm256_storeu_pd(br + j, _mm256_sub_pd(yr, tr));
        _mm256_storeu_pd(bi + j, _mm256_sub_pd(yi, ti));
        _mm256_storeu_pd(ar + j, _mm256_add_pd(yr, tr));
        _mm256_storeu_pd(ai + j, _mm256_add_pd(yi, ti));
    }
    // The plain loop finishes the last one to three butterflies, and does all of them when h is
    // below 4. All six pointers move by j so that each twiddle stays with its pair.
    if (j < h)
        papillonsSimple(ar + j, ai + j, br + j, bi + j, wr + j, wi + j, h - j);
}


__attribute__((target("avx2,fma"))) double creteLarge(const float* x, int n)
{
    // −0.0 has only its sign bit set: xor with it negates a value, and andnot with it gives the
    // absolute value.
    const __m256d signe = _mm256_set1_pd(-0.0), demi = _mm256_set1_pd(0.5), deux = _mm256_set1_pd(2.0);
    const __m256d trois = _mm256_set1_pd(3.0), quatreK = _mm256_set1_pd(4.0), cinq = _mm256_set1_pd(5.0);
    // t, t² and t³ for the three inner points ¼, ½ and ¾. All nine constants are exact in binary.
    const __m256d t1[3] = { _mm256_set1_pd(0.25), _mm256_set1_pd(0.5), _mm256_set1_pd(0.75) };
    const __m256d t2[3] = { _mm256_set1_pd(0.0625), _mm256_set1_pd(0.25), _mm256_set1_pd(0.5625) };
    const __m256d t3[3] = { _mm256_set1_pd(0.015625), _mm256_set1_pd(0.125), _mm256_set1_pd(0.421875) };
    __m256d m = _mm256_setzero_pd();
    int i = 3;
    for (; i + 4 <= n; i += 4)
    {
        // Four windows side by side, the same operations as candidat().
        const __m256d p0 = quatre(x + i - 3), p1 = quatre(x + i - 2), p2 = quatre(x + i - 1), p3 = quatre(x + i);
        // c1, c2 and c3 are the coefficients of t, t² and t³ in the cubic, before the common
        // factor ½. For samples 0, 1, 1, 0 they are 1, −1 and 0, and at t = ½ the value is ½·(2 +
        // 0.5 − 0.25) = 1.125, above both middle samples.
        const __m256d c1 = _mm256_sub_pd(p2, p0);
        const __m256d c2 = _mm256_sub_pd(
            _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(deux, p0), _mm256_mul_pd(cinq, p1)), _mm256_mul_pd(quatreK, p2)),
            p3);
        const __m256d c3 = _mm256_add_pd(
            _mm256_sub_pd(_mm256_add_pd(_mm256_xor_pd(p0, signe), _mm256_mul_pd(trois, p1)), _mm256_mul_pd(trois, p2)),
            p3);
        const __m256d deuxP1 = _mm256_mul_pd(deux, p1);
        // Only p1 is taken as a sample peak, since p2 is the p1 of the next window.
        m = _mm256_max_pd(m, _mm256_andnot_pd(signe, p1));
        for (int k = 0; k < 3; ++k)
        {
            const __m256d v = _mm256_mul_pd(
                demi, _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(deuxP1, _mm256_mul_pd(c1, t1[k])), _mm256_mul_pd(c2, t2[k])),
                                    _mm256_mul_pd(c3, t3[k])));
            m = _mm256_max_pd(m, _mm256_andnot_pd(signe, v));
        }
    }
    alignas(32) double v[4];
    _mm256_store_pd(v, m);
    double r = std::max(std::max(v[0], v[1]), std::max(v[2], v[3]));
    // Steps back three samples so that the first remaining window ends at i. With n = 9 the loop
    // covers i = 3 to 6, then the plain kernel gets the five samples from x + 4, for the windows
    // ending at 7 and 8. When n is below 4 neither part runs and the result is 0.
    if (i < n)
        r = std::max(r, creteSimple(x + i - 3, n - i + 3));
    return r;
}

// Several outputs of the phase side by side: they share the loads of the
// coefficients, and the processor keeps many independent sums in flight.
// Each output keeps produitLarge's order of additions.
__attribute__((target("avx2,fma"))) void reechantillonnerPhaseLarge(const float* histG, const float* histD,
                                                                    const double* coefficients, int debut, int pas,
                                                                    int nb, float* sortieG, float* sortieD,
                                                                    int pasSortie)
{
    const double* c = coefficients;
    int k = 0;
    if (histD == nullptr)
    {
        for (; k + 4 <= nb; k += 4)
        {
            // The four outputs read windows of 64 samples that start pas samples apart, so histG
            // must be readable up to debut + (nb − 1)·pas + 63.
            const float* x = histG + debut + k * pas;
            __m256d a[4], b[4];
            // a[u] and b[u] play the parts of a0 and a1 in produitLarge() for output u.
            for (int u = 0; u < 4; ++u)
                a[u] = b[u] = _mm256_setzero_pd();
            for (int j = 0; j < 64; j += 8)
            {
                const __m256d u0 = _mm256_loadu_pd(c + j), v0 = _mm256_loadu_pd(c + j + 4);
                for (int u = 0; u < 4; ++u)
                {
                    a[u] = _mm256_fmadd_pd(quatre(x + u * pas + j), u0, a[u]);
                    b[u] = _mm256_fmadd_pd(quatre(x + u * pas + j + 4), v0, b[u]);
                }
            }
            alignas(16) float y[4];
            // a + b is formed before the lanes are folded, and the conversion to float comes last,
            // as in the single-output loop below. An output thus does not depend on whether it
            // fell in a group of four.
            _mm_store_ps(y, somme4Quatre(_mm256_add_pd(a[0], b[0]), _mm256_add_pd(a[1], b[1]),
                                         _mm256_add_pd(a[2], b[2]), _mm256_add_pd(a[3], b[3])));
            for (int u = 0; u < 4; ++u)
                sortieG[(k + u) * pasSortie] = y[u];
        }
        for (; k < nb; ++k)
            sortieG[k * pasSortie] = (float) produitLarge(histG + debut + k * pas, c, 64);
        return;
    }
    // With two channels the same eight accumulators serve two outputs of each channel.
    for (; k + 2 <= nb; k += 2)
    {
        const float *g0 = histG + debut + k * pas, *g1 = g0 + pas;
        const float *d0 = histD + debut + k * pas, *d1 = d0 + pas;
        __m256d ga0 = _mm256_setzero_pd(), gb0 = ga0, da0 = ga0, db0 = ga0;
        __m256d ga1 = ga0, gb1 = ga0, da1 = ga0, db1 = ga0;
        for (int j = 0; j < 64; j += 8)
        {
            const __m256d u = _mm256_loadu_pd(c + j), v = _mm256_loadu_pd(c + j + 4);
            ga0 = _mm256_fmadd_pd(quatre(g0 + j), u, ga0);
            gb0 = _mm256_fmadd_pd(quatre(g0 + j + 4), v, gb0);
            da0 = _mm256_fmadd_pd(quatre(d0 + j), u, da0);
            db0 = _mm256_fmadd_pd(quatre(d0 + j + 4), v, db0);
            ga1 = _mm256_fmadd_pd(quatre(g1 + j), u, ga1);
            gb1 = _mm256_fmadd_pd(quatre(g1 + j + 4), v, gb1);
            da1 = _mm256_fmadd_pd(quatre(d1 + j), u, da1);
            db1 = _mm256_fmadd_pd(quatre(d1 + j + 4), v, db1);
        }
        alignas(16) float y[4];
        _mm_store_ps(y, somme4Quatre(_mm256_add_pd(ga0, gb0), _mm256_add_pd(da0, db0), _mm256_add_pd(ga1, gb1),
                                     _mm256_add_pd(da1, db1)));
        // The folded sums come out in the order they were passed: left then right of output k,
        // then left then right of output k + 1.
        sortieG[k * pasSortie] = y[0];
        sortieD[k * pasSortie] = y[1];
        sortieG[(k + 1) * pasSortie] = y[2];
        sortieD[(k + 1) * pasSortie] = y[3];
    }
    // Runs once when nb is odd.
    for (; k < nb; ++k)
    {
        double yg, yd;
        const int x = debut + k * pas;
        produitDoubleLarge(histG + x, histD + x, c, 64, yg, yd);
        sortieG[k * pasSortie] = (float) yg;
        sortieD[k * pasSortie] = (float) yd;
    }
}

// The plain loop's operations four samples at a time, without fused
// multiply-adds (the squares of sums are not exact), lane for lane.
__attribute__((target("avx2,fma"))) void sommesStereoLarge(const float* l, const float* r, int n, int premier,
                                                           float* milieu, float* cote, double sommes[5][4])
{
    int i = 0;
    // Number of samples to handle before the count reaches a multiple of 4, so that vector lane 0
    // is also sum lane 0. With premier = 5 it is 3: samples 5, 6 and 7 go to lanes 1, 2 and 3, and
    // sample 8 starts the first vector. The minimum covers runs shorter than that.
    const int tete = std::min(n, (4 - (premier & 3)) & 3);
    sommesStereoSimple(l, r, tete, premier, milieu, cote, sommes);
    i = tete;
    __m256d s[5];
    // Loaded only after the head has been added, because the plain loop updates sommes in memory.
    for (int q = 0; q < 5; ++q)
        s[q] = _mm256_loadu_pd(sommes[q]);
    const __m256d demi = _mm256_set1_pd(0.5);
    for (; i + 4 <= n; i += 4)
    {
        const __m256d g = quatre(l + i), d = quatre(r + i);
        const __m256d m = _mm256_mul_pd(_mm256_add_pd(g, d), demi), c = _mm256_mul_pd(_mm256_sub_pd(g, d), demi);
        s[0] = _mm256_add_pd(s[0], _mm256_mul_pd(m, m));
        s[1] = _mm256_add_pd(s[1], _mm256_mul_pd(c, c));
        s[2] = _mm256_add_pd(s[2], _mm256_mul_pd(g, d));
        s[3] = _mm256_add_pd(s[3], _mm256_mul_pd(g, g));
        s[4] = _mm256_add_pd(s[4], _mm256_mul_pd(d, d));
        _mm_storeu_ps(milieu + i, _mm256_cvtpd_ps(m));
        _mm_storeu_ps(cote + i, _mm256_cvtpd_ps(c));
    }
    // The sums must be back in memory before the tail, which adds to the same array.
    for (int q = 0; q < 5; ++q)
        _mm256_storeu_pd(sommes[q], s[q]);
    // The shifted premier keeps the tail samples in their own lanes; n − i may be 0.
    sommesStereoSimple(l + i, r + i, n - i, premier + i, milieu + i, cote + i, sommes);
}

// Four values of r at once; the same operations as the plain loop. The
// four rows of one t go to four runs that each move forward.
__attribute__((target("avx2,fma"))) void premierEtageLarge(const float* const quartsM[4], const float* const* quartsS,
                                                           const double* fenetre, int N,
                                                           const std::uint32_t* departs, double* xr, double* xi,
                                                           bool& milieuNul, bool& coteNul)
{
    const int quart = N / 4;
    const __m256d zero = _mm256_setzero_pd();
    __m256d nonNulM = zero, nonNulS = zero;
    const float* m[4] = { quartsM[0], quartsM[1], quartsM[2], quartsM[3] };
    const float* s[4] = { nullptr, nullptr, nullptr, nullptr };
    if (quartsS != nullptr)
        for (int q = 0; q < 4; ++q)
            s[q] = quartsS[q];
    for (int t = 0; t < N / 16; ++t)
    {
        // r is a multiple of 4 and at most N/4 − 4, so the four values loaded from r stay inside
        // their quarter.
        const int r = (int) departs[t];
        __m256d ar[4], ai[4];
        for (int q = 0; q < 4; ++q)
        {
            const __m256d w = _mm256_loadu_pd(fenetre + q * quart + r);
            ar[q] = _mm256_mul_pd(w, quatre(m[q] + r));
            ai[q] = s[q] != nullptr ? _mm256_mul_pd(w, quatre(s[q] + r)) : zero;
            // The test is made on the windowed values and gathered over the whole transform. The
            // unordered comparison also marks NaN as not zero, while −0 counts as zero.
            nonNulM = _mm256_or_pd(nonNulM, _mm256_cmp_pd(ar[q], zero, _CMP_NEQ_UQ));
            nonNulS = _mm256_or_pd(nonNulS, _mm256_cmp_pd(ai[q], zero, _CMP_NEQ_UQ));
        }
        // The 4-point transform without multiplications: y1 = B − i·D and y3 = B + i·D, where
        // multiplying by i only swaps the parts and changes a sign. For the values 0, 1, 0, 0, B
        // is 0 and D is 1, which gives y1 = −i and y3 = i.
        const __m256d Ar = _mm256_add_pd(ar[0], ar[2]), Ai = _mm256_add_pd(ai[0], ai[2]);
        const __m256d Br = _mm256_sub_pd(ar[0], ar[2]), Bi = _mm256_sub_pd(ai[0], ai[2]);
        const __m256d Cr = _mm256_add_pd(ar[1], ar[3]), Ci = _mm256_add_pd(ai[1], ai[3]);
        const __m256d Dr = _mm256_sub_pd(ar[1], ar[3]), Di = _mm256_sub_pd(ai[1], ai[3]);
        __m256d y0r = _mm256_add_pd(Ar, Cr), y1r = _mm256_add_pd(Br, Di);
        __m256d y2r = _mm256_sub_pd(Ar, Cr), y3r = _mm256_sub_pd(Br, Di);
        __m256d y0i = _mm256_add_pd(Ai, Ci), y1i = _mm256_sub_pd(Bi, Dr);
        __m256d y2i = _mm256_sub_pd(Ai, Ci), y3i = _mm256_add_pd(Bi, Dr);
        // Before this, a vector holds one output for four values of r; afterwards, it holds the
        // four outputs of one r, ready to be stored side by side.
        transposer(y0r, y1r, y2r, y3r);
        transposer(y0i, y1i, y2i, y3i);
        const __m256d lignesR[4] = { y0r, y1r, y2r, y3r }, lignesI[4] = { y0i, y1i, y2i, y3i };
        for (int l = 0; l < 4; ++l)
        {
            // With N = 64 and t = 1, r is 8 and the lanes land at 4, 36, 20 and 52. Lane 1 is r =
            // 9, binary 1001, which reversed is 9 again, and 4·9 = 36.
            const int place = 4 * t + PLACE_VOIE[l] * quart;
            _mm256_storeu_pd(xr + place, lignesR[l]);
            _mm256_storeu_pd(xi + place, lignesI[l]);
        }
    }
    // Without a side input its values are the zero vector, so coteNul comes out true.
    milieuNul = _mm256_movemask_pd(nonNulM) == 0;
    coteNul = _mm256_movemask_pd(nonNulS) == 0;
}

// Complex product (xr + i·xi)·(wr + i·wi). In each part one product is rounded and the other
// enters the fused operation whole, which is where this stage departs from the plain one in the
// last bit.
__attribute__((target("avx2,fma"))) inline void tourner(__m256d xr, __m256d xi, __m256d wr, __m256d wi, __m256d& tr,
                                                        __m256d& ti)
{
    tr = _mm256_fmsub_pd(xr, wr, _mm256_mul_pd(xi, wi));
    ti = _mm256_fmadd_pd(xr, wi, _mm256_mul_pd(xi, wr));
}

__attribute__((target("avx2,fma"))) void etageRadix4Large(double* xr, double* xi, int N, int h,
                                                          const double* facteurs)
{
    // Blocks narrower than a vector go to the plain loop. Beyond this point h must be a multiple
    // of 4, as the inner loop has no remainder.
    if (h < 4)
    {
        etageRadix4Simple(xr, xi, N, h, facteurs);
        return;
    }
    const double *w1r = facteurs, *w1i = facteurs + h, *w2r = facteurs + 2 * h, *w2i = facteurs + 3 * h;
    const double *w3r = facteurs + 4 * h, *w3i = facteurs + 5 * h;
    for (int debut = 0; debut < N; debut += 4 * h)
    {
        double *r0 = xr + debut, *r1 = r0 + h, *r2 = r1 + h, *r3 = r2 + h;
        double *i0 = xi + debut, *i1 = i0 + h, *i2 = i1 + h, *i3 = i2 + h;
        for (int j = 0; j < h; j += 4)
        {
            __m256d t1r, t1i, t2r, t2i, t3r, t3i;
            // The second quarter takes W^2j and the third W^j, because the quarters lie in
            // bit-reversed order: r1 holds the transform of the values of index 2 mod 4, and r2
            // that of index 1 mod 4.
            tourner(_mm256_loadu_pd(r1 + j), _mm256_loadu_pd(i1 + j), _mm256_loadu_pd(w2r + j),
                    _mm256_loadu_pd(w2i + j), t1r, t1i);
            tourner(_mm256_loadu_pd(r2 + j), _mm256_loadu_pd(i2 + j), _mm256_loadu_pd(w1r + j),
                    _mm256_loadu_pd(w1i + j), t2r, t2i);
            tourner(_mm256_loadu_pd(r3 + j), _mm256_loadu_pd(i3 + j), _mm256_loadu_pd(w3r + j),
                    _mm256_loadu_pd(w3i + j), t3r, t3i);
            // The stage works in place, so all four inputs of a butterfly are loaded before the
            // first store below. The sums are those of the first stage, applied to the rotated
            // values.
            const __m256d x0r = _mm256_loadu_pd(r0 + j), x0i = _mm256_loadu_pd(i0 + j);
            const __m256d Ar = _mm256_add_pd(x0r, t1r), Ai = _mm256_add_pd(x0i, t1i);
            const __m256d Br = _mm256_sub_pd(x0r, t1r), Bi = _mm256_sub_pd(x0i, t1i);
            const __m256d Cr = _mm256_add_pd(t2r, t3r), Ci = _mm256_add_pd(t2i, t3i);
            const __m256d Dr = _mm256_sub_pd(t2r, t3r), Di = _mm256_sub_pd(t2i, t3i);
            _mm256_storeu_pd(r0 + j, _mm256_add_pd(Ar, Cr));
            _mm256_storeu_pd(i0 + j, _mm256_add_pd(Ai, Ci));
            _mm256_storeu_pd(r1 + j, _mm256_add_pd(Br, Di));
            _mm256_storeu_pd(i1 + j, _mm256_sub_pd(Bi, Dr));
            _mm256_storeu_pd(r2 + j, _mm256_sub_pd(Ar, Cr));
            _mm256_storeu_pd(i2 + j, _mm256_sub_pd(Ai, Ci));
            _mm256_storeu_pd(r3 + j, _mm256_sub_pd(Br, Di));
            _mm256_storeu_pd(i3 + j, _mm256_add_pd(Bi, Dr));
        }
    }
}

// The plain loop's operations, four bins at a time; the mirrored bins N − k
// are read backwards and turned around.
__attribute__((target("avx2,fma"))) void puissancesLarge(const double* zr, const double* zi, int N, bool deux,
                                                         bool milieuNul, bool coteNul, double lissage,
                                                         double* milieu, double* milieuLisse, double* cote,
                                                         double* coteLisse)
{
    const int demi = N / 2;
    const __m256d a = _mm256_set1_pd(lissage);
    if (! deux)
    {
        // N/2 is a multiple of 4 for N of at least 16, so no bins are left over. The side arrays
        // are not touched on this path, and the zero flags are not consulted.
        for (int k = 0; k < demi; k += 4)
        {
            const __m256d r = _mm256_loadu_pd(zr + k), i = _mm256_loadu_pd(zi + k);
            const __m256d P = _mm256_add_pd(_mm256_mul_pd(r, r), _mm256_mul_pd(i, i));
            _mm256_storeu_pd(milieu + k, _mm256_add_pd(_mm256_loadu_pd(milieu + k), P));
            _mm256_storeu_pd(milieuLisse + k, _mm256_add_pd(_mm256_mul_pd(a, _mm256_loadu_pd(milieuLisse + k)), P));
        }
        return;
    }
    // Bin 0 is its own mirror.
    puissancesSimple(zr, zi, N, 0, 1, true, milieuNul, coteNul, lissage, milieu, milieuLisse, cote, coteLisse);
    const __m256d quart = _mm256_set1_pd(0.25), zero = _mm256_setzero_pd();
    // Starts at 1 because the mirror of bin 0 would be index N, one past the end of the arrays.
    int k = 1;
    for (; k + 4 <= demi; k += 4)
    {
        const __m256d r = _mm256_loadu_pd(zr + k), i = _mm256_loadu_pd(zi + k);
        // Bins k to k + 3 pair with N − k down to N − k − 3, so the load starts at the lowest of
        // these. With N = 16 and k = 1 it reads 12 to 15 and turns them into 15, 14, 13, 12.
        const __m256d rm = inverser(_mm256_loadu_pd(zr + N - k - 3)), im = inverser(_mm256_loadu_pd(zi + N - k - 3));
        // sr and di are twice the real and imaginary parts of the mid; si and dr are, up to sign,
        // twice those of the side. Squaring removes the sign, and the factor 0.25 makes up for the
        // doubling.
        const __m256d sr = _mm256_add_pd(r, rm), di = _mm256_sub_pd(i, im);
        const __m256d si = _mm256_add_pd(i, im), dr = _mm256_sub_pd(r, rm);
        // A silent channel gets exact zeros, since the subtraction of mirrored bins could leave
        // rounding residue from the other one.
        const __m256d Pm
            = milieuNul ? zero : _mm256_mul_pd(quart, _mm256_add_pd(_mm256_mul_pd(sr, sr), _mm256_mul_pd(di, di)));
        const __m256d Ps
            = coteNul ? zero : _mm256_mul_pd(quart, _mm256_add_pd(_mm256_mul_pd(si, si), _mm256_mul_pd(dr, dr)));
        _mm256_storeu_pd(milieu + k, _mm256_add_pd(_mm256_loadu_pd(milieu + k), Pm));
        _mm256_storeu_pd(milieuLisse + k, _mm256_add_pd(_mm256_mul_pd(a, _mm256_loadu_pd(milieuLisse + k)), Pm));
        _mm256_storeu_pd(cote + k, _mm256_add_pd(_mm256_loadu_pd(cote + k), Ps));
        _mm256_storeu_pd(coteLisse + k, _mm256_add_pd(_mm256_mul_pd(a, _mm256_loadu_pd(coteLisse + k)), Ps));
    }
    // Three bins remain, as N/2 − 1 is 3 modulo 4. With N = 16 the loop does bins 1 to 4 and this
    // call does 5 to 7.
    puissancesSimple(zr, zi, N, k, demi, true, milieuNul, coteNul, lissage, milieu, milieuLisse, cote, coteLisse);
}

__attribute__((target("avx2,fma"))) float maxAbsoluLarge(const float* x, int n)
{
    const __m256 signe = _mm256_set1_ps(-0.0f);
    __m256 m = _mm256_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8)
        m = _mm256_max_ps(m, _mm256_andnot_ps(signe, _mm256_loadu_ps(x + i)));
    // Folds eight lanes to four; the order is free here, because a maximum does not round.
    const __m128 q = _mm_max_ps(_mm256_castps256_ps128(m), _mm256_extractf128_ps(m, 1));
    alignas(16) float v[4];
    _mm_store_ps(v, q);
    return std::max(std::max(std::max(v[0], v[1]), std::max(v[2], v[3])), maxAbsoluSimple(x + i, n - i));
}

bool largeSupporte()
{
    // The query runs from a static initialiser, so the processor data is filled in explicitly
    // first.
    __builtin_cpu_init();
    // Both features are needed, since the kernels are compiled with the two enabled together.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

} // namespace tirvane::vectoriel::detail

#endif

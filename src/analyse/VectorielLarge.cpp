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
__attribute__((target("avx2,fma"))) double somme4(__m256d v)
{
    const __m128d bas = _mm256_castpd256_pd128(v);
    const __m128d haut = _mm256_extractf128_pd(v, 1);
    const __m128d deux = _mm_add_pd(bas, haut);
    return _mm_cvtsd_f64(_mm_add_sd(deux, _mm_unpackhi_pd(deux, deux)));
}

} // namespace

// The same order of additions as produitDoubleLarge, so one channel alone
// and a pair give identical outputs.
__attribute__((target("avx2,fma"))) double produitLarge(const float* a, const double* b, int n)
{
    __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd();
    int k = 0;
    for (; k + 8 <= n; k += 8)
    {
        a0 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(a + k)), _mm256_loadu_pd(b + k), a0);
        a1 = _mm256_fmadd_pd(_mm256_cvtps_pd(_mm_loadu_ps(a + k + 4)), _mm256_loadu_pd(b + k + 4), a1);
    }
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
    ya = somme4(_mm256_add_pd(a0, a1));
    yc = somme4(_mm256_add_pd(c0, c1));
}

__attribute__((target("avx2,fma"))) double carresLarge(const float* x, std::int64_t n)
{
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
        const __m256d tr = _mm256_sub_pd(_mm256_mul_pd(xr, cr), _mm256_mul_pd(xi, ci));
        const __m256d ti = _mm256_add_pd(_mm256_mul_pd(xr, ci), _mm256_mul_pd(xi, cr));
        const __m256d yr = _mm256_loadu_pd(ar + j), yi = _mm256_loadu_pd(ai + j);
        _mm256_storeu_pd(br + j, _mm256_sub_pd(yr, tr));
        _mm256_storeu_pd(bi + j, _mm256_sub_pd(yi, ti));
        _mm256_storeu_pd(ar + j, _mm256_add_pd(yr, tr));
        _mm256_storeu_pd(ai + j, _mm256_add_pd(yi, ti));
    }
    if (j < h)
        papillonsSimple(ar + j, ai + j, br + j, bi + j, wr + j, wi + j, h - j);
}

__attribute__((target("avx2,fma"))) inline __m256d quatre(const float* p)
{
    return _mm256_cvtps_pd(_mm_loadu_ps(p));
}

__attribute__((target("avx2,fma"))) double creteLarge(const float* x, int n)
{
    const __m256d signe = _mm256_set1_pd(-0.0), demi = _mm256_set1_pd(0.5), deux = _mm256_set1_pd(2.0);
    const __m256d trois = _mm256_set1_pd(3.0), quatreK = _mm256_set1_pd(4.0), cinq = _mm256_set1_pd(5.0);
    const __m256d t1[3] = { _mm256_set1_pd(0.25), _mm256_set1_pd(0.5), _mm256_set1_pd(0.75) };
    const __m256d t2[3] = { _mm256_set1_pd(0.0625), _mm256_set1_pd(0.25), _mm256_set1_pd(0.5625) };
    const __m256d t3[3] = { _mm256_set1_pd(0.015625), _mm256_set1_pd(0.125), _mm256_set1_pd(0.421875) };
    __m256d m = _mm256_setzero_pd();
    int i = 3;
    for (; i + 4 <= n; i += 4)
    {
        // Four windows side by side, the same operations as candidat().
        const __m256d p0 = quatre(x + i - 3), p1 = quatre(x + i - 2), p2 = quatre(x + i - 1), p3 = quatre(x + i);
        const __m256d c1 = _mm256_sub_pd(p2, p0);
        const __m256d c2 = _mm256_sub_pd(
            _mm256_add_pd(_mm256_sub_pd(_mm256_mul_pd(deux, p0), _mm256_mul_pd(cinq, p1)), _mm256_mul_pd(quatreK, p2)),
            p3);
        const __m256d c3 = _mm256_add_pd(
            _mm256_sub_pd(_mm256_add_pd(_mm256_xor_pd(p0, signe), _mm256_mul_pd(trois, p1)), _mm256_mul_pd(trois, p2)),
            p3);
        const __m256d deuxP1 = _mm256_mul_pd(deux, p1);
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
    if (i < n)
        r = std::max(r, creteSimple(x + i - 3, n - i + 3));
    return r;
}

bool largeSupporte()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

} // namespace tirvane::vectoriel::detail

#endif

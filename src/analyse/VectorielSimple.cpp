#include "analyse/VectorielInterne.h"

#include <algorithm>
#include <cmath>

namespace tirvane::vectoriel::detail
{

double produitSimple(const float* a, const double* b, int n)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int k = 0; k < n; k += 4)
    {
        s0 += (double) a[k] * b[k];
        s1 += (double) a[k + 1] * b[k + 1];
        s2 += (double) a[k + 2] * b[k + 2];
        s3 += (double) a[k + 3] * b[k + 3];
    }
    return (s0 + s1) + (s2 + s3);
}

void produitDoubleSimple(const float* a, const float* c, const double* b, int n, double& ya, double& yc)
{
    ya = produitSimple(a, b, n);
    yc = produitSimple(c, b, n);
}

double carresSimple(const float* x, std::int64_t n)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::int64_t k = 0;
    for (; k + 4 <= n; k += 4)
    {
        s0 += (double) x[k] * x[k];
        s1 += (double) x[k + 1] * x[k + 1];
        s2 += (double) x[k + 2] * x[k + 2];
        s3 += (double) x[k + 3] * x[k + 3];
    }
    for (; k < n; ++k)
        s0 += (double) x[k] * x[k];
    return (s0 + s1) + (s2 + s3);
}


void papillonsSimple(double* ar, double* ai, double* br, double* bi, const double* wr, const double* wi, int h)
{
    for (int j = 0; j < h; ++j)
    {
        const double tr = br[j] * wr[j] - bi[j] * wi[j];
        const double ti = br[j] * wi[j] + bi[j] * wr[j];
        br[j] = ar[j] - tr;
        bi[j] = ai[j] - ti;
        ar[j] = ar[j] + tr;
        ai[j] = ai[j] + ti;
    }
}

namespace
{
// max(|p1|, |v(¼)|, |v(½)|, |v(¾)|), v(t) = ½·(2·p1 + c1·t + c2·t² + c3·t³).
double candidat(double p0, double p1, double p2, double p3)
{
    const double c1 = p2 - p0;
    const double c2 = 2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3;
    const double c3 = -p0 + 3.0 * p1 - 3.0 * p2 + p3;
    double m = std::fabs(p1);
    for (double t : { 0.25, 0.5, 0.75 })
        m = std::max(m, std::fabs(0.5 * (2.0 * p1 + c1 * t + c2 * (t * t) + c3 * (t * t * t))));
    return m;
}

} // namespace

double creteSimple(const float* x, int n)
{
    double m = 0;
    for (int i = 3; i < n; ++i)
        m = std::max(m, candidat(x[i - 3], x[i - 2], x[i - 1], x[i]));
    return m;
}

} // namespace tirvane::vectoriel::detail

/*
 * Scalar loops for the numeric kernels of the analysis: dot products and sums, transform stages,
 * stereo sums, power spectra and peak estimates. Nothing is kept between calls, so whatever
 * accumulates lives in arrays the caller passes in. Long sums are spread over a fixed number of
 * lanes and folded in a fixed order, because changing the order of floating-point additions
 * changes the last bits. For the spectra, premierEtageSimple packs mid and side into one complex
 * signal, the stages combine it in place, and puissancesSimple separates the two again.
 */
#include "analyse/VectorielInterne.h"

#include <algorithm>
#include <cmath>

namespace tirvane::vectoriel::detail
{

double produitSimple(const float* a, const double* b, int n)
{
    // The wide path's eight partial sums and its way of adding them up.
    double s[8] = { 0, 0, 0, 0, 0, 0, 0, 0 };
    int k = 0;
    for (; k + 8 <= n; k += 8)
        for (int l = 0; l < 8; ++l)
            s[l] += (double) a[k + l] * b[k + l];
    // The tail keeps the lane numbering: with n = 11, elements 8, 9 and 10 join lanes 0, 1 and 2.
    for (int l = 0; k + l < n; ++l)
        s[l] += (double) a[k + l] * b[k + l];
    return reduireHuit(s);
}

double sommeSimple(const double* x, int n)
{
    double s[8] = { 0, 0, 0, 0, 0, 0, 0, 0 };
    // Index modulo 8 gives the same lanes as produitSimple, tail included: element 9 goes to lane
    // 1.
    for (int k = 0; k < n; ++k)
        s[k & 7] += x[k];
    return reduireHuit(s);
}

void produitDoubleSimple(const float* a, const float* c, const double* b, int n, double& ya, double& yc)
{
    ya = produitSimple(a, b, n);
    yc = produitSimple(c, b, n);
}

double carresSimple(const float* x, std::int64_t n)
{
    // Four lanes here, and the whole tail goes to lane 0: with n = 6, x[4] and x[5] both join s0.
    // Widening before the product makes each square exact, since two 24-bit mantissas fit in a
    // double.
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
        // Both parts of w·b are taken before b is overwritten, and b is written before a because
        // it still needs the old a.
        const double tr = br[j] * wr[j] - bi[j] * wi[j];
        const double ti = br[j] * wi[j] + bi[j] * wr[j];
        br[j] = ar[j] - tr;
        bi[j] = ai[j] - ti;
        ar[j] = ar[j] + tr;
        ai[j] = ai[j] + ti;
    }
}

void reechantillonnerPhaseSimple(const float* histG, const float* histD, const double* coefficients, int debut,
                                 int pas, int nb, float* sortieG, float* sortieD, int pasSortie)
{
    for (int k = 0; k < nb; ++k)
    {
        // Every output reads 64 samples from its own start. With debut = 5, pas = 3 and nb = 4 the
        // starts are 5, 8, 11 and 14, so the history must be readable up to index 77.
        const int x = debut + k * pas;
        sortieG[k * pasSortie] = (float) produitSimple(histG + x, coefficients, 64);
        if (histD != nullptr)
            sortieD[k * pasSortie] = (float) produitSimple(histD + x, coefficients, 64);
    }
}

void sommesStereoSimple(const float* l, const float* r, int n, int premier, float* milieu, float* cote,
                        double sommes[5][4])
{
    for (int i = 0; i < n; ++i)
    {
        // The lane follows the running count, not the position in the block: with premier = 6, the
        // first sample goes to lane 2. Cutting the same signal into other block sizes therefore
        // gives identical sums.
        const int voie = (premier + i) & 3;
        const double g = l[i], d = r[i];
        const double m = (g + d) * 0.5, s = (g - d) * 0.5;
        // The sums add to what the caller left there, and use the double values rather than the
        // rounded floats stored below.
        sommes[0][voie] += m * m;
        sommes[1][voie] += s * s;
        sommes[2][voie] += g * d;
        sommes[3][voie] += g * g;
        sommes[4][voie] += d * d;
        milieu[i] = (float) m;
        cote[i] = (float) s;
    }
}

void premierEtageSimple(const float* const quartsM[4], const float* const* quartsS, const double* fenetre, int N,
                        const std::uint32_t* departs, double* xr, double* xi, bool& milieuNul, bool& coteNul)
{
    // r runs inside a quarter, so each 4-point transform takes samples r, r + N/4, r + N/2 and r +
    // 3N/4. N must be a multiple of 16.
    const int quart = N / 4;
    bool mNul = true, sNul = true;
    for (int t = 0; t < N / 16; ++t)
        for (int l = 0; l < 4; ++l)
        {
            const int r = (int) departs[t] + l;
            double ar[4], ai[4];
            for (int q = 0; q < 4; ++q)
            {
                const double w = fenetre[q * quart + r];
                ar[q] = w * (double) quartsM[q][r];
                ai[q] = quartsS != nullptr ? w * (double) quartsS[q][r] : 0.0;
                // The test is on the windowed value and is exact; one NaN is enough to clear the
                // flag.
                mNul &= ar[q] == 0.0;
                sNul &= ai[q] == 0.0;
            }
            // Quarters 0 and 2 hold the even values of the 4-point transform.
            const double Ar = ar[0] + ar[2], Ai = ai[0] + ai[2], Br = ar[0] - ar[2], Bi = ai[0] - ai[2];
            const double Cr = ar[1] + ar[3], Ci = ai[1] + ai[3], Dr = ar[1] - ar[3], Di = ai[1] - ai[3];
            // Neighbouring inputs land in different quarters of the output, four slots each. With
            // N = 64 and t = 1, lane l fills slots 4 to 7 of the quarter that PLACE_VOIE gives it.
            const int place = 4 * t + PLACE_VOIE[l] * quart;
            double* yr = xr + place;
            double* yi = xi + place;
            yr[0] = Ar + Cr;
            yi[0] = Ai + Ci;
            // Adding Di and subtracting Dr multiplies D by −i, which sets the direction of the
            // transform; etageRadix4Simple must use the same sign.
            yr[1] = Br + Di;
            yi[1] = Bi - Dr;
            yr[2] = Ar - Cr;
            yi[2] = Ai - Ci;
            yr[3] = Br - Di;
            yi[3] = Bi + Dr;
        }
    milieuNul = mNul;
    coteNul = sNul;
}

void etageRadix4Simple(double* xr, double* xi, int N, int h, const double* facteurs)
{
    // Six tables of h values lie end to end, real then imaginary part for W^j, W^2j and W^3j.
    const double *w1r = facteurs, *w1i = facteurs + h, *w2r = facteurs + 2 * h, *w2i = facteurs + 3 * h;
    const double *w3r = facteurs + 4 * h, *w3i = facteurs + 5 * h;
    // Each pass merges four runs of h into one of 4h: N = 64 with h = 4 gives four groups of 16.
    for (int debut = 0; debut < N; debut += 4 * h)
    {
        double *r0 = xr + debut, *r1 = r0 + h, *r2 = r1 + h, *r3 = r2 + h;
        double *i0 = xi + debut, *i1 = i0 + h, *i2 = i1 + h, *i3 = i2 + h;
        for (int j = 0; j < h; ++j)
        {
            // The quarter at h holds the values of index 2 mod 4: it turns by W^2j.
            const double t1r = r1[j] * w2r[j] - i1[j] * w2i[j], t1i = r1[j] * w2i[j] + i1[j] * w2r[j];
            const double t2r = r2[j] * w1r[j] - i2[j] * w1i[j], t2i = r2[j] * w1i[j] + i2[j] * w1r[j];
            const double t3r = r3[j] * w3r[j] - i3[j] * w3i[j], t3i = r3[j] * w3i[j] + i3[j] * w3r[j];
            const double Ar = r0[j] + t1r, Ai = i0[j] + t1i, Br = r0[j] - t1r, Bi = i0[j] - t1i;
            const double Cr = t2r + t3r, Ci = t2i + t3i, Dr = t2r - t3r, Di = t2i - t3i;
            r0[j] = Ar + Cr;
            i0[j] = Ai + Ci;
            r1[j] = Br + Di;
            i1[j] = Bi - Dr;
            r2[j] = Ar - Cr;
            i2[j] = Ai - Ci;
            r3[j] = Br - Di;
            i3[j] = Bi + Dr;
        }
    }
}

void puissancesSimple(const double* zr, const double* zi, int N, int debut, int fin, bool deux, bool milieuNul,
                      bool coteNul, double lissage, double* milieu, double* milieuLisse, double* cote,
                      double* coteLisse)
{
    const double a = lissage;
    for (int k = debut; k < fin; ++k)
    {
        if (! deux)
        {
            const double P = zr[k] * zr[k] + zi[k] * zi[k];
            milieu[k] += P;
            // A leaky sum, not an average: a constant P settles at P / (1 − a), so a reader has to
            // divide by the matching weight.
            milieuLisse[k] = a * milieuLisse[k] + P;
            continue;
        }
        // Bin 0 is its own mirror; N − 0 would read past the end.
        const int miroir = k == 0 ? 0 : N - k;
        // With mid as real and side as imaginary input, mid is (Z[k] + conj Z[N−k]) / 2 and side
        // is the other half. At k = 0 this reduces to zr² for mid and zi² for side.
        const double sr = zr[k] + zr[miroir], di = zi[k] - zi[miroir];
        const double si = zi[k] + zi[miroir], dr = zr[k] - zr[miroir];
        // A silent channel is forced to zero, otherwise rounding residue from the other one would
        // appear as its spectrum.
        const double Pm = milieuNul ? 0.0 : 0.25 * (sr * sr + di * di);
        const double Ps = coteNul ? 0.0 : 0.25 * (si * si + dr * dr);
        milieu[k] += Pm;
        milieuLisse[k] = a * milieuLisse[k] + Pm;
        cote[k] += Ps;
        coteLisse[k] = a * coteLisse[k] + Ps;
    }
}

namespace
{
// max(|p1|, |v(¼)|, |v(½)|, |v(¾)|), v(t) = ½·(2·p1 + c1·t + c2·t² + c3·t³).
double candidat(double p0, double p1, double p2, double p3)
{
    // The curve runs from p1 at t = 0 to p2 at t = 1; p2 is left to the next call, where it is p1.
    // For 0, 1, 1, 0 the midpoint gives 1.125, above both samples.
    const double c1 = p2 - p0;
    const double c2 = 2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3;
    const double c3 = -p0 + 3.0 * p1 - 3.0 * p2 + p3;
    double m = std::fabs(p1);
    for (double t : { 0.25, 0.5, 0.75 })
        m = std::max(m, std::fabs(0.5 * (2.0 * p1 + c1 * t + c2 * (t * t) + c3 * (t * t * t))));
    return m;
}

} // namespace

float maxAbsoluSimple(const float* x, int n)
{
    float m = 0;
    // A NaN sample is skipped, because std::max keeps m when the comparison fails.
    for (int i = 0; i < n; ++i)
        m = std::max(m, std::fabs(x[i]));
    return m;
}

double creteSimple(const float* x, int n)
{
    double m = 0;
    // Fewer than four samples give 0. To cover a join, a block has to begin with the last three
    // samples of the previous one.
    for (int i = 3; i < n; ++i)
        m = std::max(m, candidat(x[i - 3], x[i - 2], x[i - 1], x[i]));
    return m;
}

} // namespace tirvane::vectoriel::detail

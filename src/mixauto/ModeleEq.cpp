/*
 * Computes the power gain of a track's EQ by multiplying the responses of its filters point by
 * point. The terms that depend on frequency alone are computed once per point and kept in parallel
 * arrays, so an EQ only brings its cutoff and three amplitude factors. The mean over each zone
 * uses a shared grid laid out zone after zone, and a single frequency goes through the same filter
 * code.
 */
#include "mixauto/ModeleEq.h"

#include <cmath>

namespace tirvane::mixauto
{

namespace
{

constexpr int POINTS_PAR_ZONE = 48;
constexpr double Q_BOUE = 1.2;
constexpr double Q_PRESENCE = 1.0;
constexpr double Q_AIR = 0.70710678;

// 8th-order low cut: r/(1 + r) with r = (f/coupe)^8.
void coupeBas(const double* __restrict f, double coupe, double* __restrict h, int n)
{
    // At the cutoff r is 1 and the power is halved (-3 dB); an octave below, r is 1/256 and the
    // gain about -24 dB.
    for (int j = 0; j < n; ++j)
    {
        const double x = f[j] / coupe;
        const double x2 = x * x, x4 = x2 * x2;
        const double r = x4 * x4;
        h[j] *= r / (1.0 + r);
    }
}

// ((1 - w²)² + (w·A/Q)²) / ((1 - w²)² + (w/(A·Q))²)
void cloche(const double* __restrict u, const double* __restrict c, double a, double* __restrict h, int n)
{
    // At the centre u is 0 and the ratio becomes a to the fourth: for +6 dB, a² is about 2 and the
    // power gain about 4.
    const double a2 = a * a;
    for (int j = 0; j < n; ++j)
        h[j] *= (u[j] + c[j] * a2) / (u[j] + c[j] / a2);
}

// A²·((1 - A·w²)² + A·(w/Q)²) / ((A - w²)² + A·(w/Q)²)
void plateau(const double* __restrict w2, const double* __restrict c, double a, double* __restrict h, int n)
{
    for (int j = 0; j < n; ++j)
    {
        // Well below 10 kHz the gain tends to 1, well above to a to the fourth. At 10 kHz itself
        // haut equals bas, which leaves a², half the gain in dB.
        const double s2 = a * c[j];
        const double haut = (1.0 - a * w2[j]) * (1.0 - a * w2[j]) + s2;
        const double bas = (a - w2[j]) * (a - w2[j]) + s2;
        h[j] *= a * a * haut / bas;
    }
}

// The same 48 log-spaced frequencies per zone for every EQ of every call.
const PointsEq& grille()
{
    // Built on the first call, then only read. The half step keeps points off the zone edges, and
    // zone k starts at k * POINTS_PAR_ZONE, which reponseZones relies on.
    static const PointsEq g = [] {
        PointsEq p;
        for (int k = 0; k < NB_BANDES; ++k)
            for (int j = 0; j < POINTS_PAR_ZONE; ++j)
                p.ajouter(BANDES[k].min * std::pow(BANDES[k].max / BANDES[k].min, (j + 0.5) / POINTS_PAR_ZONE));
        return p;
    }();
    return g;
}

} // namespace

void PointsEq::ajouter(double frequence)
{
    // At 600 Hz the 300 Hz bell has w = 2, so u = 9 and c = (2/1.2)² = 2.78. Each array gets one
    // entry per call, so one index means the same frequency in all of them.
    const auto termes = [frequence](double f0, double q, std::vector<double>& u, std::vector<double>& c) {
        const double w = frequence / f0;
        u.push_back((1.0 - w * w) * (1.0 - w * w));
        c.push_back((w / q) * (w / q));
    };
    f.push_back(frequence);
    termes(300.0, Q_BOUE, uBoue, cBoue);
    termes(3500.0, Q_PRESENCE, uPresence, cPresence);
    const double w = frequence / 10000.0;
    w2Air.push_back(w * w);
    cAir.push_back((w / Q_AIR) * (w / Q_AIR));
}

// Dividing by 40 makes the fourth power of the factor equal the power gain. A gain of 0 gives
// exactly 1, which appliquer tests for.
ModeleEq::ModeleEq(const EqPiste& eq)
    : coupe(eq.coupeBas),
      aBoue(std::pow(10.0, eq.boue / 40.0)),
      aPresence(std::pow(10.0, eq.presence / 40.0)),
      aAir(std::pow(10.0, eq.air / 40.0))
{
}

double ModeleEq::puissance(double f) const
{
    PointsEq point;
    point.ajouter(f);
    double h = 1.0;
    appliquer(point, 0, 1, &h);
    return h;
}

// The caller sets h to 1 beforehand, or to a response to be extended. A cutoff under 20.5 Hz
// counts as off, so the 0 that means no low cut is never divided by.
void ModeleEq::appliquer(const PointsEq& p, int debut, int n, double* h) const
{
    // A filter at 0 dB multiplies by exactly 1: leaving it out changes nothing.
    if (coupe >= 20.5)
        coupeBas(p.f.data() + debut, coupe, h, n);
    if (aBoue != 1.0)
        cloche(p.uBoue.data() + debut, p.cBoue.data() + debut, aBoue, h, n);
    if (aPresence != 1.0)
        cloche(p.uPresence.data() + debut, p.cPresence.data() + debut, aPresence, h, n);
    if (aAir != 1.0)
        plateau(p.w2Air.data() + debut, p.cAir.data() + debut, aAir, h, n);
}

std::array<double, NB_BANDES> reponseZones(const EqPiste& eq)
{
    const ModeleEq modele(eq);
    const PointsEq& points = grille();
    std::array<double, NB_BANDES> r {};
    for (int k = 0; k < NB_BANDES; ++k)
    {
        double h[POINTS_PAR_ZONE];
        for (double& v : h)
            v = 1.0;
        modele.appliquer(points, k * POINTS_PAR_ZONE, POINTS_PAR_ZONE, h);
        double somme = 0.0;
        for (double v : h)
            somme += v;
        const double moyenne = somme / POINTS_PAR_ZONE;
        // The mean is taken on powers, so half the points at 1 and half at 0 give -3 dB. The floor
        // matches 1e-30 and keeps the logarithm away from zero.
        r[k] = moyenne < 1e-30 ? -300.0 : 10.0 * std::log10(moyenne);
    }
    return r;
}

} // namespace tirvane::mixauto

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

double cloche(double w, double a, double q)
{
    const double u = (1.0 - w * w) * (1.0 - w * w);
    const double haut = w * a / q;
    const double bas = w / (a * q);
    return (u + haut * haut) / (u + bas * bas);
}

double plateau(double w, double a, double q)
{
    const double s = std::sqrt(a) * w / q;
    const double haut = (1.0 - a * w * w) * (1.0 - a * w * w) + s * s;
    const double bas = (a - w * w) * (a - w * w) + s * s;
    return a * a * haut / bas;
}

// The same 48 log-spaced frequencies per zone for every EQ of every call.
struct Grille
{
    double f[NB_BANDES][POINTS_PAR_ZONE];

    Grille()
    {
        for (int k = 0; k < NB_BANDES; ++k)
            for (int j = 0; j < POINTS_PAR_ZONE; ++j)
                f[k][j] = BANDES[k].min
                          * std::pow(BANDES[k].max / BANDES[k].min, (j + 0.5) / POINTS_PAR_ZONE);
    }
};

const Grille& grille()
{
    static const Grille g;
    return g;
}

} // namespace

ModeleEq::ModeleEq(const EqPiste& eq)
    : coupe(eq.coupeBas),
      aBoue(std::pow(10.0, eq.boue / 40.0)),
      aPresence(std::pow(10.0, eq.presence / 40.0)),
      aAir(std::pow(10.0, eq.air / 40.0))
{
}

double ModeleEq::puissance(double f) const
{
    double h = 1.0;
    if (coupe >= 20.5)
    {
        const double x = f / coupe;
        const double x2 = x * x, x4 = x2 * x2;
        const double r = x4 * x4;
        h *= r / (1.0 + r);
    }
    h *= cloche(f / 300.0, aBoue, Q_BOUE);
    h *= cloche(f / 3500.0, aPresence, Q_PRESENCE);
    h *= plateau(f / 10000.0, aAir, Q_AIR);
    return h;
}

std::array<double, NB_BANDES> reponseZones(const EqPiste& eq)
{
    const ModeleEq modele(eq);
    const Grille& g = grille();
    std::array<double, NB_BANDES> r {};
    for (int k = 0; k < NB_BANDES; ++k)
    {
        double somme = 0.0;
        for (int j = 0; j < POINTS_PAR_ZONE; ++j)
            somme += modele.puissance(g.f[k][j]);
        const double moyenne = somme / POINTS_PAR_ZONE;
        r[k] = moyenne < 1e-30 ? -300.0 : 10.0 * std::log10(moyenne);
    }
    return r;
}

} // namespace tirvane::mixauto

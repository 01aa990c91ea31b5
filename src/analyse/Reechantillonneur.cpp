#include "analyse/Reechantillonneur.h"

#include "analyse/Vectoriel.h"

#include <algorithm>
#include <cmath>

namespace tirvane
{
namespace
{
constexpr double BETA_KAISER = 7.85726;
constexpr double PI = 3.14159265358979323846;
} // namespace

double besselI0(double x)
{
    double somme = 1.0, terme = 1.0;
    for (int i = 2; i <= 158; i += 2)
    {
        const double r = x / i;
        terme *= r * r;
        somme += terme;
        if (terme < 1e-14 * somme)
            break;
    }
    return somme;
}

bool Reechantillonneur::preparer(int haut, int bas)
{
    if (haut < 1 || bas < 1 || haut > FACTEUR_MAX || bas > FACTEUR_MAX)
        return false;

    facteurHaut = haut;
    facteurBas = bas;
    coefsParPhase = 64;
    const int L = haut, T = coefsParPhase, demi = T / 2;
    const double fc = 0.5 * std::min(1.0, (double) L / bas);
    const double i0Beta = besselI0(BETA_KAISER);

    std::vector<double> h((size_t) L * T);
    for (int i = 0; i < L * T; ++i)
    {
        const double m = i - (double) demi * L;
        const double x = m / L;
        const double s = std::fabs(x) < 1e-12 ? 2.0 * fc : std::sin(2.0 * PI * fc * x) / (PI * x);
        const double r = m / ((double) demi * L);
        const double w = std::fabs(r) <= 1.0 ? besselI0(BETA_KAISER * std::sqrt(1.0 - r * r)) / i0Beta : 0.0;
        h[(size_t) i] = s * w;
    }

    coefficients.assign((size_t) L * T, 0.0f);
    coefficientsDoubles.assign((size_t) L * T, 0.0);
    for (int p = 0; p < L; ++p)
    {
        double g = 0;
        for (int k = 0; k < T; ++k)
            g += h[(size_t) (p + L * k)];
        for (int k = 0; k < T; ++k)
        {
            const float c = (float) (h[(size_t) (p + L * (T - 1 - k))] / g);
            coefficients[(size_t) (p * T + k)] = c;
            coefficientsDoubles[(size_t) (p * T + k)] = c;
        }
    }
    historique.assign((size_t) 2 * T, 0.0f);
    indexHistorique = 0;
    nbEntrees = 0;
    nbSorties = 0;
    return true;
}

void Reechantillonneur::remettreAZero()
{
    std::fill(historique.begin(), historique.end(), 0.0f);
    indexHistorique = 0;
    nbEntrees = 0;
    nbSorties = 0;
}

std::int64_t Reechantillonneur::sortiesMax(int n) const
{
    return (std::int64_t) n * facteurHaut / facteurBas + 2;
}

void Reechantillonneur::traiter(const float* source, int n, std::vector<float>& destination)
{
    const int T = coefsParPhase;
    if (n <= 0 || historique.size() < (size_t) 2 * T || coefficientsDoubles.empty())
        return;

    const int L = facteurHaut;
    const std::int64_t M = facteurBas;
    // Output d stands for input instant d·M/L: keep its whole part and its
    // phase as running values instead of dividing for every output.
    const std::int64_t produit = nbSorties * M;
    std::int64_t instant = produit / L;
    int phase = (int) (produit % L);
    const std::int64_t pasEntier = M / L;
    const int pasReste = (int) (M % L);
    const int demi = T / 2;

    float* hist = historique.data();
    const double* table = coefficientsDoubles.data();
    std::int64_t j = nbEntrees;
    std::int64_t sorties = nbSorties;

    for (int i = 0; i < n; ++i, ++j)
    {
        const float x = source[i];
        hist[indexHistorique] = x;
        hist[indexHistorique + T] = x;
        indexHistorique = indexHistorique + 1 == T ? 0 : indexHistorique + 1;

        while (instant + demi <= j)
        {
            const double y = vectoriel::produitScalaire(hist + indexHistorique, table + (size_t) phase * T, T);
            destination.push_back((float) y);
            ++sorties;
            instant += pasEntier;
            phase += pasReste;
            if (phase >= L)
            {
                phase -= L;
                ++instant;
            }
        }
    }
    nbEntrees = j;
    nbSorties = sorties;
}

void Reechantillonneur::traiterPaire(Reechantillonneur& g, Reechantillonneur& d, const float* sourceG,
                                     const float* sourceD, int n, std::vector<float>& destinationG,
                                     std::vector<float>& destinationD)
{
    const bool enPas = g.facteurHaut == d.facteurHaut && g.facteurBas == d.facteurBas
                       && g.coefsParPhase == d.coefsParPhase && g.nbEntrees == d.nbEntrees
                       && g.nbSorties == d.nbSorties && g.indexHistorique == d.indexHistorique
                       && g.historique.size() == d.historique.size();
    const int T = g.coefsParPhase;
    if (! enPas || n <= 0 || g.historique.size() < (size_t) 2 * T || g.coefficientsDoubles.empty())
    {
        g.traiter(sourceG, n, destinationG);
        d.traiter(sourceD, n, destinationD);
        return;
    }

    const int L = g.facteurHaut;
    const std::int64_t M = g.facteurBas;
    const std::int64_t produit = g.nbSorties * M;
    std::int64_t instant = produit / L;
    int phase = (int) (produit % L);
    const std::int64_t pasEntier = M / L;
    const int pasReste = (int) (M % L);
    const int demi = T / 2;

    float* histG = g.historique.data();
    float* histD = d.historique.data();
    const double* table = g.coefficientsDoubles.data();
    int index = g.indexHistorique;
    std::int64_t j = g.nbEntrees;
    std::int64_t sorties = g.nbSorties;

    for (int i = 0; i < n; ++i, ++j)
    {
        histG[index] = histG[index + T] = sourceG[i];
        histD[index] = histD[index + T] = sourceD[i];
        index = index + 1 == T ? 0 : index + 1;

        while (instant + demi <= j)
        {
            double yg, yd;
            vectoriel::produitScalaireDouble(histG + index, histD + index, table + (size_t) phase * T, T, yg, yd);
            destinationG.push_back((float) yg);
            destinationD.push_back((float) yd);
            ++sorties;
            instant += pasEntier;
            phase += pasReste;
            if (phase >= L)
            {
                phase -= L;
                ++instant;
            }
        }
    }
    g.indexHistorique = d.indexHistorique = index;
    g.nbEntrees = d.nbEntrees = j;
    g.nbSorties = d.nbSorties = sorties;
}

} // namespace tirvane

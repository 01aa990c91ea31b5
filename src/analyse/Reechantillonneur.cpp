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

    coefficientsDoubles.assign((size_t) L * T, 0.0);
    for (int p = 0; p < L; ++p)
    {
        double g = 0;
        for (int k = 0; k < T; ++k)
            g += h[(size_t) (p + L * k)];
        for (int k = 0; k < T; ++k)
            coefficientsDoubles[(size_t) (p * T + k)] = (float) (h[(size_t) (p + L * (T - 1 - k))] / g);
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

namespace
{
// The walk shared by one channel and a pair: for every input, `ecrire`
// stores it at the history position given; for every output it completes,
// `emettre` gets the start of the window (oldest sample) and the phase.
// Output d stands for input instant d·M/L: its whole part and its phase are
// kept as running values instead of dividing for every output.
template <typename Ecrire, typename Emettre>
void parcourir(Reechantillonneur& r, int n, Ecrire ecrire, Emettre emettre)
{
    const int T = r.coefsParPhase;
    const int L = r.facteurHaut;
    const std::int64_t M = r.facteurBas;
    const std::int64_t produit = r.nbSorties * M;
    std::int64_t instant = produit / L;
    int phase = (int) (produit % L);
    const std::int64_t pasEntier = M / L;
    const int pasReste = (int) (M % L);
    const int demi = T / 2;
    int index = r.indexHistorique;
    std::int64_t j = r.nbEntrees;
    std::int64_t sorties = r.nbSorties;

    for (int i = 0; i < n; ++i, ++j)
    {
        ecrire(i, index);
        index = index + 1 == T ? 0 : index + 1;
        while (instant + demi <= j)
        {
            emettre(index, phase);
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
    r.indexHistorique = index;
    r.nbEntrees = j;
    r.nbSorties = sorties;
}

bool pretATraiter(const Reechantillonneur& r)
{
    return r.historique.size() >= (size_t) 2 * r.coefsParPhase
           && r.coefficientsDoubles.size() >= (size_t) r.facteurHaut * r.coefsParPhase;
}
} // namespace

void Reechantillonneur::traiter(const float* source, int n, std::vector<float>& destination)
{
    if (n <= 0 || ! pretATraiter(*this))
        return;
    const int T = coefsParPhase;
    float* hist = historique.data();
    const double* table = coefficientsDoubles.data();
    parcourir(
        *this, n, [&](int i, int index) { hist[index] = hist[index + T] = source[i]; },
        [&](int debut, int phase) {
            destination.push_back((float) vectoriel::produitScalaire(hist + debut, table + (size_t) phase * T, T));
        });
}

void Reechantillonneur::traiterPaire(Reechantillonneur& g, Reechantillonneur& d, const float* sourceG,
                                     const float* sourceD, int n, std::vector<float>& destinationG,
                                     std::vector<float>& destinationD)
{
    const bool enPas = g.facteurHaut == d.facteurHaut && g.facteurBas == d.facteurBas
                       && g.coefsParPhase == d.coefsParPhase && g.nbEntrees == d.nbEntrees
                       && g.nbSorties == d.nbSorties && g.indexHistorique == d.indexHistorique;
    if (! enPas || ! pretATraiter(g) || ! pretATraiter(d))
    {
        g.traiter(sourceG, n, destinationG);
        d.traiter(sourceD, n, destinationD);
        return;
    }
    if (n <= 0)
        return;
    const int T = g.coefsParPhase;
    float* histG = g.historique.data();
    float* histD = d.historique.data();
    const double* table = g.coefficientsDoubles.data();
    parcourir(
        g, n,
        [&](int i, int index) {
            histG[index] = histG[index + T] = sourceG[i];
            histD[index] = histD[index + T] = sourceD[i];
        },
        [&](int debut, int phase) {
            double yg, yd;
            vectoriel::produitScalaireDouble(histG + debut, histD + debut, table + (size_t) phase * T, T, yg, yd);
            destinationG.push_back((float) yg);
            destinationD.push_back((float) yd);
        });
    d.indexHistorique = g.indexHistorique;
    d.nbEntrees = g.nbEntrees;
    d.nbSorties = g.nbSorties;
}

} // namespace tirvane

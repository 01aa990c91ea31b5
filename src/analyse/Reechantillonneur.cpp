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
    historique.assign((size_t) (T - 1 + BLOC), 0.0f);
    nbEntrees = 0;
    nbSorties = 0;
    return true;
}

void Reechantillonneur::remettreAZero()
{
    std::fill(historique.begin(), historique.end(), 0.0f);
    nbEntrees = 0;
    nbSorties = 0;
}

std::int64_t Reechantillonneur::sortiesMax(int n) const
{
    return (std::int64_t) n * facteurHaut / facteurBas + 2;
}

namespace
{
// One channel of a walk: its inputs, its buffer and where its outputs go.
struct Canal
{
    const float* source;
    Reechantillonneur* r;
    float* sortie;
};

// The walk shared by one channel and a pair fed in step. Each part of at
// most BLOC inputs is laid after the history. Output d stands for input
// instant d·M/L and is complete once input ⌊d·M/L⌋ + T/2 has arrived; its
// window is the T inputs that end there, and its phase is d·M mod L. The
// outputs a part completes are computed phase by phase: the outputs of one
// phase are L apart and their windows M inputs apart, and the phase's
// coefficients stay at hand for all of them. Returns the outputs written.
std::int64_t parcourir(Canal g, const Canal* d, int n)
{
    Reechantillonneur& r = *g.r;
    const int T = r.coefsParPhase;
    const int L = r.facteurHaut;
    const int M = r.facteurBas;
    const double* table = r.coefficientsDoubles.data();
    float* histG = r.historique.data();
    float* histD = d != nullptr ? d->r->historique.data() : nullptr;
    const std::int64_t premiere = r.nbSorties;

    for (int fait = 0; fait < n;)
    {
        const int m = std::min(n - fait, Reechantillonneur::BLOC);
        std::copy(g.source + fait, g.source + fait + m, histG + T - 1);
        if (d != nullptr)
            std::copy(d->source + fait, d->source + fait + m, histD + T - 1);
        const std::int64_t base = r.nbEntrees;
        // The window of an output ending at input j starts at buffer place j − base.
        const std::int64_t dernierInstant = base + m - T / 2; // first instant this part cannot complete
        const std::int64_t debut = r.nbSorties;
        const std::int64_t fin = std::max(debut, dernierInstant <= 0 ? 0 : (dernierInstant * L + M - 1) / M);
        for (std::int64_t s = debut; s < fin && s < debut + L; ++s)
        {
            const std::int64_t produit = s * M;
            const int nb = (int) ((fin - s + L - 1) / L);
            const std::int64_t ou = s - premiere;
            vectoriel::reechantillonnerPhase(histG, histD, table + (std::size_t) (produit % L) * T,
                                             (int) (produit / L + T / 2 - base), M, nb, g.sortie + ou,
                                             d != nullptr ? d->sortie + ou : nullptr, L);
        }
        // The last T − 1 inputs become the history of the next part.
        std::copy(histG + m, histG + m + T - 1, histG);
        if (d != nullptr)
            std::copy(histD + m, histD + m + T - 1, histD);
        r.nbEntrees += m;
        r.nbSorties = fin;
        fait += m;
    }
    if (d != nullptr)
    {
        d->r->nbEntrees = r.nbEntrees;
        d->r->nbSorties = r.nbSorties;
    }
    return r.nbSorties - premiere;
}

bool pretATraiter(const Reechantillonneur& r)
{
    return r.coefsParPhase == 64 && r.historique.size() >= (size_t) (r.coefsParPhase - 1 + Reechantillonneur::BLOC)
           && r.coefficientsDoubles.size() >= (size_t) r.facteurHaut * r.coefsParPhase;
}

// Room at the end of a destination for the outputs of n inputs; trimmed to
// what was written once they are in.
float* agrandir(std::vector<float>& destination, const Reechantillonneur& r, int n)
{
    const std::size_t avant = destination.size();
    destination.resize(avant + (std::size_t) r.sortiesMax(n));
    return destination.data() + avant;
}

void ajuster(std::vector<float>& destination, const Reechantillonneur& r, int n, std::int64_t ecrites)
{
    destination.resize(destination.size() - (std::size_t) (r.sortiesMax(n) - ecrites));
}
} // namespace

void Reechantillonneur::traiter(const float* source, int n, std::vector<float>& destination)
{
    if (n <= 0 || ! pretATraiter(*this))
        return;
    float* sortie = agrandir(destination, *this, n);
    ajuster(destination, *this, n, parcourir({ source, this, sortie }, nullptr, n));
}

void Reechantillonneur::traiterPaire(Reechantillonneur& g, Reechantillonneur& d, const float* sourceG,
                                     const float* sourceD, int n, std::vector<float>& destinationG,
                                     std::vector<float>& destinationD)
{
    const bool enPas = g.facteurHaut == d.facteurHaut && g.facteurBas == d.facteurBas
                       && g.coefsParPhase == d.coefsParPhase && g.nbEntrees == d.nbEntrees
                       && g.nbSorties == d.nbSorties; // the same factors make the same table
    if (! enPas || ! pretATraiter(g) || ! pretATraiter(d))
    {
        g.traiter(sourceG, n, destinationG);
        d.traiter(sourceD, n, destinationD);
        return;
    }
    if (n <= 0)
        return;
    float* sortieG = agrandir(destinationG, g, n);
    float* sortieD = agrandir(destinationD, d, n);
    const Canal droit { sourceD, &d, sortieD };
    const std::int64_t ecrites = parcourir({ sourceG, &g, sortieG }, &droit, n);
    ajuster(destinationG, g, n, ecrites);
    ajuster(destinationD, d, n, ecrites);
}

} // namespace tirvane

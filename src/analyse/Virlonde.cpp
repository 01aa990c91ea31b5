/*
 * Sets up and clears the loudness, peak and spectrum engine, and converts its sample counts to
 * seconds. preparer chooses an internal rate, derives from it the filters, window lengths and
 * buffers, then ends with remettreAZero. That reset clears all running state but keeps the rate,
 * lengths and coefficients, so it can be repeated without a new preparation. Counts are in samples
 * at the internal rate, not the input rate.
 */
#include "analyse/Virlonde.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tirvane
{
namespace
{
// Below this analysis rate the 1.68 kHz shelf of the weighting has no room
// under the Nyquist frequency and the filter would not be stable.
constexpr double FREQUENCE_INTERNE_MIN = 3400.0;

// Room in the block lists: about an hour of blocks and of windows.
constexpr std::size_t RESERVE_BLOCS = 40000;
constexpr std::size_t RESERVE_FENETRES = 4000;

// Shorter stretches of squares would cost more in their own sums than they save.
constexpr std::int64_t TRONCON_MIN = 64;

bool entier(double f)
{
    return std::fabs(f - (double) std::llround(f)) <= 1e-6;
}
} // namespace

double Virlonde::secondesAnalysees() const
{
    return pret && frequenceInterne > 0 ? (double) nbEchantillons / frequenceInterne : 0.0;
}

double Virlonde::finDernierCourtTerme() const
{
    // An engine whose last preparation was refused still holds older rates and lists, so pret is
    // tested first.
    if (! pret || courtsTermes.empty() || frequenceInterne <= 0)
        return MOINS_INFINI;
    // Windows close at a fixed rhythm from the reset: the first after one
    // window's length, then one every hop.
    const auto fin = longueurFenetre + (std::int64_t) (courtsTermes.size() - 1) * pasFenetre;
    // At 48 kHz a window is 144000 samples and the hop 48960: after three windows the last one
    // ends at 241920, or 5.04 s.
    return (double) fin / frequenceInterne;
}

bool Virlonde::preparer(double frequence, int nbCanaux)
{
    // Written so that NaN is refused with every other rate outside the bounds.
    const double fsEntree = frequence;
    // Cleared first so that every refusal below leaves the engine unprepared. The other fields
    // change only once all checks have passed.
    pret = false;
    if (! (fsEntree >= FREQUENCE_MIN && fsEntree <= FREQUENCE_MAX))
        return false;

    // The target is the nearest of 12, 24, 48, 96 and 192 kHz, measured in octaves.
    const int k = std::clamp((int) std::lround(std::log2(fsEntree / 48000.0)), -2, 2);
    const double cible = 48000.0 * std::ldexp(1.0, k);
    double fs = fsEntree;
    bool reech = false;
    int haut = 1, bas = 1;
    if (std::fabs(fsEntree - cible) > 0.5 && entier(fsEntree))
    {
        // The ratio is reduced to its smallest terms: 44100 to 48000 has a common divisor of 300,
        // hence 160 up and 147 down. If either term exceeds FACTEUR_MAX, or the rate is not whole,
        // the input is analysed at its own rate.
        const long long c = std::llround(cible), e = std::llround(fsEntree);
        const long long g = std::gcd(c, e);
        if (c / g <= Reechantillonneur::FACTEUR_MAX && e / g <= Reechantillonneur::FACTEUR_MAX)
        {
            haut = (int) (c / g);
            bas = (int) (e / g);
            reech = true;
            fs = cible;
        }
    }
    // Tests the internal rate: an input of 1000.5 Hz can't be resampled and is refused here.
    if (fs < FREQUENCE_INTERNE_MIN)
        return false;

    frequenceEntree = fsEntree;
    canaux = nbCanaux < 2 ? 1 : 2;
    reechantillonner = reech;
    frequenceInterne = fs;
    if (reech)
    {
        reechG.preparer(haut, bas);
        reechD.preparer(haut, bas);
        const std::size_t place = (std::size_t) reechG.sortiesMax(TRONCON_ENTREE);
        sortieG.reserve(place);
        sortieD.reserve(place);
    }

    preparerPonderation();
    longueurBloc = (std::int64_t) std::floor(0.4 * fs + 0.5);
    pasBloc = (std::int64_t) std::floor(0.25 * (double) longueurBloc + 0.5);
    longueurFenetre = (std::int64_t) std::floor(3.0 * fs + 0.5);
    pasFenetre = (std::int64_t) std::floor(0.34 * (double) longueurFenetre + 0.5);
    for (auto& anneau : anneauxK)
        anneau.assign((std::size_t) longueurFenetre, 0.0f);
    // At 48 kHz the four lengths are 19200, 4800, 144000 and 48960, whose common divisor is 960: a
    // block adds 20 stretches and a window 150.
    longueurTroncon = std::gcd(std::gcd(longueurBloc, pasBloc), std::gcd(longueurFenetre, pasFenetre));
    if (longueurTroncon < TRONCON_MIN)
        longueurTroncon = 0;
    for (auto& sommes : carresTroncons)
        sommes.assign(longueurTroncon > 0 ? (std::size_t) (longueurFenetre / longueurTroncon) : 0, 0.0);

    preparerSpectre();
    // Weight kept per transform hop, for a decay by a factor e in 3 s. With a hop of 2048 at 48
    // kHz it is about 0.986, and the peak ring below gets 71 slots.
    lissage = std::exp(-(double) pasFFT / fs / 3.0);
    cretesRecentes.assign((std::size_t) std::max(1.0, std::ceil(3.0 * fs / pasFFT)), 0.0);

    if (blocs.capacity() < RESERVE_BLOCS)
        blocs.reserve(RESERVE_BLOCS);
    if (courtsTermes.capacity() < RESERVE_FENETRES)
        courtsTermes.reserve(RESERVE_FENETRES);
    porteBlocs.reserver(RESERVE_BLOCS);
    porteCourtsTermes.reserver(RESERVE_FENETRES);

    pret = true;
    // Has to follow the sizing above, since it fills the buffers and sizes the spectra from
    // tailleFFT.
    remettreAZero();
    return true;
}

void Virlonde::preparerPonderation()
{
    const double fs = frequenceInterne;
    Biquad etage1, etage2;
    if (std::fabs(fs - 48000.0) < 0.5)
    {
        etage1 = { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
        etage2 = { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
    }
    else
    {
        // The tangent stays positive and finite only while its argument is under π/2, that is for
        // fs above about 3364 Hz, which the minimum internal rate guarantees.
        double K = std::tan(5284.078578647628 / fs);
        double Q = 0.7071752369554196;
        const double Vh = 1.5848647011308556, Vb = 1.2587209302325617;
        double a0 = 1.0 + K / Q + K * K;
        etage1.b0 = (Vh + Vb * K / Q + K * K) / a0;
        etage1.b1 = 2.0 * (K * K - Vh) / a0;
        etage1.b2 = (Vh - Vb * K / Q + K * K) / a0;
        etage1.a1 = 2.0 * (K * K - 1.0) / a0;
        etage1.a2 = (1.0 - K / Q + K * K) / a0;

        K = std::tan(119.8061151453059 / fs);
        Q = 0.5003270373238773;
        a0 = 1.0 + K / Q + K * K;
        etage2 = { 1.0, -2.0, 1.0, 2.0 * (K * K - 1.0) / a0, (1.0 - K / Q + K * K) / a0 };
    }
    // Left and right share coefficients, but each copy keeps its own history, zero at this point.
    filtresK[0] = filtresK[1] = etage1;
    filtresK[2] = filtresK[3] = etage2;
}

void Virlonde::remettreAZero()
{
    if (reechantillonner)
    {
        reechG.remettreAZero();
        reechD.remettreAZero();
    }
    // Only the histories are cleared; the coefficients remain valid until the next preparer.
    for (auto& f : filtresK)
        f.x1 = f.x2 = f.y1 = f.y2 = 0;
    for (auto& anneau : anneauxK)
        std::fill(anneau.begin(), anneau.end(), 0.0f);
    for (auto& sommes : carresTroncons)
        std::fill(sommes.begin(), sommes.end(), 0.0);
    indexK = 0;
    // The lists and nbEchantillons must restart together, because finDernierCourtTerme derives a
    // time from the number of windows since the reset.
    blocs.clear();
    courtsTermes.clear();
    porteBlocs.vider();
    porteCourtsTermes.vider();
    for (auto& h : historiqueCrete)
        std::fill(h, h + 4, 0.0f);
    creteVraie = 0;
    std::fill(cretesRecentes.begin(), cretesRecentes.end(), 0.0);
    indexCretes = 0;
    creteCourante = 0;
    for (int i = 0; i < 5; ++i)
    {
        sommes[i] = sommesLissees[i] = 0;
        std::fill(sommesPas[i], sommesPas[i] + 4, 0.0);
    }
    std::fill(anneauMilieu.begin(), anneauMilieu.end(), 0.0f);
    std::fill(anneauCote.begin(), anneauCote.end(), 0.0f);
    indexFFT = 0;
    const std::size_t demi = (std::size_t) tailleFFT / 2;
    for (auto* v : { &spectreMilieu, &spectreCote, &spectreMilieuLisse, &spectreCoteLisse })
        v->assign(demi, 0.0);
    nbSpectres = 0;
    nbPasLisses = 0;
    nbEchantillons = 0;
}

} // namespace tirvane

#include "analyse/Virlonde.h"

#include "analyse/Vectoriel.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tirvane
{
namespace
{
// The resampled samples are produced and analysed this many inputs at a
// time, so the output vectors never outgrow what preparer reserved.
constexpr int TRONCON_ENTREE = 2048;

// Below this analysis rate the 1.68 kHz shelf of the weighting has no room
// under the Nyquist frequency and the filter would not be stable.
constexpr double FREQUENCE_INTERNE_MIN = 3400.0;

// Room in the block lists: about an hour of blocks and of windows.
constexpr std::size_t RESERVE_BLOCS = 40000;
constexpr std::size_t RESERVE_FENETRES = 4000;

bool entier(double f)
{
    return std::fabs(f - (double) std::llround(f)) <= 1e-6;
}
} // namespace

std::int64_t Virlonde::Rythme::suivant(std::int64_t c) const
{
    if (c < premier)
        return premier;
    return premier + ((c - premier) / pas + 1) * pas;
}

double Virlonde::secondesAnalysees() const
{
    return pret && frequenceInterne > 0 ? (double) nbEchantillons / frequenceInterne : 0.0;
}

bool Virlonde::preparer(double frequence, int nbCanaux)
{
    const double fsEntree = frequence > 0 ? frequence : 48000.0;
    pret = false;
    if (! (fsEntree >= FREQUENCE_MIN && fsEntree <= FREQUENCE_MAX))
        return false;

    const int k = std::clamp((int) std::lround(std::log2(fsEntree / 48000.0)), -2, 2);
    const double cible = 48000.0 * std::ldexp(1.0, k);
    double fs = fsEntree;
    bool reech = false;
    int haut = 1, bas = 1;
    if (std::fabs(fsEntree - cible) > 0.5 && entier(fsEntree))
    {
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

    preparerSpectre();
    lissage = std::exp(-(double) pasFFT / fs / 3.0);
    cretesRecentes.assign((std::size_t) std::max(1.0, std::ceil(3.0 * fs / pasFFT)), 0.0);

    if (blocs.capacity() < RESERVE_BLOCS)
        blocs.reserve(RESERVE_BLOCS);
    if (courtsTermes.capacity() < RESERVE_FENETRES)
        courtsTermes.reserve(RESERVE_FENETRES);
    porteBlocs.reserver(RESERVE_BLOCS);
    porteCourtsTermes.reserver(RESERVE_FENETRES);

    pret = true;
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
    for (auto& f : filtresK)
        f.x1 = f.x2 = f.y1 = f.y2 = 0;
    for (auto& anneau : anneauxK)
        std::fill(anneau.begin(), anneau.end(), 0.0f);
    indexK = 0;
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
        sommes[i] = sommesLissees[i] = sommesPas[i] = 0;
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

void Virlonde::ajouter(const float* gauche, const float* droite, int n)
{
    if (! pret || gauche == nullptr || n <= 0)
        return;
    if (! reechantillonner)
    {
        ajouterInterne(gauche, droite, n);
        return;
    }
    const bool deux = canaux == 2 && droite != nullptr;
    for (int debut = 0; debut < n; debut += TRONCON_ENTREE)
    {
        const int m = std::min(TRONCON_ENTREE, n - debut);
        sortieG.clear();
        sortieD.clear();
        if (canaux == 2) // without right samples the right resampler takes the left ones, to stay in step
            Reechantillonneur::traiterPaire(reechG, reechD, gauche + debut, (deux ? droite : gauche) + debut, m, sortieG,
                                            sortieD);
        else
            reechG.traiter(gauche + debut, m, sortieG);
        ajouterInterne(sortieG.data(), deux ? sortieD.data() : nullptr, (int) sortieG.size());
    }
}

void Virlonde::ajouterInterne(const float* gauche, const float* droite, int n)
{
    if (! pret || gauche == nullptr || n <= 0)
        return;
    // With one channel, or no right samples, the right channel is the left.
    const float* d = (canaux == 2 && droite != nullptr) ? droite : gauche;
    const Rythme bloc { longueurBloc, pasBloc };
    const Rythme fenetreCT { longueurFenetre, pasFenetre };
    const Rythme saut { tailleFFT, pasFFT };

    // Everything between two events is done stage by stage over the whole
    // run; the events then fire in the order a sample-by-sample pass has.
    int i = 0;
    while (i < n)
    {
        const std::int64_t c = nbEchantillons;
        const std::int64_t evenement = std::min({ bloc.suivant(c), fenetreCT.suivant(c), saut.suivant(c) });
        const int m = (int) std::min<std::int64_t>(n - i, evenement - c);
        traiterTroncon(gauche + i, d + i, m);
        i += m;
        const std::int64_t apres = nbEchantillons;
        if (bloc.tombe(apres))
            fermerBloc();
        if (fenetreCT.tombe(apres))
            fermerFenetre();
        if (saut.tombe(apres))
            pasSpectral();
    }
}

void Virlonde::traiterTroncon(const float* gauche, const float* droite, int n)
{
    // Stereo sums and the mid/side rings of the spectrum.
    double* sPiece = sommes;
    double* sPas = sommesPas;
    const std::int64_t N = tailleFFT;
    float* milieu = anneauMilieu.data();
    float* cote = anneauCote.data();
    std::int64_t idx = indexFFT;
    for (int i = 0; i < n; ++i)
    {
        const double l = gauche[i], r = droite[i];
        const double m = (l + r) / 2.0, s = (l - r) / 2.0;
        const double v[5] = { m * m, s * s, l * r, l * l, r * r };
        for (int k = 0; k < 5; ++k)
        {
            sPiece[k] += v[k];
            sPas[k] += v[k];
        }
        milieu[idx] = (float) m;
        cote[idx] = (float) s;
        idx = idx + 1 == N ? 0 : idx + 1;
    }
    indexFFT = idx;

    ponderer(gauche, droite, n);
    detecterCretes(gauche, droite, n);
    nbEchantillons += n;
}

namespace
{
// Direct form I in double; the output is rounded to float by the caller.
inline double biquad(Virlonde::Biquad& f, double x)
{
    const double y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
    f.x2 = f.x1;
    f.x1 = x;
    f.y2 = f.y1;
    f.y1 = y;
    return y;
}
} // namespace

void Virlonde::ponderer(const float* gauche, const float* droite, int n)
{
    // Both channels in one pass: their filter chains interleave in the pipeline.
    Biquad g1 = filtresK[0], d1 = filtresK[1], g2 = filtresK[2], d2 = filtresK[3];
    float* anneauG = anneauxK[0].data();
    float* anneauD = anneauxK[1].data();
    const bool deux = canaux == 2;
    std::int64_t idx = indexK;
    for (int i = 0; i < n; ++i)
    {
        anneauG[idx] = (float) biquad(g2, (float) biquad(g1, gauche[i]));
        if (deux)
            anneauD[idx] = (float) biquad(d2, (float) biquad(d1, droite[i]));
        idx = idx + 1 == longueurFenetre ? 0 : idx + 1;
    }
    filtresK[0] = g1;
    filtresK[1] = d1;
    filtresK[2] = g2;
    filtresK[3] = d2;
    indexK = idx;
}

void Virlonde::detecterCretes(const float* gauche, const float* droite, int n)
{
    // Candidate of sample i: the Catmull-Rom cubic through the raw samples
    // i−3..i, between i−2 and i−1 (a fourfold oversampling without a filter).
    // The first three samples after a reset are never the end of a window.
    const float* entrees[2] = { gauche, droite };
    const int tete = std::min(n, 3);
    const int premier = (int) std::max<std::int64_t>(0, 3 - nbEchantillons);
    double maximum = 0;
    for (int ch = 0; ch < canaux; ++ch)
    {
        float* h = historiqueCrete[ch];
        const float* x = entrees[ch];
        // The windows that still reach into the history.
        float raccord[7] = { h[0], h[1], h[2], h[3] };
        for (int i = 0; i < tete; ++i)
            raccord[4 + i] = x[i];
        if (premier < tete)
            maximum = std::max(maximum, vectoriel::creteCatmullRom(raccord + premier + 1, tete + 3 - premier));
        maximum = std::max(maximum, vectoriel::creteCatmullRom(x, n));
        const float* fin = n >= 4 ? x + n - 4 : raccord + n;
        std::copy(fin, fin + 4, h);
    }
    creteVraie = std::max(creteVraie, maximum);
    creteCourante = std::max(creteCourante, maximum);
}

double Virlonde::sommeAnneauK(std::int64_t longueur) const
{
    // The last `longueur` weighted samples end just before indexK.
    double total = 0;
    for (int ch = 0; ch < canaux; ++ch)
    {
        const float* anneau = anneauxK[ch].data();
        const std::int64_t debut = indexK - longueur;
        double s;
        if (debut >= 0)
            s = vectoriel::sommeCarres(anneau + debut, longueur);
        else
            s = vectoriel::sommeCarres(anneau + longueurFenetre + debut, -debut)
                + vectoriel::sommeCarres(anneau, indexK);
        total += s / (double) longueur;
    }
    return total;
}

void Virlonde::fermerBloc()
{
    const double carre = sommeAnneauK(longueurBloc);
    blocs.push_back(carre);
    porteBlocs.ajouter(carre);
}

void Virlonde::fermerFenetre()
{
    const double carre = sommeAnneauK(longueurFenetre);
    courtsTermes.push_back(carre);
    porteCourtsTermes.ajouter(carre);
}

} // namespace tirvane

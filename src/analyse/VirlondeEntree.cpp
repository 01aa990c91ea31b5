#include "analyse/Vectoriel.h"
#include "analyse/Virlonde.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Intake: resampling, then everything a sample feeds, run by run between
// the events (block, window, transform hop) that close on its count.

namespace tirvane
{

std::int64_t Virlonde::Rythme::suivant(std::int64_t c) const
{
    if (c < premier)
        return premier;
    return premier + ((c - premier) / pas + 1) * pas;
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
    // Without stretches, a rhythm that never falls.
    const Rythme troncon = longueurTroncon > 0 ? Rythme { longueurTroncon, longueurTroncon } : Rythme { INT64_MAX, 1 };

    // Everything between two events is done stage by stage over the whole
    // run; the events then fire in the order a sample-by-sample pass has.
    int i = 0;
    while (i < n)
    {
        const std::int64_t c = nbEchantillons;
        const std::int64_t evenement
            = std::min({ bloc.suivant(c), fenetreCT.suivant(c), saut.suivant(c), troncon.suivant(c) });
        const int m = (int) std::min<std::int64_t>(n - i, evenement - c);
        traiterTroncon(gauche + i, d + i, m);
        i += m;
        const std::int64_t apres = nbEchantillons;
        if (troncon.tombe(apres))
            fermerTroncon();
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
    // Stereo sums and the mid/side rings of the spectrum, in runs that end
    // where the rings turn round.
    const std::int64_t N = tailleFFT;
    for (int fait = 0; fait < n;)
    {
        const int m = (int) std::min<std::int64_t>(n - fait, N - indexFFT);
        vectoriel::sommesStereo(gauche + fait, droite + fait, m, (int) ((nbEchantillons + fait) & 3),
                                anneauMilieu.data() + indexFFT, anneauCote.data() + indexFFT, sommesPas);
        fait += m;
        indexFFT = indexFFT + m == N ? 0 : indexFFT + m;
    }

    ponderer(gauche, droite, n);
    detecterCretes(gauche, droite, n);
    nbEchantillons += n;
}

namespace
{
#ifdef __SSE2__
// Direct form I in double on left and right side by side: each lane does
// exactly the operations of the plain biquad below, in the same order.
struct BiquadPaire
{
    __m128d b0, b1, b2, a1, a2, x1, x2, y1, y2;

    BiquadPaire(const Virlonde::Biquad& g, const Virlonde::Biquad& d)
        : b0(_mm_set_pd(d.b0, g.b0)), b1(_mm_set_pd(d.b1, g.b1)), b2(_mm_set_pd(d.b2, g.b2)),
          a1(_mm_set_pd(d.a1, g.a1)), a2(_mm_set_pd(d.a2, g.a2)), x1(_mm_set_pd(d.x1, g.x1)),
          x2(_mm_set_pd(d.x2, g.x2)), y1(_mm_set_pd(d.y1, g.y1)), y2(_mm_set_pd(d.y2, g.y2))
    {
    }

    __m128d filtrer(__m128d x)
    {
        __m128d y = _mm_add_pd(_mm_mul_pd(b0, x), _mm_mul_pd(b1, x1));
        y = _mm_add_pd(y, _mm_mul_pd(b2, x2));
        y = _mm_sub_pd(y, _mm_mul_pd(a1, y1));
        y = _mm_sub_pd(y, _mm_mul_pd(a2, y2));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void rendre(Virlonde::Biquad& g, Virlonde::Biquad& d) const
    {
        double v[2];
        for (auto [etat, gauche, droite] : { std::tuple { x1, &g.x1, &d.x1 }, std::tuple { x2, &g.x2, &d.x2 },
                                             std::tuple { y1, &g.y1, &d.y1 }, std::tuple { y2, &g.y2, &d.y2 } })
        {
            _mm_storeu_pd(v, etat);
            *gauche = v[0];
            *droite = v[1];
        }
    }
};

// Rounded to float and back, as the stages hand their output on.
inline __m128d enFloat(__m128d y)
{
    return _mm_cvtps_pd(_mm_cvtpd_ps(y));
}
#endif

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
    float* anneauG = anneauxK[0].data();
    float* anneauD = anneauxK[1].data();
    const bool deux = canaux == 2;
    std::int64_t idx = indexK;
#ifdef __SSE2__
    // Both channels in one register. With one channel the right lane filters
    // the left samples too and its result is dropped.
    BiquadPaire etage1(filtresK[0], filtresK[1]), etage2(filtresK[2], filtresK[3]);
    for (int fait = 0; fait < n;)
    {
        const int m = (int) std::min<std::int64_t>(n - fait, longueurFenetre - idx);
        const float* xg = gauche + fait;
        const float* xd = droite + fait;
        float* g = anneauG + idx;
        float* d = anneauD + idx;
        for (int i = 0; i < m; ++i)
        {
            const __m128d x = _mm_set_pd((double) xd[i], (double) xg[i]);
            const __m128 y = _mm_cvtpd_ps(etage2.filtrer(enFloat(etage1.filtrer(x))));
            g[i] = _mm_cvtss_f32(y);
            if (deux)
                d[i] = _mm_cvtss_f32(_mm_shuffle_ps(y, y, 1));
        }
        fait += m;
        idx = idx + m == longueurFenetre ? 0 : idx + m;
    }
    etage1.rendre(filtresK[0], filtresK[1]);
    etage2.rendre(filtresK[2], filtresK[3]);
#else
    Biquad g1 = filtresK[0], d1 = filtresK[1], g2 = filtresK[2], d2 = filtresK[3];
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
#endif
    indexK = idx;
}

void Virlonde::detecterCretes(const float* gauche, const float* droite, int n)
{
    // Candidate of sample i: the Catmull-Rom cubic through the raw samples
    // i−3..i, between i−2 and i−1 (a fourfold oversampling without a filter).
    // The first three samples after a reset are never the end of a window.
    // Starting from the hop's peak so far lets most stretches be skipped.
    const float* entrees[2] = { gauche, droite };
    const int tete = std::min(n, 3);
    const int premier = (int) std::max<std::int64_t>(0, 3 - nbEchantillons);
    double maximum = creteCourante;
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
        maximum = vectoriel::creteAuDessus(x, n, maximum);
        const float* fin = n >= 4 ? x + n - 4 : raccord + n;
        std::copy(fin, fin + 4, h);
    }
    // The hop's peak never exceeds the piece's.
    creteVraie = std::max(creteVraie, maximum);
    creteCourante = maximum;
}

void Virlonde::fermerTroncon()
{
    // The stretch just closed ends at indexK; stretches never cross the
    // end of the ring, whose length they divide.
    const std::int64_t fin = indexK == 0 ? longueurFenetre : indexK;
    const std::size_t place = (std::size_t) ((fin / longueurTroncon) - 1);
    for (int ch = 0; ch < canaux; ++ch)
        carresTroncons[ch][place]
            = vectoriel::sommeCarres(anneauxK[ch].data() + fin - longueurTroncon, longueurTroncon);
}

double Virlonde::sommeAnneauK(std::int64_t longueur) const
{
    // The last `longueur` weighted samples end just before indexK.
    double total = 0;
    for (int ch = 0; ch < canaux; ++ch)
    {
        double s = 0;
        if (longueurTroncon > 0)
        {
            // Their stretches, oldest first, in the ring of stretch sums.
            const std::vector<double>& sommes = carresTroncons[ch];
            const std::int64_t nb = (std::int64_t) sommes.size();
            const std::int64_t dernier = (indexK == 0 ? longueurFenetre : indexK) / longueurTroncon; // one past
            for (std::int64_t k = dernier - longueur / longueurTroncon; k < dernier; ++k)
                s += sommes[(std::size_t) ((k + nb) % nb)];
        }
        else
        {
            const float* anneau = anneauxK[ch].data();
            const std::int64_t debut = indexK - longueur;
            if (debut >= 0)
                s = vectoriel::sommeCarres(anneau + debut, longueur);
            else
                s = vectoriel::sommeCarres(anneau + longueurFenetre + debut, -debut)
                    + vectoriel::sommeCarres(anneau, indexK);
        }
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

#include "analyse/Transformee.h"

#include "analyse/Vectoriel.h"

#include <algorithm>
#include <cmath>

namespace tirvane
{
namespace
{
constexpr double PI = 3.14159265358979323846;

std::uint32_t inverserBits(std::uint32_t i, int bits)
{
    std::uint32_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((i >> b) & 1u) << (bits - 1 - b);
    return r;
}

// The twiddles of one radix-4 stage of quarter size h, as etageRadix4 reads them.
void ajouterFacteurs(std::vector<double>& facteurs, int h)
{
    const std::size_t debut = facteurs.size();
    facteurs.resize(debut + 6 * (std::size_t) h);
    double* f = facteurs.data() + debut;
    for (int m = 1; m <= 3; ++m)
        for (int j = 0; j < h; ++j)
        {
            // e^(−2πi·m·j/4h), the angle reduced in integers first.
            const double angle = -PI * (double) (m * j) / (2.0 * h);
            f[(2 * m - 2) * h + j] = std::cos(angle);
            f[(2 * m - 1) * h + j] = std::sin(angle);
        }
}

constexpr double UNITE[6] = { 1, 0, 1, 0, 1, 0 }; // the first stage's twiddles: all 1
} // namespace

bool Transformee::preparer(int taille)
{
    if (taille < 16 || taille > 65536 || (taille & (taille - 1)) != 0)
        return false;
    N = taille;
    int bits = 0;
    while ((1 << bits) < N)
        ++bits;

    fenetreHann.resize((std::size_t) N);
    fenetreDouble.resize((std::size_t) N);
    for (int i = 0; i < N; ++i)
    {
        fenetreHann[(std::size_t) i] = (float) (0.5 - 0.5 * std::cos(2.0 * PI * i / (N - 1)));
        fenetreDouble[(std::size_t) i] = fenetreHann[(std::size_t) i];
    }
    inversion.resize((std::size_t) N);
    for (int i = 0; i < N; ++i)
        inversion[(std::size_t) i] = inverserBits((std::uint32_t) i, bits);
    // Value r + q·N/4 sits at bit-reversed place 4·rev(r) + rev(q), over
    // bits − 2 and 2 bits: the four values of one 4-point transform are
    // neighbours there. The first stage takes r four at a time in the order
    // that writes those places forward.
    departs.resize((std::size_t) N / 16);
    for (int t = 0; t < N / 16; ++t)
        departs[(std::size_t) t] = 4 * inverserBits((std::uint32_t) t, bits - 4);

    facteurs.clear();
    int h = 4;
    for (; 4 * h <= N; h *= 4)
        ajouterFacteurs(facteurs, h);
    cosinus.clear();
    sinus.clear();
    if (h < N) // the blocks are N/2 long: one radix-2 stage joins them
        for (int j = 0; j < N / 2; ++j)
        {
            cosinus.push_back(std::cos(-2.0 * PI * j / N));
            sinus.push_back(std::sin(-2.0 * PI * j / N));
        }

    reelle.assign((std::size_t) N, 0.0);
    imaginaire.assign((std::size_t) N, 0.0);
    lineaireM.assign((std::size_t) N, 0.0f);
    lineaireS.assign((std::size_t) N, 0.0f);
    return true;
}

void Transformee::etages(double* re, double* im) const
{
    // The stages whose blocks fit in the first-level cache run block by
    // block, so that those values are fetched once for all of them.
    constexpr int BLOC_CACHE = 1024;
    const int bloc = std::min(N, BLOC_CACHE);
    const double* f = facteurs.data();
    int h = 4;
    for (int debut = 0; debut < N; debut += bloc)
    {
        f = facteurs.data();
        for (h = 4; 4 * h <= bloc; h *= 4)
        {
            vectoriel::etageRadix4(re + debut, im + debut, bloc, h, f);
            f += 6 * h;
        }
    }
    for (; 4 * h <= N; h *= 4)
    {
        vectoriel::etageRadix4(re, im, N, h, f);
        f += 6 * h;
    }
    if (h < N)
        vectoriel::papillons(re, im, re + N / 2, im + N / 2, cosinus.data(), sinus.data(), N / 2);
}

void Transformee::transformer(double* re, double* im) const
{
    if (N == 0)
        return;
    for (int i = 0; i < N; ++i)
    {
        const int j = (int) inversion[(std::size_t) i];
        if (i < j)
        {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    vectoriel::etageRadix4(re, im, N, 1, UNITE);
    etages(re, im);
}

void Transformee::accumuler(const float* milieu, const float* cote, int debut, double lissage, double* milieuSomme,
                            double* milieuLisse, double* coteSomme, double* coteLisse)
{
    if (N == 0)
        return;
    const int quart = N / 4;
    debut = ((debut % N) + N) % N;
    if (debut % quart != 0)
    {
        // Each quarter must be one run of the ring: put the ring in order first.
        for (int k = 0; k < N; ++k)
        {
            lineaireM[(std::size_t) k] = milieu[(debut + k) % N];
            if (cote != nullptr)
                lineaireS[(std::size_t) k] = cote[(debut + k) % N];
        }
        milieu = lineaireM.data();
        cote = cote != nullptr ? lineaireS.data() : nullptr;
        debut = 0;
    }
    const float* quartsM[4];
    const float* quartsS[4];
    for (int q = 0; q < 4; ++q)
    {
        const int p = (debut + q * quart) % N;
        quartsM[q] = milieu + p;
        quartsS[q] = cote != nullptr ? cote + p : nullptr;
    }
    bool milieuNul = false, coteNul = false;
    vectoriel::premierEtage(quartsM, cote != nullptr ? quartsS : nullptr, fenetreDouble.data(), N, departs.data(),
                            reelle.data(), imaginaire.data(), milieuNul, coteNul);
    etages(reelle.data(), imaginaire.data());
    vectoriel::puissances(reelle.data(), imaginaire.data(), N, cote != nullptr, milieuNul, coteNul, lissage,
                          milieuSomme, milieuLisse, coteSomme, coteLisse);
}

} // namespace tirvane

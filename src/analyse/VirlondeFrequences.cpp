#include "analyse/Virlonde.h"

#include "analyse/Vectoriel.h"

#include <algorithm>
#include <cmath>

namespace tirvane
{
namespace
{
constexpr double PI = 3.14159265358979323846;

double dB(double rapport)
{
    return 10.0 * std::log10(std::max(1e-20, rapport));
}
} // namespace

void Virlonde::preparerSpectre()
{
    const int s = std::clamp((int) std::lround(std::log2(frequenceInterne / 48000.0)), -2, 3);
    tailleFFT = (int) std::ldexp(4096.0, s);
    pasFFT = tailleFFT / 2;
    const int N = tailleFFT;

    fenetre.resize((size_t) N);
    for (int i = 0; i < N; ++i)
        fenetre[(size_t) i] = (float) (0.5 - 0.5 * std::cos(2.0 * PI * i / (N - 1)));
    anneauMilieu.assign((size_t) N, 0.0f);
    anneauCote.assign((size_t) N, 0.0f);
    reelle.assign((size_t) N, 0.0);
    imaginaire.assign((size_t) N, 0.0);
    cosinus.assign((size_t) N, 0.0);
    sinus.assign((size_t) N, 0.0);
    for (int h = 1; h < N; h *= 2)
        for (int j = 0; j < h; ++j)
        {
            cosinus[(size_t) (h - 1 + j)] = std::cos(-PI * j / h);
            sinus[(size_t) (h - 1 + j)] = std::sin(-PI * j / h);
        }
    // The counter walk of the bit reversal, recorded once.
    inversionBits.assign((size_t) N, 0);
    for (int i = 0, j = 0; i < N - 1; ++i)
    {
        inversionBits[(size_t) i] = (std::uint32_t) j;
        int b = N / 2;
        while (j >= b)
        {
            j -= b;
            b /= 2;
        }
        j += b;
    }
    inversionBits[(size_t) N - 1] = (std::uint32_t) N - 1;
}

void Virlonde::fft(std::vector<double>& re, std::vector<double>& im) const
{
    const int N = tailleFFT;
    if ((int) re.size() < N || (int) im.size() < N || (int) cosinus.size() < N)
        return;
    double* xr = re.data();
    double* xi = im.data();

    for (int i = 0; i < N; ++i)
    {
        const int j = (int) inversionBits[(size_t) i];
        if (i < j)
        {
            std::swap(xr[i], xr[j]);
            std::swap(xi[i], xi[j]);
        }
    }
    etagesFFT(xr, xi);
}

void Virlonde::etagesFFT(double* xr, double* xi) const
{
    const int N = tailleFFT;
    // First stage: the twiddle is exactly 1, so t is b itself.
    for (int i = 0; i < N; i += 2)
    {
        const double tr = xr[i + 1], ti = xi[i + 1];
        xr[i + 1] = xr[i] - tr;
        xi[i + 1] = xi[i] - ti;
        xr[i] = xr[i] + tr;
        xi[i] = xi[i] + ti;
    }
    for (int h = 2; h < N; h *= 2)
    {
        const double* wr = cosinus.data() + h - 1;
        const double* wi = sinus.data() + h - 1;
        for (int debut = 0; debut < N; debut += 2 * h)
            vectoriel::papillons(xr + debut, xi + debut, xr + debut + h, xi + debut + h, wr, wi, h);
    }
}

void Virlonde::pasSpectral()
{
    const int N = tailleFFT;
    const int demi = N / 2;
    const std::int64_t plusAncien = indexFFT;
    const bool deux = canaux == 2;
    // Oldest sample first, windowed, written straight to its bit-reversed
    // place: the transform's permutation costs nothing more. Mid and side
    // are both real, so one complex transform carries the two; splitting
    // them again is exact only up to rounding, so a mid or a side made only
    // of zeros (left = −right, left = right) is kept at exactly zero rather
    // than read as rounding noise, whose zone shares would look like music.
    const std::uint32_t* inverse = inversionBits.data();
    bool milieuNul = true, coteNul = true;
    for (int k = 0, p = (int) plusAncien; k < N; ++k, p = p + 1 == N ? 0 : p + 1)
    {
        const double w = fenetre[(size_t) k];
        const std::size_t q = inverse[k];
        reelle[q] = w * (double) anneauMilieu[(size_t) p];
        imaginaire[q] = deux ? w * (double) anneauCote[(size_t) p] : 0.0;
        milieuNul &= reelle[q] == 0.0;
        coteNul &= imaginaire[q] == 0.0;
    }
    etagesFFT(reelle.data(), imaginaire.data());

    const double a = lissage;
    const double* zr = reelle.data();
    const double* zi = imaginaire.data();
    if (! deux)
    {
        for (int k = 0; k < demi; ++k)
        {
            const double P = zr[k] * zr[k] + zi[k] * zi[k];
            spectreMilieu[(size_t) k] += P;
            spectreMilieuLisse[(size_t) k] = a * spectreMilieuLisse[(size_t) k] + P;
        }
    }
    else
    {
        for (int k = 0; k < demi; ++k)
        {
            const int miroir = k == 0 ? 0 : N - k;
            const double sr = zr[k] + zr[miroir], di = zi[k] - zi[miroir];
            const double si = zi[k] + zi[miroir], dr = zr[k] - zr[miroir];
            const double Pm = milieuNul ? 0.0 : 0.25 * (sr * sr + di * di);
            const double Ps = coteNul ? 0.0 : 0.25 * (si * si + dr * dr);
            spectreMilieu[(size_t) k] += Pm;
            spectreMilieuLisse[(size_t) k] = a * spectreMilieuLisse[(size_t) k] + Pm;
            spectreCote[(size_t) k] += Ps;
            spectreCoteLisse[(size_t) k] = a * spectreCoteLisse[(size_t) k] + Ps;
        }
    }
    ++nbSpectres;
    ++nbPasLisses;
    for (int i = 0; i < 5; ++i)
    {
        sommesLissees[i] = a * sommesLissees[i] + sommesPas[i];
        sommesPas[i] = 0;
    }

    cretesRecentes[(size_t) indexCretes] = creteCourante;
    indexCretes = (indexCretes + 1) % (std::int64_t) cretesRecentes.size();
    creteCourante = 0;
}

void Virlonde::remplirSpectre(Mesures& m, const std::vector<double>& milieu, const std::vector<double>& cote,
                              double diviseur) const
{
    const int N = tailleFFT;
    const int J = N / 2 - 1;
    const double fs = frequenceInterne;
    if ((int) milieu.size() < N / 2 || (int) cote.size() < N / 2 || ! (diviseur > 0))
        return;
    const bool deux = canaux == 2;
    auto bin = [&](double f) { return (int) std::floor(f * N / fs + 0.5); };
    // Σ of a spectrum over the bins of [lo, hi]; a boundary bin counts on both sides.
    auto somme = [&](const std::vector<double>& spectre, double lo, double hi) {
        double s = 0;
        for (int k = std::max(1, bin(lo)); k <= std::min(J, bin(hi)); ++k)
            s += spectre[(size_t) k] / diviseur;
        return s;
    };

    double E[NB_BANDES];
    double U = 0;
    for (int z = 0; z < NB_BANDES; ++z)
    {
        E[z] = somme(milieu, BANDES[z].min, BANDES[z].max);
        U += E[z];
    }
    for (int z = 0; z < NB_BANDES; ++z)
        m.bandes[z] = std::max(-40.0, dB(E[z] / U));
    m.bandesValides = U > 0;

    if (deux)
    {
        m.basseLaterale = dB(somme(cote, 20, 150) / std::max(1e-20, somme(milieu, 20, 150)));
        for (int z = 0; z < NB_BANDES; ++z)
        {
            const double S = somme(cote, BANDES[z].min, BANDES[z].max);
            m.bandesLaterales[z] = std::max(-60.0, dB(S / std::max(1e-30, E[z])));
        }
        m.lateralesValides = U > 0;
    }
    else
        m.basseLaterale = -40.0;

    double H = 0;
    for (int k = 0; k <= J; ++k)
        H += milieu[(size_t) k] / diviseur + (deux ? cote[(size_t) k] / diviseur : 0.0);
    auto part = [&](double lo, double hi) {
        const double e = somme(milieu, lo, hi) + (deux ? somme(cote, lo, hi) : 0.0);
        return H > 0 ? dB(e / H) : PAS_UN_NOMBRE;
    };
    m.basMedium = part(200, 500);
    m.hautMedium = part(2000, 5000);
    m.spectreValide = H > 0;
}

} // namespace tirvane

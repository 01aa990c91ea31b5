/*
 * Turns the mid and side rings into spectra, and the spectra into band figures. At each closed hop
 * pasSpectral adds to the plain and the smoothed spectra, folds the hop's stereo sums into the
 * totals and files its peak. remplirSpectre later reads one pair of spectra, plain or smoothed,
 * and reports ratios in dB. preparerSpectre has to run first, because it sizes the transform and
 * both rings.
 */
#include "analyse/Virlonde.h"

#include "analyse/Vectoriel.h"

#include <algorithm>
#include <cmath>

namespace tirvane
{
namespace
{
double dB(double rapport)
{
    // With the constant first, a NaN ratio (0/0 on silence) compares false and yields 1e-20, so
    // the result is −200 dB and not NaN.
    return 10.0 * std::log10(std::max(1e-20, rapport));
}

// Σ x[k], debut ≤ k ≤ fin.
double sommeBins(const double* x, int debut, int fin)
{
    return fin < debut ? 0.0 : vectoriel::somme(x + debut, fin - debut + 1);
}
} // namespace

void Virlonde::preparerSpectre()
{
    // The size follows the rate by powers of two, so a bin stays about as wide: 44100 Hz gives s =
    // 0 and 4096 points, 96000 Hz gives s = 1 and 8192. The clamp keeps it within 1024 to 32768.
    const int s = std::clamp((int) std::lround(std::log2(frequenceInterne / 48000.0)), -2, 3);
    tailleFFT = (int) std::ldexp(4096.0, s);
    pasFFT = tailleFFT / 2;
    transformee.preparer(tailleFFT);
    anneauMilieu.assign((size_t) tailleFFT, 0.0f);
    anneauCote.assign((size_t) tailleFFT, 0.0f);
}

void Virlonde::fft(std::vector<double>& re, std::vector<double>& im) const
{
    const int N = tailleFFT;
    if ((int) re.size() < N || (int) im.size() < N || transformee.taille() != N)
        return;
    transformee.transformer(re.data(), im.data());
}

void Virlonde::pasSpectral()
{
    // At every hop the count is a multiple of N/2, so the oldest sample sits
    // at 0 or N/2 of the rings.
    transformee.accumuler(anneauMilieu.data(), canaux == 2 ? anneauCote.data() : nullptr, (int) indexFFT, lissage,
                          spectreMilieu.data(), spectreMilieuLisse.data(), spectreCote.data(),
                          spectreCoteLisse.data());
    ++nbSpectres;
    ++nbPasLisses;
    for (int i = 0; i < 5; ++i)
    {
        const double* v = sommesPas[i];
        const double pas = (v[0] + v[2]) + (v[1] + v[3]);
        sommes[i] += pas;
        sommesLissees[i] = lissage * sommesLissees[i] + pas;
        std::fill(sommesPas[i], sommesPas[i] + 4, 0.0);
    }

    // The peak is filed before the reset, as detecterCretes starts the next hop from
    // creteCourante.
    cretesRecentes[(size_t) indexCretes] = creteCourante;
    indexCretes = (indexCretes + 1) % (std::int64_t) cretesRecentes.size();
    creteCourante = 0;
}

void Virlonde::sommesCourantes(double s[5]) const
{
    // Adds the hop still open to the closed ones without clearing its four partial sums, so
    // reading in mid-hop disturbs nothing.
    for (int i = 0; i < 5; ++i)
    {
        const double* v = sommesPas[i];
        s[i] = sommes[i] + ((v[0] + v[2]) + (v[1] + v[3]));
    }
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
    // Nearest bin: at 48000 Hz with 4096 points, 150 Hz falls on 12.8 and gives bin 13.
    auto bin = [&](double f) { return (int) std::floor(f * N / fs + 0.5); };
    // Σ of a spectrum over the bins of [lo, hi]; a boundary bin counts on both sides.
    auto somme = [&](const std::vector<double>& spectre, double lo, double hi) {
        return sommeBins(spectre.data(), std::max(1, bin(lo)), std::min(J, bin(hi))) / diviseur;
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

    // The total includes bin 0, which the band sums leave out.
    const double H = (sommeBins(milieu.data(), 0, J) + (deux ? sommeBins(cote.data(), 0, J) : 0.0)) / diviseur;
    auto part = [&](double lo, double hi) {
        const double e = somme(milieu, lo, hi) + (deux ? somme(cote, lo, hi) : 0.0);
        return H > 0 ? dB(e / H) : PAS_UN_NOMBRE;
    };
    m.basMedium = part(200, 500);
    m.hautMedium = part(2000, 5000);
    m.spectreValide = H > 0;
}

} // namespace tirvane

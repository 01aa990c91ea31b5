/*
 * Reads the accumulated state out as Mesures without changing it: morceau covers everything heard
 * since the start, direct only the recent past. Both take loudness from the closed blocks and
 * windows, and share remplirStereo and remplirSpectre, which they feed with plain or smoothed
 * sums. gating works on its own, on a list of mean squares.
 */
#include "analyse/Virlonde.h"

#include <algorithm>
#include <cmath>

namespace tirvane
{

// Two passes: the squares above −70 are averaged, then only those above that average plus
// `relatif` are kept. With −20, −20 and −50 and relatif −10, the first average is about −21.8, the
// threshold −31.8, and the result −20. The indices returned point into `carres`, in ascending
// order.
std::pair<double, std::vector<int>> Virlonde::gating(const std::vector<double>& carres, double relatif)
{
    std::vector<int> absolus;
    double somme = 0;
    for (std::size_t i = 0; i < carres.size(); ++i)
        if (sonie(carres[i]) > -70.0)
        {
            absolus.push_back((int) i);
            somme += carres[i];
        }
    if (absolus.empty())
        return { MOINS_INFINI, {} };

    const double gamma = sonie(somme / (double) absolus.size());
    std::vector<int> gardes;
    double sommeGardes = 0;
    for (int i : absolus)
        if (sonie(carres[(size_t) i]) > gamma + relatif)
        {
            gardes.push_back(i);
            sommeGardes += carres[(size_t) i];
        }
    if (gardes.empty())
        return { gamma, absolus };
    return { sonie(sommeGardes / (double) gardes.size()), gardes };
}

void Virlonde::remplirStereo(Mesures& m, const double* s, bool exigeMilieu) const
{
    const double rapport = s[1] / std::max(1e-20, s[0]);
    // A side below 1e-7 of the mid (−70 dB) counts as mono. With no mid at all the ratio is huge,
    // so exigeMilieu decides whether that passes as stereo.
    m.stereo = canaux == 2 && rapport >= 1e-7 && (! exigeMilieu || s[0] > 0);
    m.largeur = m.stereo ? 10.0 * std::log10(std::max(1e-20, rapport)) : MOINS_INFINI;
    m.correlation = canaux == 2 ? s[2] / std::sqrt(std::max(1e-20, s[3] * s[4])) : 1.0;
}

Mesures Virlonde::morceau() const
{
    Mesures m;
    if (! pret)
        return m;
    m.secondes = secondesAnalysees();
    double s[5];
    sommesCourantes(s);
    remplirStereo(m, s, false);
    // Both gates are kept up to date as blocks and windows close, so this
    // costs the same after hours as after seconds (see Portes.h).
    m.lufs = porteBlocs.sonieIntegree(-10.0);
    m.lra = porteCourtsTermes.etendue(-20.0);
    m.courtTerme = courtsTermes.empty() ? MOINS_INFINI : sonie(courtsTermes.back());
    m.momentane = blocs.empty() ? MOINS_INFINI : sonie(blocs.back());
    m.crete = 20.0 * std::log10(std::max(1e-20, creteVraie));
    m.facteurCrete = m.crete - m.lufs;
    if (nbSpectres > 0)
        remplirSpectre(m, spectreMilieu, spectreCote, (double) nbSpectres);
    m.valide = ! blocs.empty() && std::isfinite(m.lufs);
    return m;
}

Mesures Virlonde::direct() const
{
    Mesures m;
    if (! pret)
        return m;
    m.secondes = secondesAnalysees();
    m.courtTerme = courtsTermes.empty() ? MOINS_INFINI : sonie(courtsTermes.back());
    m.momentane = blocs.empty() ? MOINS_INFINI : sonie(blocs.back());
    // Until a first window closes, or while the short term is −∞, the momentary value stands in.
    m.lufs = std::isfinite(m.courtTerme) ? m.courtTerme : m.momentane;
    m.valide = ! blocs.empty() && std::isfinite(m.lufs);
    // The open hop's peak is not in the ring yet, so the search starts from it.
    double recente = creteCourante;
    for (double c : cretesRecentes)
        recente = std::max(recente, c);
    m.crete = 20.0 * std::log10(std::max(1e-20, recente));
    m.facteurCrete = m.crete - m.lufs;
    remplirStereo(m, sommesLissees, true);
    // The smoothed spectra need no count as divisor: the figures are ratios, in which a common
    // scale cancels.
    if (nbPasLisses > 0)
        remplirSpectre(m, spectreMilieuLisse, spectreCoteLisse, 1.0);
    return m;
}

} // namespace tirvane

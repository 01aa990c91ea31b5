/*
 * Picks the one gain, in half dB steps, that is added to the active tracks on top of their own,
 * and predicts the loudness and peak of the mix for it. Both predictions take a trial gain x and
 * pass it through the same per-track limits, so a bisection over x can find the largest gain that
 * stays under a bound. Data is shared through Travail, whose gain, lufsApres and rmsApres must be
 * filled first.
 */
#include "mixauto/Calcul.h"

#include <algorithm>
#include <cmath>

namespace tirvane::mixauto
{

namespace
{

// Largest x in -36..+30 for which the predicate holds; the predicates fall as x rises.
template <typename Predicat>
double dichotomie(Predicat tient)
{
    // Sixty halvings shrink the 66 dB span far below the half dB rounding done later. A predicate
    // that holds nowhere gives about -36, one that holds everywhere about +30.
    double bas = -36.0, haut = 30.0;
    for (int k = 0; k < 60; ++k)
    {
        const double milieu = (bas + haut) / 2.0;
        if (tient(milieu))
            bas = milieu;
        else
            haut = milieu;
    }
    return (bas + haut) / 2.0;
}

double sommeDesPistes(const Travail& t)
{
    double somme = 0.0;
    for (int i = 0; i < (int) t.pistes.size(); ++i)
        if (t.compte(i))
            somme += t.spectres[i].energie;
    return somme;
}

} // namespace

double gainEffectif(const Travail& t, int i, double x)
{
    const Piste& piste = t.pistes[i];
    double v = t.gain[i] + x;
    // No track's peak may go above the kick's target peak.
    if (std::isfinite(t.creteKick) && t.famille[i] != Famille::Kick && std::isfinite(piste.mesures.crete))
        v = std::min(v, t.creteKick - piste.mesures.crete);
    // The range comes last, so plageBas wins over the peak cap. With a kick target of -6 and a
    // track peaking at -2 the cap is -4: a gain of 3 plus x = 1 gives -4 instead of 4.
    return limiter(v, piste.plageBas, piste.plageHaut);
}

double volumePredit(const Travail& t, double x)
{
    // Powers are added, not dB. An inactive track adds its measured energy whatever x is, and that
    // energy is 0 for a track that does not count.
    double somme = 0.0;
    for (int i = 0; i < (int) t.pistes.size(); ++i)
    {
        if (t.active[i])
            somme += puissance(t.lufsApres[i] + gainEffectif(t, i, x));
        else
            somme += t.spectres[i].energie;
    }
    return enDb(somme) + t.calageVolume;
}

double cretePredite(const Travail& t, double x)
{
    if (t.pistes.empty())
        return NIVEAU_ABSENT;
    double plusHaute = NIVEAU_ABSENT, s = 0.0, w = 0.0;
    for (int i = 0; i < (int) t.pistes.size(); ++i)
    {
        const Mesures& m = t.pistes[i].mesures;
        if (t.famille[i] == Famille::BusSortie || ! m.valide || ! std::isfinite(m.crete))
            continue;
        // A track that is not active keeps its peak and level whatever x is.
        const double g = t.active[i] ? gainEffectif(t, i, x) : 0.0;
        const double crete = m.crete + g;
        const double niveau = t.active[i] ? g + t.rmsApres[i] : t.spectres[i].rms;
        if (! std::isfinite(crete) || ! std::isfinite(niveau) || niveau < -150.0)
            continue;
        const double poids = t.active[i] ? puissance(niveau) : t.spectres[i].poidsRms;
        plusHaute = std::max(plusHaute, crete);
        s += std::max(crete - niveau, 0.0) * poids;
        w += poids;
    }
    if (w <= 0.0)
        return NIVEAU_ABSENT;
    // Crest factor averaged by power, plus 2 dB. Two tracks at -20 with crests of 12 and 16 give
    // 14 + 2 = 16 over a summed level of -17, so about -1, above the highest single peak plus 1
    // (-3).
    const double facteurCrete = std::clamp(s / w + 2.0, 6.0, 24.0);
    return std::max(plusHaute + 1.0, enDb(w) + facteurCrete);
}

void choisirGainCommun(Travail& t, Proposition& p)
{
    const double somme = sommeDesPistes(t);
    t.volumeAvant = std::isfinite(t.mix.lufs) ? t.mix.lufs : enDb(somme);
    // Offset from the summed tracks to the measured mix: -14 against -12 gives -2. It must be set
    // before volumePredit is first called, which adds it to each prediction.
    t.calageVolume = t.volumeAvant - enDb(somme);

    // Without master plug-ins the output track keeps before and after at equal loudness.
    t.gainSortie = 0.0;
    if (t.pisteSortie >= 0 && ! std::isfinite(t.plafondMaster))
    {
        const Piste& sortie = t.pistes[t.pisteSortie];
        const double x = arrondiDemi(t.volumeAvant - volumePredit(t, 0.0));
        t.gainSortie = limiter(x, std::max(-12.0, sortie.plageBas), std::min(6.0, sortie.plageHaut));
    }

    const auto sousLePlafond = [&t](double x) { return t.plafondMaster > cretePredite(t, x); };
    const auto sousLeVolume = [&t](double x) { return t.volumeAvant > volumePredit(t, x) + t.gainSortie; };

    double creteDuKick = -1000.0;
    for (int i : t.parFamille[Famille::Kick])
        if (std::isfinite(t.pistes[i].mesures.crete))
            creteDuKick = std::max(creteDuKick, t.pistes[i].mesures.crete + t.gain[i]);

    double g;
    t.casKick = false;
    if (std::isfinite(t.creteKick) && creteDuKick > -500.0)
    {
        // The loudest kick, with its own gain, lands on the target: a peak of -9 and a target of
        // -6 give +3. The master ceiling still has priority and replaces this gain when the
        // predicted peak passes it.
        g = t.creteKick - creteDuKick;
        t.casKick = true;
        if (std::isfinite(t.plafondMaster) && cretePredite(t, g) > t.plafondMaster)
            g = dichotomie(sousLePlafond);
    }
    else if (! std::isfinite(t.plafondMaster))
        g = dichotomie(sousLeVolume);
    else
        g = dichotomie(sousLePlafond);

    t.decalage = arrondiDemi(g);
    // After rounding only a zero passes this test, so it turns the -0.0 that -0.1 rounds to into a
    // plain 0.0.
    if (std::fabs(t.decalage) < 0.5)
        t.decalage = 0.0;
    p.decalage = t.decalage;
    p.volumeAvant = t.volumeAvant;
    p.volumeApres = volumePredit(t, t.decalage) + t.gainSortie;
}

} // namespace tirvane::mixauto

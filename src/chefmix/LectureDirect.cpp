#include "chefmix/ChefMix.h"

#include <cmath>

// The rounds that judge their own change by the analyser's live record
// (colour, final volume, verification) read it only once all the audio
// behind its loudness was played after that change. The live loudness is
// that of a 3 s window refreshed every 1.02 s: read 3.4 s after a change,
// the latest window may still hold up to a second of the sound from before
// it, and a round would take that old sound for the effect of its move.

namespace
{
// The length of the window behind the live loudness.
constexpr double FENETRE_S = 3.0;
// The window's end and the change's moment come from the same count of
// samples; this only absorbs the rounding of their conversion to seconds.
constexpr double TOLERANCE_S = 1e-6;
// While audio plays a window closes every 1.02 s: two of them past the
// round's 3.4 s is more than a fresh one needs to come out.
constexpr double ATTENTE_FRAICHE_MAX_MS = 2040.0;
} // namespace

void ChefMix::noterChangement()
{
    fluxChangement = hote.positionFlux();
}

std::optional<tirvane::Mesures> ChefMix::releverDirect(double maintenant)
{
    const auto publiees = hote.copierMesures();
    const bool fraiche = publiees.finFenetreDirect - FENETRE_S >= fluxChangement - TOLERANCE_S;
    const auto& m = publiees.direct;
    // A reading without loudness heard nothing, fresh or not: no use waiting.
    const bool entendu = std::isfinite(m.lufs);
    if (! fraiche && entendu && maintenant - debutEtape < dureeTourDirect * 1000.0 + ATTENTE_FRAICHE_MAX_MS)
        return std::nullopt;
    debutEtape = maintenant;
    // Still holding sound from before the change once the wait is over: it
    // cannot judge the change, and counts as a round that heard nothing.
    return fraiche || ! entendu ? m : tirvane::Mesures {};
}

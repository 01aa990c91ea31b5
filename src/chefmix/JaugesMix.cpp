/*
 * Turns one set of measurements into green or red verdicts on the mix, with a label for each red
 * one. The zones come first, from zonesAffichees, which asks the host for the reference and the
 * vocal profile; jauger then works on its arguments alone. Its labels follow a fixed order: bands,
 * overall balance, mix controls, then levels and correlation. The flags in Jauges start out true,
 * so a check that is skipped counts as green.
 */
#include "chefmix/JaugesMix.h"
#include "chefmix/ChefMix.h"
#include "chefmix/Proposition.h"

#include "analyse/Jauges.h"

#include <cmath>

namespace chefmix
{

namespace
{
constexpr int ECART_VERT = 20;     // a gauge is green within this of its middle
constexpr int SCORE_VERT = 85;     // the overall balance is green from this score
constexpr double LUFS_MIN = -18.0, LUFS_MAX = -11.0;
constexpr double CRETE_MAX = -1.0; // dBTP
constexpr double FACTEUR_CRETE_MIN = 9.0;
constexpr double CORRELATION_MIN = 0.3, CORRELATION_MAX = 0.95;

// Both ends count as green: 80 and 120 pass, 79 and 121 do not.
bool vert(int position) { return std::abs(position - 100) <= ECART_VERT; }

// The three mix controls, in the order of tirvane::CONTROLES.
enum Controle
{
    BasseMono = 0,
    BasMedium = 1,
    Presence = 2,
};

bool controleVert(Controle c, const tirvane::Mesures& m)
{
    // The enum value indexes tirvane::CONTROLES directly, so reordering that table without the
    // enum would judge the wrong control.
    const auto& controle = tirvane::CONTROLES[c];
    return vert(tirvane::positionControle(controle, tirvane::valeurControle(controle, m)));
}
} // namespace

std::array<tirvane::Zone, tirvane::NB_BANDES> zonesAffichees(const HoteMix& hote)
{
    const ReferencePubliee reference = hote.copierReference();
    // A reference that is ready but has no valid bands is passed on as null, just like a missing
    // one.
    const bool avecReference = reference.prete && reference.mesures.bandesValides;
    const bool voix = hote.modeVoix();
    std::array<tirvane::Zone, tirvane::NB_BANDES> zones {};
    for (int i = 0; i < tirvane::NB_BANDES; ++i)
        zones[(std::size_t) i] = tirvane::cibleZone(i, voix, avecReference ? &reference.mesures : nullptr);
    return zones;
}

Jauges jauger(const tirvane::Mesures& m, const std::array<tirvane::Zone, tirvane::NB_BANDES>& zones, bool avecVoix)
{
    Jauges j;
    for (int i = 0; i < tirvane::NB_BANDES; ++i)
    {
        const int p = tirvane::positionJauge(m.bandes[i], zones[(std::size_t) i]);
        j.positions[(std::size_t) i] = p;
        if (! vert(p))
            j.rouges.add(utf8(tirvane::BANDES[i].nom) + " " + juce::String(p) + " %");
    }
    if (tirvane::scoreEquilibre(j.positions) < SCORE_VERT)
        j.rouges.add(utf8("Équilibre général"));

    // Without a valid spectrum the three flags keep their default true and add no label; the bands
    // above are read either way.
    if (m.spectreValide)
    {
        j.okBasseMono = controleVert(BasseMono, m);
        j.okBasMedium = controleVert(BasMedium, m);
        // Without vocals the presence control is not read at all.
        j.okPresence = ! avecVoix || controleVert(Presence, m);
        const std::pair<bool, Controle> controles[] = { { j.okBasseMono, BasseMono },
                                                        { j.okBasMedium, BasMedium },
                                                        { j.okPresence, Presence } };
        for (const auto& [ok, c] : controles)
            if (! ok)
                j.rouges.add(utf8(tirvane::CONTROLES[c].nom));
    }

    // Nothing measured is not a fault: an unmeasured level stays green.
    j.okLoudness = ! std::isfinite(m.lufs) || (m.lufs >= LUFS_MIN && m.lufs <= LUFS_MAX);
    j.okCreteVraie = ! std::isfinite(m.crete) || m.crete <= CRETE_MAX;
    j.okFacteurCrete = ! std::isfinite(m.facteurCrete) || m.facteurCrete >= FACTEUR_CRETE_MIN;
    // So is an unmeasured correlation, which no width setting could move.
    j.okCorrelation = ! m.stereo || ! std::isfinite(m.correlation)
                      || (m.correlation >= CORRELATION_MIN && m.correlation <= CORRELATION_MAX);

    // A false flag implies a finite value, so the texts below never have to format an infinity or
    // a NaN.
    if (! j.okLoudness)
        j.rouges.add("Loudness " + virgule(m.lufs, 1) + " LUFS");
    if (! j.okCreteVraie)
        j.rouges.add(utf8("Crête vraie ") + virgule(m.crete, 1) + " dB");
    if (! j.okFacteurCrete)
        j.rouges.add(utf8("Facteur de crête ") + virgule(m.facteurCrete, 1) + " dB");
    if (! j.okCorrelation)
        j.rouges.add(utf8("Corrélation mono ") + juce::String(m.correlation, 2));
    return j;
}

} // namespace chefmix

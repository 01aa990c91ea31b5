#include "chefmix/ChefMix.h"
#include "chefmix/LectureFreres.h"

#include <algorithm>
#include <numeric>

// The glue round: the master's glue compressor gets its character and its
// make-up, then its threshold moves until its mean gain reduction reaches
// the style's target. Rounds of six readings; a reading is new when the
// sibling's last message came after the last one taken (its "parametres"
// answering each "regler" do not count).

namespace
{
constexpr double RELEVE_MS = 350.0;
constexpr double REPOS_MS = 600.0;
// How long the compressor may stay silent before the round gives up.
constexpr double SILENCE_MAX_MS = 5000.0;
constexpr std::size_t LECTURES_PAR_TOUR = 6;
constexpr int TOURS_MAX = 12;
constexpr float SEUIL_MIN = -30.0f;

// The last "reduction" of the sibling when it came after `vueA`; `recueA`
// gets its stamp. A negative reduction is a reading like any other.
bool nouvelleReduction(const std::optional<tirvane::reseau::Instance>& instance, double vueA, double& reduction, double& recueA)
{
    if (! instance || ! (instance->dernierMessageA > vueA))
        return false;
    const auto mesures = chefmix::dernieresMesures(*instance);
    if (! mesures || ! mesures->reduction)
        return false;
    reduction = *mesures->reduction;
    recueA = instance->dernierMessageA;
    return true;
}
} // namespace

void ChefMix::demarrerColle()
{
    const int n = idGlorvin;
    // The round moves nothing but the threshold: one that could not be put
    // back is not moved, and the round says so at once.
    if (! sauveAvant(n, "threshold"))
    {
        etatAffiche.journal.add(juce::String::fromUTF8("Glorvin ne publie pas son Threshold : je ne pourrais pas le remettre, "
                                                       "la colle n'a pas été réglée."));
        demarrerVolume();
        return;
    }
    const float visee = colleParStyle(etatAffiche.style);
    // Raw values are the sibling's choices: 2:1, 30 ms, release Auto, SC HPF 90 Hz.
    const std::pair<const char*, float> caractere[] = { { "ratio", 0.0f }, { "attack", 5.0f },   { "release", 4.0f },
                                                        { "scHpf", 2.0f }, { "mix", 100.0f }, { "makeUp", visee } };
    for (const auto& [id, valeur] : caractere)
        reglerApplication(n, id, valeur);
    const double depart = std::isfinite(niveauMesure) ? niveauMesure : plafondMaster;
    seuilColle = (float) juce::jlimit(-30.0, 0.0, depart - 8.0);
    reglerApplication(n, "threshold", seuilColle);

    const double maintenant = hote.horloge().maintenantMs();
    etatAffiche.phase = Phase::Colle;
    etatAffiche.texteEtat = juce::String::fromUTF8("Je règle la colle de Glorvin…");
    tour = 0;
    echantillons.clear();
    dernierReleve = debutEtape = maintenant;
    dernierRecuA = maintenant;
    // Announced like every other round's start, so the page never shows the
    // previous round's phase and text meanwhile.
    signaler();
}

void ChefMix::pasColle(double maintenant)
{
    if (maintenant - debutEtape < REPOS_MS || maintenant - dernierReleve < RELEVE_MS)
        return;
    dernierReleve = maintenant;

    // Since the last reading, or since the round's start (a threshold move,
    // or playback coming back) when that is later: nothing older is new,
    // and the silence is counted from there.
    const double depuis = std::max(dernierRecuA, debutEtape);
    double reduction = 0.0, recueA = 0.0;
    if (! nouvelleReduction(reseau.instance(idGlorvin), depuis, reduction, recueA))
    {
        if (maintenant - depuis > SILENCE_MAX_MS)
        {
            etatAffiche.journal.add(juce::String::fromUTF8("Glorvin ne donne pas sa réduction (éteint, en bypass ?) : la colle "
                                                           "n'a pas pu être réglée à l'écoute."));
            demarrerVolume();
        }
        return;
    }
    dernierRecuA = recueA;
    echantillons.push_back(reduction);
    if (echantillons.size() < LECTURES_PAR_TOUR)
        return;

    const double m = std::accumulate(echantillons.begin(), echantillons.end(), 0.0) / (double) echantillons.size();
    echantillons.clear();
    const double visee = colleParStyle(etatAffiche.style);
    if (std::abs(m - visee) < 0.35 || tour >= TOURS_MAX)
    {
        etatAffiche.journal.add("Glorvin : " + virgule(m, 1) + juce::String::fromUTF8(" dB de colle en moyenne (visé ")
                                + virgule(visee, 1) + juce::String::fromUTF8(" dB) · Threshold ") + virgule(seuilColle, 1)
                                + juce::String::fromUTF8(" dB · 2:1 · 30 ms · Auto · SC HPF 90 Hz."));
        demarrerVolume();
        return;
    }
    const float seuil = juce::jlimit(SEUIL_MIN, 6.0f, seuilColle + (float) juce::jlimit(-6.0, 6.0, 1.7 * (m - visee)));
    if (reglerApplication(idGlorvin, "threshold", seuil))
        seuilColle = seuil;
    tour += 1;
    debutEtape = dernierRecuA = maintenant;
    etatAffiche.texteEtat = juce::String::fromUTF8("Je règle la colle de Glorvin : ") + virgule(m, 1)
                            + juce::String::fromUTF8(" dB (visé ") + virgule(visee, 1) + ")";
    signaler();
}

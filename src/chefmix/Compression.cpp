#include "chefmix/ChefMix.h"
#include "chefmix/LectureFreres.h"
#include "chefmix/Proposition.h"

#include "reseau/Catalogue.h"

#include <algorithm>
#include <numeric>

// The compression round: while the host plays, each followed compressor's
// reported gain reduction is read and its threshold moved toward its aim,
// then the make-up gains take the mean reduction. Three kinds are followed:
// the compressor stage of a track's volume-and-EQ sibling where the proposal
// switched it on, the vocal compressors and the de-essers set on the voices
// while listening.
//
// A round settles, then polls until every compressor still adjusted has
// enough samples (or the round is too long), then decides. Only three rounds
// may move thresholds; a fourth only ends the phase.

namespace cat = tirvane::reseau::catalogue;
using tirvane::mixauto::arrondiDemi;
using tirvane::mixauto::Intensite;

namespace
{
constexpr double REPOS_MS = 1200.0;  // a new threshold settles
constexpr double RELEVE_MS = 350.0;  // between two polls
constexpr double TOUR_MAX_MS = 6000.0;
constexpr int TOURS_REGLES = 3;      // rounds that may still move a threshold
constexpr std::size_t ECHANTILLONS_PRETS = 6;
constexpr std::size_t ECHANTILLONS_MIN = 3;
constexpr double LUFS_MIN = -70.0;   // quieter: the track is not playing here
constexpr double VISEE_VOIX = 4.0;   // dB of reduction on a voice's phrases
constexpr double TOLERANCE_COMP = 0.75;
constexpr double TOLERANCE_DEESSEUR = 1.0;
constexpr float SEUIL_LUMBREL_USINE = -24.0f;
constexpr float SEUIL_SIBRAK_USINE = -20.0f;
// A de-esser this low that still hears nothing has no "s" to calm.
constexpr float SEUIL_SIBRAK_MIN = -35.0f, SEUIL_SIBRAK_MAX = -5.0f;
constexpr double SIBRAK_MUET = 0.5;
// The vocal compressor's ratio as its listening preset sets it.
constexpr double PENTE_LUMBREL = 2.0 / 3.0;

juce::String utf8(const char* texte) { return juce::String::fromUTF8(texte); }

// Both readings of a "mesures", appended together, or neither.
bool prendre(const chefmix::MesuresFrere& m, std::vector<double>& cretes, std::vector<double>& moyennes)
{
    if (! m.reductionCrete || ! m.reduction)
        return false;
    cretes.push_back(*m.reductionCrete);
    moyennes.push_back(*m.reduction);
    return true;
}

double moyenne(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : std::accumulate(v.begin(), v.end(), 0.0) / (double) v.size();
}

template <typename Suivi>
void oublier(Suivi& s)
{
    s.reductionsCrete.clear();
    s.reductions.clear();
}

// An entry still adjusted with enough samples to judge; one that heard
// too little (a silent sibling, no "reductionCrete") leaves for good.
template <typename Suivi>
bool aJuger(Suivi& s)
{
    if (s.termine)
        return false;
    if (s.reductionsCrete.size() < ECHANTILLONS_MIN)
        s.termine = true;
    return ! s.termine;
}

double viseeDeesseur(Intensite i)
{
    return i <= Intensite::Leger ? 3.0 : i == Intensite::Normal ? 5.0 : 7.0;
}

// Sent, and the listening pass's record of the same value follows it (none
// is added), so the after side holds what the round left.
void reglerSuivi(ChefMix& chef, int numero, const char* id, float valeur)
{
    chef.reglerApplication(numero, id, valeur);
    for (auto& v : chef.appliques)
        if (v.numero == numero && v.parametre == id)
            v.valeur = valeur;
}

// The decisions of one round, each list for itself; true when a threshold
// was sent. Samples are judged once, then forgotten.
bool deciderLumbrels(ChefMix& chef)
{
    bool change = false;
    for (auto& s : chef.suiviLumbrels)
    {
        if (! aJuger(s))
            continue;
        const double ecart = moyenne(s.reductionsCrete) - VISEE_VOIX;
        s.moyenneReduction = moyenne(s.reductions);
        oublier(s);
        if (std::abs(ecart) < TOLERANCE_COMP || chef.tour >= TOURS_REGLES)
        {
            s.termine = true;
            continue;
        }
        s.seuil = (float) juce::jlimit(-40.0, 0.0, arrondiDemi(s.seuil + 0.8 * ecart / PENTE_LUMBREL));
        reglerSuivi(chef, s.id, "seuil", s.seuil);
        change = true;
    }
    return change;
}

bool deciderSibraks(ChefMix& chef, double visee)
{
    bool change = false;
    for (auto& s : chef.suiviSibraks)
    {
        if (! aJuger(s))
            continue;
        // The loudest "s" of the round, not the mean: the quiet ones are not
        // the de-esser's business.
        const double v = *std::max_element(s.reductionsCrete.begin(), s.reductionsCrete.end());
        oublier(s);
        const double ecart = v - visee;
        if ((v < SIBRAK_MUET && s.seuil <= SEUIL_SIBRAK_MIN) || std::abs(ecart) < TOLERANCE_DEESSEUR
            || chef.tour >= TOURS_REGLES)
        {
            s.termine = true;
            continue;
        }
        s.seuil = (float) juce::jlimit((double) SEUIL_SIBRAK_MIN, (double) SEUIL_SIBRAK_MAX, arrondiDemi(s.seuil + 0.8 * ecart));
        reglerSuivi(chef, s.id, "seuil", s.seuil);
        change = true;
    }
    return change;
}

bool deciderPistes(ChefMix& chef)
{
    bool change = false;
    auto& lignes = chef.etatAffiche.lignes;
    for (auto& s : chef.suiviComps)
    {
        if (s.ligne >= lignes.size())
            s.termine = true;
        if (! aJuger(s))
            continue;
        auto& ligne = lignes[s.ligne];
        const double ecart = moyenne(s.reductionsCrete) - ligne.reductionVisee;
        s.moyenneReduction = moyenne(s.reductions);
        oublier(s);
        // At a ratio of 1 or less the threshold changes no reduction.
        const double pente = 1.0 - 1.0 / ligne.compRatio;
        if (std::abs(ecart) < TOLERANCE_COMP || chef.tour >= TOURS_REGLES || ! (pente > 0.0))
        {
            s.termine = true;
            continue;
        }
        ligne.compSeuil = (float) juce::jlimit(-40.0, 0.0, arrondiDemi(ligne.compSeuil + 0.8 * ecart / pente));
        chef.reglerApplication(s.id, "compSeuil", ligne.compSeuil);
        change = true;
    }
    return change;
}
} // namespace

void ChefMix::demarrerCompression()
{
    arretLecture = 0.0;

    // Only what can be put back is followed: a track compressor whose
    // threshold and make-up were saved before the application, a vocal
    // compressor or de-esser whose whole listening preset was saved (one the
    // preset could not be applied to is the user's, left as it is).
    suiviComps.clear();
    const auto& lignes = etatAffiche.lignes;
    for (std::size_t i = 0; i < lignes.size(); ++i)
        if (lignes[i].idNuvorel > 0 && lignes[i].compresseur && instantaneAvant.tient(lignes[i].idNuvorel, "compSeuil")
            && instantaneAvant.tient(lignes[i].idNuvorel, "compGain"))
        {
            SuiviComp s;
            s.ligne = i;
            s.id = lignes[i].idNuvorel;
            suiviComps.push_back(s);
        }

    const auto suivre = [this](std::vector<SuiviLumbrel>& suivis, const std::vector<int>& numeros, const char* produit,
                               float seuilUsine) {
        suivis.clear();
        const auto preset = roleDEcoute(produit, tirvane::mixauto::Famille::Voix, etatAffiche.intensite, false);
        for (const int n : numeros)
        {
            const bool sauve = std::all_of(preset.reglages.begin(), preset.reglages.end(),
                                           [&](const auto& r) { return instantaneAvant.tient(n, r.first); });
            if (n <= 0 || ! sauve)
                continue;
            SuiviLumbrel s;
            s.id = n;
            s.seuil = brut(n, "seuil", seuilUsine);
            suivis.push_back(s);
        }
    };
    suivre(suiviLumbrels, lumbrelsVoix, cat::LUMBREL, SEUIL_LUMBREL_USINE);
    suivre(suiviSibraks, sibraksVoix, cat::SIBRAK, SEUIL_SIBRAK_USINE);

    if (suiviComps.empty() && suiviLumbrels.empty() && suiviSibraks.empty())
    {
        apresCompression();
        return;
    }
    etatAffiche.phase = Phase::Compression;
    etatAffiche.texteEtat =
        utf8("Je règle les compresseurs de tes Nuvorel (") + juce::String((int) suiviComps.size()) + utf8(" pistes)…");
    tour = 0;
    dernierReleve = debutEtape = hote.horloge().maintenantMs();
    signaler();
}

void ChefMix::pasCompression(double maintenant)
{
    if (maintenant - dernierReleve < RELEVE_MS)
        return;
    dernierReleve = maintenant;
    if (maintenant - debutEtape < REPOS_MS)
        return;

    // A track compressor's new measurement has a new "secondes"; a vocal
    // sibling's, a new arrival of its last message (a "parametres" after a
    // "regler" does not count).
    const auto liste = reseau.instances();
    for (auto& s : suiviComps)
    {
        const auto* instance = chefmix::instanceDe(liste, s.id);
        const auto m = s.termine || instance == nullptr ? std::nullopt : chefmix::dernieresMesures(*instance);
        if (! m || ! m->reductionCrete || ! m->lufs || *m->lufs < LUFS_MIN || ! m->secondes || *m->secondes == s.secondes)
            continue;
        s.secondes = *m->secondes;
        prendre(*m, s.reductionsCrete, s.reductions);
    }
    for (auto* suivis : { &suiviLumbrels, &suiviSibraks })
        for (auto& s : *suivis)
        {
            const auto* instance = chefmix::instanceDe(liste, s.id);
            if (s.termine || instance == nullptr || instance->dernierMessageA == s.compteur)
                continue;
            const auto m = chefmix::dernieresMesures(*instance);
            if (! m || ! m->reductionCrete)
                continue;
            s.compteur = instance->dernierMessageA;
            prendre(*m, s.reductionsCrete, s.reductions);
        }

    const auto pret = [](const auto& suivis) {
        return std::all_of(suivis.begin(), suivis.end(),
                           [](const auto& s) { return s.termine || s.reductionsCrete.size() >= ECHANTILLONS_PRETS; });
    };
    if (! (pret(suiviComps) && pret(suiviLumbrels) && pret(suiviSibraks)) && maintenant - debutEtape <= TOUR_MAX_MS)
        return;

    const double visee = viseeDeesseur(etatAffiche.intensite);
    // Every list is judged, whatever the others decide.
    const bool lumbrels = deciderLumbrels(*this);
    const bool sibraks = deciderSibraks(*this, visee);
    const bool pistes = deciderPistes(*this);
    const bool change = lumbrels || sibraks || pistes;

    ++tour;
    debutEtape = maintenant;
    if (change)
    {
        etatAffiche.texteEtat =
            utf8("Je règle les compresseurs de tes Nuvorel (tour ") + juce::String(tour + 1) + utf8(")…");
        signaler();
        return;
    }

    auto& journal = etatAffiche.journal;
    auto& lignes = etatAffiche.lignes;
    for (const auto& s : suiviLumbrels)
        reglerSuivi(*this, s.id, "gain", (float) juce::jlimit(0.0, 30.0, arrondiDemi(s.moyenneReduction)));
    if (! suiviLumbrels.empty())
        journal.add(utf8("Lumbrel sur ") + juce::String((int) suiviLumbrels.size())
                    + utf8(" voix : seuil réglé à l'écoute (~4 dB de réduction sur les phrases)."));
    if (! suiviSibraks.empty())
        journal.add(utf8("Sibrak sur ") + juce::String((int) suiviSibraks.size())
                    + utf8(" voix : seuil réglé à l'écoute (les « s » les plus forts calmés d'environ ") + virgule(visee, 0)
                    + " dB).");
    for (const auto& s : suiviComps)
    {
        if (s.ligne >= lignes.size())
            continue;
        auto& ligne = lignes[s.ligne];
        ligne.compGain = (float) juce::jlimit(0.0, 24.0, arrondiDemi(s.moyenneReduction));
        reglerApplication(s.id, "compGain", ligne.compGain);
    }
    journal.add(utf8("Compresseurs de Nuvorel réglés à l'écoute sur ") + juce::String((int) suiviComps.size())
                + utf8(" pistes (seuil ajusté, Make-Up = la réduction moyenne)."));
    apresCompression();
}

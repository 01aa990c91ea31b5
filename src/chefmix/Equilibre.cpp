#include "chefmix/ChefMix.h"
#include "chefmix/Proposition.h"
#include "chefmix/VolumesPistes.h"

#include "mixauto/Proposition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

// The balance round: with the compressors in place, each track's sibling
// reports its loudness and zones; the groups are summed in power against
// the kick and moved toward their usual distance to it, a few rounds at most.

using tirvane::mixauto::Famille;

namespace
{
// Balance class of each family but the output one: kick, snare group, hats
// group, bass and sub, vocals, other instruments.
constexpr int KICK = 0, CAISSE = 1, CHARLEYS = 2, NB_CLASSES = 6;
constexpr int CLASSE_EQUILIBRE[tirvane::mixauto::NB_FAMILLES - 1] = { 0, 1, 2, 3, 3, 4, 4, 5, 5, 5, 1, 5 };
const char* const NOMS_GROUPES[NB_CLASSES] = { "kick", "caisse claire", "charleys", "basse", "voix", "musique" };

// A round waits for the 3 s loudness window to hold only the new levels.
constexpr double REPOS_MS = 3300.0, DECISION_MAX_MS = 8000.0;
constexpr std::size_t ECHANTILLONS_KICK = 4;
constexpr int TOURS_MAX = 3;
constexpr double TOLERANCE_DB = 1.0, PAS = 0.8, CORRECTION_MAX_DB = 6.0, CORRECTION_MIN_DB = 0.05;
constexpr double PLANCHER = 1e-30;

double moyenne(const std::vector<double>& v)
{
    double s = 0.0;
    for (double x : v)
        s += x;
    return s / (double) v.size();
}

// Power of each group: the low part of every drum track counts as kick,
// its middle as snare and its top as hats.
std::array<double, NB_CLASSES> sommesDesGroupes(const std::vector<ChefMix::SuiviEquilibre>& suivis)
{
    std::array<double, NB_CLASSES> somme {};
    for (const auto& s : suivis)
    {
        if (s.puissances.empty())
            continue;
        const double p = std::max(PLANCHER, moyenne(s.puissances));
        const auto f = (Famille) s.famille;
        if (f == Famille::Kick || f == Famille::CaisseClaire || f == Famille::Batterie || f == Famille::Charley)
        {
            std::array<double, 6> e {};
            double total = 0.0;
            for (std::size_t k = 0; k < 6; ++k)
                total += e[k] = std::pow(10.0, s.bandes[k] / 10.0);
            total = std::max(PLANCHER, total);
            somme[KICK] += p * (e[0] + e[1]) / total;
            if (f != Famille::Kick)
            {
                somme[CAISSE] += p * (e[2] + e[3] + e[4]) / total;
                somme[CHARLEYS] += p * e[5] / total;
            }
        }
        else
            somme[(std::size_t) s.classe] += p;
    }
    return somme;
}
} // namespace

void ChefMix::demarrerEquilibre()
{
    arretLecture = 0.0;
    suiviEquilibres.clear();
    for (const auto& [piste, id] : associations)
    {
        if (piste < 0 || (std::size_t) piste >= famillesProposees.size())
            continue;
        const int famille = (int) famillesProposees[(std::size_t) piste];
        if (famille < 0 || famille >= tirvane::mixauto::NB_FAMILLES - 1)
            continue;
        SuiviEquilibre s;
        s.piste = piste;
        s.id = id;
        s.classe = CLASSE_EQUILIBRE[famille];
        s.famille = famille;
        suiviEquilibres.push_back(s);
    }
    if (suiviEquilibres.empty())
    {
        apresEquilibre();
        return;
    }
    etatAffiche.phase = Phase::Equilibre;
    etatAffiche.texteEtat = chefmix::utf8("Je vérifie l'équilibre avec les compresseurs en place…");
    tour = 0;
    dernierReleve = debutEtape = hote.horloge().maintenantMs();
    signaler();
}

void ChefMix::pasEquilibre(double maintenant)
{
    if (! chefmix::releve(*this, maintenant, REPOS_MS))
        return;

    const auto liste = reseau.instances();
    for (auto& s : suiviEquilibres)
        for (const auto& instance : liste)
        {
            if (instance.numero != s.id)
                continue;
            const auto m = chefmix::nouvelleMesure(instance, s.secondes);
            if (! m || ! m->bandes)
                continue;
            s.secondes = *m->secondes;
            s.bandes = *m->bandes;
            tirvane::Mesures mesure;
            mesure.valide = mesure.bandesValides = true;
            mesure.lufs = *m->lufs;
            std::copy(m->bandes->begin(), m->bandes->end(), mesure.bandes);
            s.puissances.push_back(std::pow(10.0, tirvane::mixauto::niveauRms(mesure) / 10.0));
        }

    const bool pret = std::all_of(suiviEquilibres.begin(), suiviEquilibres.end(), [](const SuiviEquilibre& s) {
        return s.classe != KICK || s.puissances.size() >= ECHANTILLONS_KICK;
    });
    if (! pret && maintenant - debutEtape < DECISION_MAX_MS)
        return;

    const auto somme = sommesDesGroupes(suiviEquilibres);
    if (! (somme[KICK] > 0.0))
    {
        etatAffiche.journal.add(chefmix::utf8("Équilibre non vérifié : ton kick ne joue pas sur ce passage."));
        apresEquilibre();
        return;
    }
    // A drum track's middle or top alone makes a snare or hats sum that no
    // volume can move: it is reported, but only a group some followed track
    // belongs to asks for another round.
    std::array<bool, NB_CLASSES> porte {};
    for (const auto& s : suiviEquilibres)
        porte[(std::size_t) s.classe] = true;
    std::array<double, NB_CLASSES> niveau {}, correction {};
    bool aCorriger = false;
    juce::StringArray resume;
    for (int g = CAISSE; g < NB_CLASSES; ++g)
    {
        if (! (somme[(std::size_t) g] > 0.0))
            continue;
        niveau[(std::size_t) g] = 10.0 * std::log10(somme[(std::size_t) g]) - 10.0 * std::log10(somme[KICK]);
        resume.add(juce::String(NOMS_GROUPES[g]) + " " + virgule(niveau[(std::size_t) g], 1));
        const double ecart = tirvane::mixauto::CIBLES_EQUILIBRE[g - 1] - niveau[(std::size_t) g];
        if (std::abs(ecart) >= TOLERANCE_DB && porte[(std::size_t) g])
        {
            correction[(std::size_t) g] = std::clamp(PAS * ecart, -CORRECTION_MAX_DB, CORRECTION_MAX_DB);
            aCorriger = true;
        }
    }
    const juce::String groupes = resume.joinIntoString(", ");
    if (! aCorriger || tour >= TOURS_MAX)
    {
        etatAffiche.journal.add(chefmix::utf8("Équilibre mesuré avec les compresseurs (dB du kick) : ") + groupes + ".");
        apresEquilibre();
        return;
    }

    bool bouge = false;
    for (auto& s : suiviEquilibres)
    {
        const double c = correction[(std::size_t) s.classe];
        if (std::abs(c) >= CORRECTION_MIN_DB)
            bouge = chefmix::deplacerVolume(*this, s.piste, s.id, c, chefmix::utf8("l'équilibre mesuré avec les compresseurs"))
                        != nullptr
                    || bouge;
        s.puissances.clear();
    }
    if (! bouge)
    {
        etatAffiche.journal.add(chefmix::utf8("Équilibre mesuré avec les compresseurs (dB du kick) : ") + groupes
                                + chefmix::utf8(" — pas corrigé : le volume des Nuvorel à bouger n'était pas publié, je "
                                                "n'aurais pas pu le remettre."));
        apresEquilibre();
        return;
    }
    ++tour;
    debutEtape = maintenant;
    etatAffiche.texteEtat = chefmix::utf8("Équilibre mesuré (") + groupes + chefmix::utf8(") : je corrige (tour ")
                            + juce::String(tour) + chefmix::utf8(")…");
    signaler();
}

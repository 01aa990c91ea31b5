#include "chefmix/VolumesPistes.h"
#include "chefmix/Proposition.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double RELEVE_MS = 350.0;
// The sibling's volume range.
constexpr double VOLUME_MIN = -48.0, VOLUME_MAX = 12.0;
// Below this a track is taken as silent on the passage played.
constexpr double LUFS_AUDIBLE = -70.0;

// New track rows go after the track rows, before the plug-in rows.
std::vector<ChefMix::Ligne>::iterator avantLesPlugins(std::vector<ChefMix::Ligne>& lignes)
{
    return std::find_if(lignes.begin(), lignes.end(), [](const ChefMix::Ligne& x) { return x.piste < 0; });
}

ChefMix::Ligne& ligneDe(ChefMix& chef, int piste, int id, const juce::String& raison)
{
    auto& lignes = chef.etatAffiche.lignes;
    for (auto l = lignes.rbegin(); l != lignes.rend(); ++l)
        if (l->idNuvorel == id)
            return *l;

    return *lignes.insert(avantLesPlugins(lignes),
                          ligneNuvorel(pisteDe(chef.pistesCompagnon, piste), id, chef.brut(id, "volume", 0.0f), raison));
}

// The last fader row of companion track `piste`, null when it has none.
template <typename Lignes>
auto* ligneDuFader(Lignes& lignes, juce::int64 piste)
{
    for (auto l = lignes.rbegin(); l != lignes.rend(); ++l)
        if (l->estFader() && l->piste == piste)
            return &*l;
    return static_cast<decltype(&*lignes.rbegin())>(nullptr);
}
} // namespace

namespace chefmix
{

bool releve(ChefMix& chef, double maintenant, double reposMs)
{
    if (maintenant - chef.dernierReleve < RELEVE_MS)
        return false;
    chef.dernierReleve = maintenant;
    return maintenant - chef.debutEtape >= reposMs;
}

std::optional<MesuresFrere> nouvelleMesure(const tirvane::reseau::Instance& instance, double secondes)
{
    auto m = dernieresMesures(instance);
    if (! m || ! m->lufs || ! (*m->lufs >= LUFS_AUDIBLE) || ! m->secondes || *m->secondes == secondes)
        return std::nullopt;
    return m;
}

ChefMix::Ligne* deplacerVolume(ChefMix& chef, int piste, int id, double ecart, const juce::String& raison)
{
    if (! chef.sauveAvant(id, "volume"))
        return nullptr;
    auto& l = ligneDe(chef, piste, id, raison);
    const double nouveau = std::clamp(l.apres + ecart, VOLUME_MIN, VOLUME_MAX);
    l.gain += nouveau - l.apres;
    l.apres = nouveau;
    chef.reglerApplication(id, "volume", (float) nouveau);
    return &l;
}

Faders::Faders(const ChefMix& leChef) : chef(leChef)
{
    for (const auto& l : leChef.etatAffiche.lignes)
        if (l.estFader())
            poses[l.piste] = l.apres;
}

double Faders::actuel(int piste) const
{
    const auto& entree = pisteDe(chef.pistesCompagnon, piste);
    const auto pose = poses.find(entree.piste);
    return pose != poses.end() ? pose->second : entree.db;
}

double Faders::deplace(int piste) const
{
    return actuel(piste) - pisteDe(chef.pistesCompagnon, piste).db;
}

std::vector<int> pistesAuFader(const ChefMix& chef, bool actives)
{
    using tirvane::mixauto::Participation;
    std::vector<int> pistes;
    const auto& participations = chef.participationsProposees;
    for (int i = 0; i < (int) std::min(chef.pistesCompagnon.size(), participations.size()); ++i)
    {
        const auto p = participations[(std::size_t) i];
        if (chef.associations.count(i) == 0 && chef.pistesCompagnon[(std::size_t) i].faderReglable()
            && (p == Participation::Active || (! actives && p == Participation::Muette)))
            pistes.push_back(i);
    }
    return pistes;
}

std::optional<double> faderVise(const ChefMix& chef, const Faders& faders, int piste, double ecart)
{
    const auto& entree = pisteDe(chef.pistesCompagnon, piste);
    if (! entree.faderReglable())
        return std::nullopt;
    const double depart = faders.actuel(piste);
    const double nouveau = std::clamp(depart + ecart, FADER_BAS, FADER_HAUT);
    if (std::abs(nouveau - depart) < 1e-9)
        return std::nullopt;
    return nouveau;
}

ChefMix::Ligne& poserFader(ChefMix& chef, int piste, double niveau, const juce::String& raison)
{
    const auto& entree = pisteDe(chef.pistesCompagnon, piste);
    auto& lignes = chef.etatAffiche.lignes;
    auto* ligne = ligneDuFader(lignes, entree.piste);
    if (ligne == nullptr)
        ligne = &*lignes.insert(avantLesPlugins(lignes), ligneFader(entree, raison));
    ligne->gain += niveau - ligne->apres;
    ligne->apres = niveau;
    // Nowhere sure until the companion says where it is.
    ligne->valeurApres = {};
    ligne->faderConfirme = ChefMix::Cote::Aucun;
    return *ligne;
}

} // namespace chefmix

bool ChefMix::deplacerFaders(const std::vector<std::pair<int, double>>& ecarts, const juce::String& raison)
{
    namespace cat = tirvane::reseau::catalogue;
    std::vector<std::pair<int, double>> vises;
    juce::Array<juce::var> faders;
    std::vector<juce::int64> pistes;
    const chefmix::Faders actuels(*this);
    for (const auto& [piste, ecart] : ecarts)
        if (const auto niveau = chefmix::faderVise(*this, actuels, piste, ecart))
        {
            vises.emplace_back(piste, *niveau);
            pistes.push_back(chefmix::pisteDe(pistesCompagnon, piste).piste);
            faders.add(tirvane::reseau::objet({ { cat::CLE_PISTE, pistes.back() }, { cat::CLE_DB, chefmix::dbAEnvoyer(*niveau) } }));
        }
    if (faders.isEmpty())
        return false;
    demander(tirvane::reseau::objet({ { cat::CLE_TYPE, cat::FADERS }, { cat::CLE_REGLAGES, faders } }), cat::FADERS, faders.size(),
             [this, pistes](const chefmix::ReponseCompagnon& reponse) { surFadersDesTours(reponse, pistes); });
    // The rows say only what went out.
    if (! etatAffiche.attenteReponse)
        return false;
    for (const auto& [piste, niveau] : vises)
        chefmix::poserFader(*this, piste, niveau, raison);
    return true;
}

void ChefMix::surFadersDesTours(const chefmix::ReponseCompagnon& reponse, const std::vector<juce::int64>& pistes)
{
    prendreFadersFaits(reponse, [&pistes](const Ligne& l) { return std::find(pistes.begin(), pistes.end(), l.piste) != pistes.end(); });
    noterChangement();
    // What was heard while the faders moved is of neither side.
    dernierReleve = debutEtape = hote.horloge().maintenantMs();
    for (auto& s : suiviEquilibres)
        s.puissances.clear();
    for (auto& s : suiviNiveaux)
        s.cretes.clear();
    echantillons.clear();
}

#include "chefmix/VolumesPistes.h"
#include "chefmix/Proposition.h"

#include "mixauto/Proposition.h"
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

// The track's solo and its sibling's reading during it, when both can be
// compared; null otherwise.
static const tirvane::Mesures* soloComparable(const ChefMix& chef, int piste, const LectureSolo*& lecture)
{
    const auto k = (std::size_t) piste;
    const auto l = chef.lecturesSolo.find(piste);
    if (piste < 0 || k >= chef.mesuresPistes.size() || l == chef.lecturesSolo.end())
        return nullptr;
    lecture = &l->second;
    return chef.mesuresPistes[k].valide ? &chef.mesuresPistes[k] : nullptr;
}

SonieDansLeMix sonieDansLeMix(const ChefMix& chef, const Faders& faders, int piste, double puissance,
                              const std::array<double, 6>& bandes)
{
    SonieDansLeMix s;
    const LectureSolo* lecture = nullptr;
    const auto* solo = soloComparable(chef, piste, lecture);
    if (solo == nullptr || ! solo->bandesValides || ! std::isfinite(solo->lufs) || ! lecture->sonieUtilisable()
        || ! (puissance > 0.0))
    {
        s.puissance = puissance * std::pow(10.0, faders.actuel(piste) / 10.0);
        s.bandes = bandes;
        return s;
    }
    s.puissance = std::pow(10.0, (tirvane::mixauto::niveauRms(*solo) - lecture->ecartAval + faders.deplace(piste)) / 10.0)
                  * puissance / lecture->puissanceMoyenne();
    // Each zone as the solo had it, moved as the sibling's moved (its EQ).
    const auto avant = lecture->zonesMoyennes();
    for (std::size_t z = 0; z < 6; ++z)
        s.bandes[z] = solo->bandes[z] + bandes[z] - 10.0 * std::log10(std::max(1e-30, avant[z]));
    return s;
}

double creteDansLeMix(const ChefMix& chef, const Faders& faders, int piste, double crete)
{
    const LectureSolo* lecture = nullptr;
    const auto* solo = soloComparable(chef, piste, lecture);
    if (solo == nullptr || ! std::isfinite(solo->crete) || ! lecture->creteUtilisable())
        return crete + faders.actuel(piste);
    return solo->crete - lecture->ecartCreteAval + crete - lecture->creteMax() + faders.deplace(piste);
}

MesuresFrere lectureEnFinDeChaine(const MesuresFrere& nuvorel, const MesuresFrere& aval)
{
    MesuresFrere m = nuvorel;
    m.lufs = aval.lufs;
    m.crete = aval.crete;
    return m;
}

void LectureSolo::prendre(const MesuresFrere& m)
{
    if (! m.lufs || ! (*m.lufs >= LUFS_AUDIBLE) || ! m.secondes || *m.secondes == secondes)
        return;
    secondes = *m.secondes;
    if (m.crete)
    {
        crete = std::max(crete, *m.crete);
        ++nombreCretes;
    }
    if (! m.bandes)
        return;
    tirvane::Mesures mesure;
    mesure.valide = mesure.bandesValides = true;
    mesure.lufs = *m.lufs;
    std::copy(m.bandes->begin(), m.bandes->end(), mesure.bandes);
    puissance += std::pow(10.0, tirvane::mixauto::niveauRms(mesure) / 10.0);
    for (std::size_t z = 0; z < 6; ++z)
        zones[z] += std::pow(10.0, (*m.bandes)[z] / 10.0);
    ++nombre;
}

std::array<double, 6> LectureSolo::zonesMoyennes() const
{
    std::array<double, 6> z {};
    for (std::size_t k = 0; k < 6; ++k)
        z[k] = nombre > 0 ? zones[k] / nombre : 0.0;
    return z;
}

void EcouteDuSolo::noterCretes(int numero, const MesuresFrere& m)
{
    auto& c = cretes[numero];
    if (m.entree)
        c.entree = std::max(c.entree, *m.entree);
    if (m.crete)
        c.sortie = std::max(c.sortie, *m.crete);
}

int EcouteDuSolo::finDeChaine(int nuvorel, const std::vector<int>& candidats) const
{
    // The same samples give the same peak, to what the wire rounds.
    constexpr double MEME_CRETE_DB = 0.05;
    const auto trouve = cretes.find(nuvorel);
    if (trouve == cretes.end() || ! std::isfinite(trouve->second.entree) || ! std::isfinite(trouve->second.sortie))
        return 0;
    const double entreeNuvorel = trouve->second.entree;
    const auto proches = [](double a, double b) { return std::isfinite(a) && std::isfinite(b) && std::abs(a - b) <= MEME_CRETE_DB; };
    int fin = 0;
    double sortie = trouve->second.sortie;
    std::vector<int> restants = candidats;
    for (bool avance = true; avance;)
    {
        avance = false;
        for (auto c = restants.begin(); c != restants.end(); ++c)
        {
            const auto lu = cretes.find(*c);
            if (lu == cretes.end() || ! proches(lu->second.entree, sortie) || proches(lu->second.sortie, entreeNuvorel))
                continue;
            fin = *c;
            sortie = lu->second.sortie;
            restants.erase(c);
            avance = true;
            break;
        }
    }
    return fin;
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

namespace
{
// The vocal compressors the listening set on the track where sibling
// `nuvorel` sits (same track name), by number.
std::vector<int> compresseursDeLaPiste(const ChefMix& chef, const ReseauMix& reseau, const tirvane::reseau::Instance& nuvorel)
{
    std::vector<int> numeros;
    for (const auto* liste : { &chef.lumbrelsVoix, &chef.sibraksVoix })
        for (const int numero : *liste)
            if (const auto c = reseau.instance(numero); c && c->piste == nuvorel.piste)
                numeros.push_back(numero);
    return numeros;
}
} // namespace

void ChefMix::lireFreresDuSolo(int piste)
{
    if (const auto associee = associations.find(piste); associee != associations.end())
    {
        const auto nuvorel = reseau.instance(associee->second);
        if (! nuvorel)
            return;
        const auto m = chefmix::dernieresMesures(*nuvorel);
        if (! m)
            return;
        ecouteDuSolo.noterCretes(nuvorel->numero, *m);
        ecouteDuSolo.lectures[{ nuvorel->numero, 0 }].prendre(*m);
        if (! ecouteDuSolo.compresseurs)
            ecouteDuSolo.compresseurs = compresseursDeLaPiste(*this, reseau, *nuvorel);
        for (const int numero : *ecouteDuSolo.compresseurs)
            if (const auto aval = reseau.instance(numero))
                if (const auto lu = chefmix::dernieresMesures(*aval))
                {
                    ecouteDuSolo.noterCretes(numero, *lu);
                    ecouteDuSolo.lectures[{ nuvorel->numero, numero }].prendre(chefmix::lectureEnFinDeChaine(*m, *lu));
                }
        return;
    }
    // Matched by listening at the end of the solo: every candidate listens.
    std::set<int> pris;
    for (const auto& [i, numero] : associations)
        pris.insert(numero);
    for (const auto& instance : reseau.instances())
        if (instance.plugin == tirvane::reseau::catalogue::NUVOREL && pris.count(instance.numero) == 0
            && ! estLeMaster(instance.piste))
            if (const auto m = chefmix::dernieresMesures(instance))
                ecouteDuSolo.lectures[{ instance.numero, 0 }].prendre(*m);
}

void ChefMix::finirLectureSolo(int piste)
{
    const auto associee = associations.find(piste);
    const auto nuvorel = associee != associations.end() ? reseau.instance(associee->second) : std::nullopt;
    const auto& lectures = ecouteDuSolo.lectures;
    const auto propre = nuvorel ? lectures.find({ nuvorel->numero, 0 }) : lectures.end();
    if (propre != lectures.end())
    {
        auto& lue = lecturesSolo[piste] = propre->second;
        // What the compressors after the sibling took, from the reading at
        // the end of its chain against its own.
        const int aval = ecouteDuSolo.finDeChaine(nuvorel->numero, ecouteDuSolo.compresseurs.value_or(std::vector<int> {}));
        const auto fin = aval > 0 ? lectures.find({ nuvorel->numero, aval }) : lectures.end();
        if (fin != lectures.end() && fin->second.sonieUtilisable() && lue.sonieUtilisable())
            lue.ecartAval = 10.0 * std::log10(fin->second.puissanceMoyenne() / lue.puissanceMoyenne());
        if (fin != lectures.end() && fin->second.creteUtilisable() && lue.creteUtilisable())
            lue.ecartCreteAval = fin->second.creteMax() - lue.creteMax();
    }
    ecouteDuSolo = {};
}

/*
 * Turns the readings published by sibling plug-ins and by the analyser into a level, six zone
 * shares and a peak for a track in the mix, and moves sibling volumes or track faders while
 * keeping the proposal rows in step. During a solo, readings and analyser windows gather in
 * `ecouteDuSolo`, which `finirLectureSolo` distils into `lecturesSolo` and then empties.
 * `suivreLeParcours` accumulates what siblings hear along the song, and `mesurerAuLongCours`
 * merges that with the solos into `mesuresPistes`, so it has to come after both. The rounds then
 * compare fresh readings with that base through `sonieDansLeMix` and `creteDansLeMix`, and correct
 * with `deplacerVolume` or `deplacerFaders`.
 */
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
    // Plug-in rows are recognised by a negative `piste`; with none in the table this is `end()`,
    // and an insertion there appends.
    return std::find_if(lignes.begin(), lignes.end(), [](const ChefMix::Ligne& x) { return x.piste < 0; });
}

// The last fader row of companion track `piste`, null when it has none.
template <typename Lignes>
auto* ligneDuFader(Lignes& lignes, juce::int64 piste)
{
    for (auto l = lignes.rbegin(); l != lignes.rend(); ++l)
        if (l->estFader() && l->piste == piste)
            return &*l;
    // The cast gives this null the pointer type of the other return, const or not as `Lignes` is;
    // the deduced return type needs both to agree.
    return static_cast<decltype(&*lignes.rbegin())>(nullptr);
}
} // namespace

namespace chefmix
{

ChefMix::Ligne& ligneDuFrere(ChefMix& chef, int piste, int id, const juce::String& raison)
{
    auto& lignes = chef.etatAffiche.lignes;
    for (auto l = lignes.rbegin(); l != lignes.rend(); ++l)
        if (l->idNuvorel == id)
            return *l;

    // Inserting can reallocate the table, so a row reference or pointer obtained earlier must not
    // be used after this call.
    return *lignes.insert(avantLesPlugins(lignes),
                          ligneNuvorel(pisteDe(chef.pistesCompagnon, piste), id, chef.brut(id, "volume", 0.0f), raison));
}

bool releve(ChefMix& chef, double maintenant, double reposMs)
{
    if (maintenant - chef.dernierReleve < RELEVE_MS)
        return false;
    // Stored before the rest is tested, so a refused tick also sets the pace: with a rest of 1000
    // ms, a tick at 900 ms returns false and the next one that can return true comes at 1250 ms.
    chef.dernierReleve = maintenant;
    return maintenant - chef.debutEtape >= reposMs;
}

std::optional<MesuresFrere> nouvelleMesure(const tirvane::reseau::Instance& instance, double secondes)
{
    // The negated comparison also refuses a NaN loudness, which a plain "below" test would let
    // through. `secondes` comes by value: the caller has to store the new one itself.
    auto m = dernieresMesures(instance);
    if (! m || ! m->lufs || ! (*m->lufs >= LUFS_AUDIBLE) || ! m->secondes || *m->secondes == secondes)
        return std::nullopt;
    return m;
}

bool prendreLecture(const tirvane::reseau::Instance& frere, std::optional<double> position, double& secondes,
                    std::vector<LectureDatee>& lectures)
{
    const auto m = dernieresMesures(frere);
    if (! m || ! m->secondes || *m->secondes == secondes)
        return false;
    // `secondes` advances only once the reading has been dated; one that `dater` refuses leaves it
    // alone, so the same message is tried again at the next call.
    const auto l = dater(*m, position);
    if (! l)
        return false;
    secondes = *m->secondes;
    lectures.push_back(*l);
    return true;
}

ChefMix::Ligne* deplacerVolume(ChefMix& chef, int piste, int id, double ecart, const juce::String& raison)
{
    // Tested before the row is sought, so a refused save leaves no new row behind.
    if (! chef.sauveAvant(id, "volume"))
        return nullptr;
    auto& l = ligneDuFrere(chef, piste, id, raison);
    const double nouveau = std::clamp(l.apres + ecart, VOLUME_MIN, VOLUME_MAX);
    // The gain is taken from the old `apres`, so it must be updated first. From 10 dB with `ecart`
    // +5, the clamp gives 12 and the gain grows by 2, not 5.
    l.gain += nouveau - l.apres;
    l.apres = nouveau;
    chef.reglerApplication(id, "volume", (float) nouveau);
    return &l;
}

Faders::Faders(const ChefMix& leChef) : chef(leChef)
{
    // Rows are walked in table order, so a later row of the same track overwrites an earlier one.
    // This is a snapshot: a fader moved afterwards needs a new `Faders`. `chef` is held by
    // reference and must outlive it.
    for (const auto& l : leChef.etatAffiche.lignes)
        if (l.estFader())
            poses[l.piste] = l.apres;
}

double Faders::actuel(int piste) const
{
    // `piste` is an index into `pistesCompagnon`, while `poses` is keyed by the companion's own
    // track id.
    const auto& entree = pisteDe(chef.pistesCompagnon, piste);
    const auto pose = poses.find(entree.piste);
    return pose != poses.end() ? pose->second : entree.db;
}

double Faders::deplace(int piste) const
{
    // Zero for a track without a fader row, since `actuel` then falls back to this same level.
    // Read at −6 dB and last put at −4.5, it gives +1.5.
    return actuel(piste) - pisteDe(chef.pistesCompagnon, piste).db;
}

namespace
{
// The floor keeps a zero power finite: it reads as −300 dB rather than minus infinity.
double enDb(double puissance) { return 10.0 * std::log10(std::max(1e-30, puissance)); }

// What the volume of sibling `id` moved since the tracks were read (dB): its
// last row's level after against the one before.
double volumeDeplace(const ChefMix& chef, int id)
{
    const auto& lignes = chef.etatAffiche.lignes;
    for (auto l = lignes.rbegin(); l != lignes.rend(); ++l)
        if (l->idNuvorel == id)
            return l->apres - l->avant;
    return 0.0;
}

// The track's measurement over the song, when the pass followed its sibling.
const tirvane::Mesures* auLongCours(const ChefMix& chef, int piste, int id)
{
    // A non-null result also proves that `parcoursDe` finds this sibling; `sonieDansLeMix` and
    // `creteDansLeMix` dereference it on that ground.
    const auto k = (std::size_t) piste;
    if (piste < 0 || k >= chef.mesuresPistes.size() || parcoursDe(chef, id) == nullptr)
        return nullptr;
    const auto& m = chef.mesuresPistes[k];
    return m.valide && m.bandesValides && std::isfinite(m.lufs) ? &m : nullptr;
}
} // namespace

tirvane::Mesures mesureAuLongCours(const tirvane::Mesures& solo, const LectureSolo* lecture, const Parcours& parcours,
                                   double fader)
{
    if (! parcours.entendu())
        return solo;
    // A silent solo gives nothing to calibrate from, so the measurement starts blank and is filled
    // from the pass alone.
    const bool soloEntendu = solo.valide && solo.bandesValides && std::isfinite(solo.lufs);
    tirvane::Mesures m = soloEntendu ? solo : tirvane::Mesures {};
    m.valide = true;

    // The sibling's meter, the pan and the fader, from the windows both
    // heard; the fader alone when none had sound.
    const double versLeMix = lecture != nullptr ? lecture->versLeMix().value_or(fader) : fader;
    // A song power of 0.01 is −20 dB; with a sibling-to-mix offset of −3 dB, the track stands at
    // −23 dB unweighted.
    const double rms = enDb(parcours.puissance()) + versLeMix;

    // The zones: the solo's, moved as the sibling's over the song differ from
    // its own during the solo; the sibling's when the solo heard nothing.
    if (parcours.avecZones())
    {
        const auto song = parcours.zones();
        const bool calees = soloEntendu && lecture != nullptr && lecture->zonesUtilisables();
        const auto solos = calees ? lecture->zonesMoyennes() : std::array<double, 6> {};
        // Only the sibling's movement is applied to the solo's zone: a solo share of −8 dB, with
        // the sibling at 0.2 over the song (about −7 dB) against 0.1 in the solo (−10 dB), becomes
        // about −5 dB. Without a usable solo, the sibling's own share is taken, floored at −40 dB.
        for (std::size_t k = 0; k < 6; ++k)
            m.bandes[k] = calees ? solo.bandes[k] + enDb(song[k]) - enDb(solos[k]) : std::max(-40.0, enDb(song[k]));
        m.bandesValides = true;
    }
    // Sums the zone shares after K weighting. A sum of 1.26 means that weighting adds about 1 dB,
    // so an `rms` of −20 gives −20 − 0.691 + 1, about −19.7 LUFS. Without valid zones the sum is
    // left out.
    double pondere = 0.0;
    for (std::size_t k = 0; k < 6; ++k)
        pondere += std::pow(10.0, (m.bandes[k] + tirvane::mixauto::PONDERATION_K[k]) / 10.0);
    // The loudness whose unweighted level, with these zones, is `rms`.
    m.lufs = rms - 0.691 + (m.bandesValides ? enDb(pondere) : 0.0);

    // The solo sets the peak offset between the end of the chain and the analyser. With a solo
    // peak of −6, a downstream gap of −2, a sibling solo peak of −4 and a song peak of −1, the
    // result is −6 + 2 + 4 − 1 = −1 dB. Failing that, the song peak plus the fader; failing both,
    // the peak stays as it was.
    if (soloEntendu && std::isfinite(solo.crete) && lecture != nullptr && lecture->creteUtilisable())
        m.crete = solo.crete - lecture->ecartCreteAval - lecture->creteMax() + parcours.crete();
    else if (std::isfinite(parcours.crete()))
        m.crete = parcours.crete() + fader;
    // Loudness and peak may both have changed above, so the solo's crest factor no longer fits
    // them.
    if (std::isfinite(m.crete))
        m.facteurCrete = m.crete - m.lufs;
    return m;
}

const Parcours* parcoursDe(const ChefMix& chef, int id)
{
    const auto p = chef.parcours.find(id);
    return p != chef.parcours.end() && p->second.entendu() ? &p->second : nullptr;
}

SonieDansLeMix sonieDansLeMix(const ChefMix& chef, const Faders& faders, int piste, int id,
                              const std::vector<LectureDatee>& lectures)
{
    SonieDansLeMix s;
    if (const auto* m = auLongCours(chef, piste, id))
    {
        const auto ecart = ecartAuParcours(*parcoursDe(chef, id), lectures);
        const double change = ecart.puissance.value_or(volumeDeplace(chef, id));
        // All three terms are in dB before the conversion: −20 over the song, +2 of change and −1
        // of fader give −19 dB, a power of about 0.0126. `deplace` is right here because the base
        // already includes the fader as it stood when the tracks were read.
        s.puissance = std::pow(10.0, (tirvane::mixauto::niveauRms(*m) + change + faders.deplace(piste)) / 10.0);
        for (std::size_t k = 0; k < 6; ++k)
            s.bandes[k] = m->bandes[k] + ecart.zones[k];
        return s;
    }
    // Not followed: its readings as they are, and its fader. The mean is
    // taken from the first reading, so that equal readings give it exactly.
    std::array<double, 6> zones {};
    double poids = 0.0;
    const double premiere = lectures.empty() ? 0.0 : lectures.front().puissance;
    s.puissance = premiere;
    for (const auto& l : lectures)
    {
        s.puissance += (l.puissance - premiere) / (double) lectures.size();
        if (l.avecZones && l.puissance > 0.0)
        {
            // Shares are averaged by power, so loud readings weigh more: shares 0.5 and 0.1 at
            // powers 0.03 and 0.01 give 0.016 / 0.04 = 0.4. `poids` counts only readings that
            // carry zones, while the loudness above uses them all.
            for (std::size_t k = 0; k < 6; ++k)
                zones[k] += l.zones[k] * l.puissance;
            poids += l.puissance;
        }
    }
    // The raw readings do not include the fader, so its full level is added here, not just its
    // movement. With no readings the power stays 0 and the zones are −200 dB.
    s.puissance *= std::pow(10.0, faders.actuel(piste) / 10.0);
    for (std::size_t k = 0; k < 6; ++k)
        s.bandes[k] = poids > 0.0 ? enDb(zones[k] / poids) : -200.0;
    return s;
}

std::optional<double> creteDansLeMix(const ChefMix& chef, const Faders& faders, int piste, int id,
                                     const std::vector<LectureDatee>& lectures)
{
    if (const auto* m = auLongCours(chef, piste, id); m != nullptr && std::isfinite(m->crete))
    {
        const auto ecart = ecartAuParcours(*parcoursDe(chef, id), lectures);
        return m->crete + ecart.crete.value_or(volumeDeplace(chef, id)) + faders.deplace(piste);
    }
    // Starting from minus infinity lets the test below tell "no reading gave a peak" from a very
    // low one.
    double crete = -std::numeric_limits<double>::infinity();
    for (const auto& l : lectures)
        crete = std::max(crete, l.crete);
    if (! std::isfinite(crete))
        return std::nullopt;
    return crete + faders.actuel(piste);
}

MesuresFrere lectureEnFinDeChaine(const MesuresFrere& nuvorel, const MesuresFrere& aval)
{
    // The copy keeps the first sibling's zones and `secondes`, so `LectureSolo::prendre`
    // recognises repeats by that sibling's clock; only loudness and peak come from downstream.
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
    // Kept for `apparier`, which sets an analyser window against the latest loudness taken here:
    // readings have to be taken before the window is paired.
    dernierLufs = *m.lufs;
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
    // The zone shares are weighted by the reading's unweighted power, so `zonesMoyennes` describes
    // the energy of the solo rather than giving quiet moments an equal say.
    const double p = std::pow(10.0, tirvane::mixauto::niveauRms(mesure) / 10.0);
    for (std::size_t z = 0; z < 6; ++z)
        zones[z] += std::pow(10.0, (*m.bandes)[z] / 10.0) * p;
    poidsZones += p;
}

void LectureSolo::apparier(double courtTerme)
{
    // Both sums grow together or not at all; a window silent on one side would otherwise skew
    // their ratio. NaN fails these tests too.
    if (! (courtTerme >= LUFS_AUDIBLE) || ! (dernierLufs >= LUFS_AUDIBLE))
        return;
    sommeMix += std::pow(10.0, courtTerme / 10.0);
    sommeFrere += std::pow(10.0, dernierLufs / 10.0);
}

void LectureSolo::mesurerApres(const LectureSolo& fin)
{
    // The level pairing is replaced by the one at the chain's end, while this reading keeps its
    // own peak and zones. Own peak −4 and end peak −6 store a gap of −2, which `mesureAuLongCours`
    // takes back out.
    sommeMix = fin.sommeMix;
    sommeFrere = fin.sommeFrere;
    if (fin.creteUtilisable() && creteUtilisable())
        ecartCreteAval = fin.creteMax() - creteMax();
}

std::optional<double> LectureSolo::versLeMix() const
{
    if (! (sommeMix > 0.0) || ! (sommeFrere > 0.0))
        return std::nullopt;
    // The ratio of summed powers is the offset to add to the sibling's level: 0.02 against 0.04
    // gives about −3 dB.
    return 10.0 * std::log10(sommeMix / sommeFrere);
}

std::array<double, 6> LectureSolo::zonesMoyennes() const
{
    std::array<double, 6> z {};
    for (std::size_t k = 0; k < 6; ++k)
        z[k] = poidsZones > 0.0 ? zones[k] / poidsZones : 0.0;
    return z;
}

void EcouteDuSolo::noterCretes(int numero, const MesuresFrere& m)
{
    // Running maxima over the whole solo, on input and output separately, because `finDeChaine`
    // links plug-ins by comparing these highs.
    auto& c = cretes[numero];
    if (m.entree)
        c.entree = std::max(c.entree, *m.entree);
    if (m.crete)
        c.sortie = std::max(c.sortie, *m.crete);
}

// Walks the chain by matching each output peak to the next input peak. If the sibling leaves at
// −6, one candidate goes from −6.02 to −9 and another from −9.01 to −10, the second is the end.
// Returns 0 when no candidate follows or the sibling's peaks are unknown.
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
            // A candidate whose output matches the sibling's input may be feeding it, so it is not
            // taken as downstream even when its own input matches.
            const auto lu = cretes.find(*c);
            if (lu == cretes.end() || ! proches(lu->second.entree, sortie) || proches(lu->second.sortie, entreeNuvorel))
                continue;
            fin = *c;
            sortie = lu->second.sortie;
            // Erasing invalidates the iterator, hence the immediate break and a fresh scan. Using
            // a candidate once also guarantees that the walk ends.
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
    // The two lists are read in parallel by index, so the shorter one bounds the loop.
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
    // A fader already at its limit and pushed further lands where it was; returning none keeps it
    // out of the request.
    if (std::abs(nouveau - depart) < 1e-9)
        return std::nullopt;
    return nouveau;
}

ChefMix::Ligne& poserFader(ChefMix& chef, int piste, double niveau, const juce::String& raison)
{
    const auto& entree = pisteDe(chef.pistesCompagnon, piste);
    auto& lignes = chef.etatAffiche.lignes;
    auto* ligne = ligneDuFader(lignes, entree.piste);
    // The insertion may move the other rows, so the pointer is taken again from what `insert`
    // returns.
    if (ligne == nullptr)
        ligne = &*lignes.insert(avantLesPlugins(lignes), ligneFader(entree, raison));
    // Gains accumulate across rounds: a row at −6 sent to −4, then to −5, gains 2 and then loses
    // 1, a net +1.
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
    // Levels are read once, before any row changes, so the whole batch starts from the same state.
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
    // The track ids are captured by copy, since the reply may arrive after this function has
    // returned.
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
    // Restricts the update to rows of the tracks in this request; other fader rows are not matched
    // by it.
    prendreFadersFaits(reponse, [&pistes](const Ligne& l) { return std::find(pistes.begin(), pistes.end(), l.piste) != pistes.end(); });
    noterChangement();
    // What was heard while the faders moved is of neither side.
    dernierReleve = debutEtape = hote.horloge().maintenantMs();
    for (auto& s : suiviEquilibres)
        s.lectures.clear();
    for (auto& s : suiviNiveaux)
        s.lectures.clear();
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
        // Looked up once per solo, then reused at each poll; `finirLectureSolo` clears it for the
        // next track.
        if (! ecouteDuSolo.compresseurs)
            ecouteDuSolo.compresseurs = compresseursDeLaPiste(*this, reseau, *nuvorel);
        for (const int numero : *ecouteDuSolo.compresseurs)
            if (const auto aval = reseau.instance(numero))
                if (const auto lu = chefmix::dernieresMesures(*aval))
                {
                    ecouteDuSolo.noterCretes(numero, *lu);
                    // Keyed by sibling and downstream plug-in, 0 meaning the sibling alone. One
                    // reading is kept per possible chain end because the real end is known only
                    // when the solo's peaks are complete.
                    ecouteDuSolo.lectures[{ nuvorel->numero, numero }].prendre(chefmix::lectureEnFinDeChaine(*m, *lu));
                }
        return;
    }
    // Matched by listening at the end of the solo: every candidate listens.
    std::set<int> pris;
    // Siblings already tied to a track are left out, so one cannot be matched twice.
    for (const auto& [i, numero] : associations)
        pris.insert(numero);
    for (const auto& instance : reseau.instances())
        if (instance.plugin == tirvane::reseau::catalogue::NUVOREL && pris.count(instance.numero) == 0
            && ! estLeMaster(instance.piste))
            if (const auto m = chefmix::dernieresMesures(instance))
                ecouteDuSolo.lectures[{ instance.numero, 0 }].prendre(*m);
}

void ChefMix::apparierSolo()
{
    // The analyser's short-term windows close one every 1.02 s; one that
    // began before the restart still holds the sound before the solo.
    constexpr double FENETRE_S = 3.0, MARGE_S = 0.05;
    const auto publiees = hote.copierMesures();
    const double fin = publiees.finFenetreDirect;
    const double courtTerme = publiees.direct.courtTerme;
    // A window is used once, and only if it began after the restart, within 50 ms. With the
    // restart at 10.0 s, one ending at 12.94 began at 9.94 and is refused; one ending at 12.96 is
    // kept.
    if (! std::isfinite(courtTerme) || ! (fin > ecouteDuSolo.finApparie) || fin - FENETRE_S < ecouteDuSolo.fluxRemise - MARGE_S)
        return;
    ecouteDuSolo.finApparie = fin;
    // Stored as power, not dB, so that `finirLectureSolo` can average them directly.
    ecouteDuSolo.fenetres.push_back(std::pow(10.0, courtTerme / 10.0));
    for (auto& [cle, lecture] : ecouteDuSolo.lectures)
        lecture.apparier(courtTerme);
}

bool ChefMix::soloEntendu(double depuisRemiseMs) const
{
    // A sibling's readings are set against two of the analyser's windows; a
    // track without one is heard until two windows 3 s apart agree.
    constexpr std::size_t FENETRES_FRERE = 2, ECART_FENETRES = 3, FENETRES_MAX = 10;
    constexpr double ACCORD_DB = 1.0, AUDIBLE = 1e-7; // −70 LUFS
    if (depuisRemiseMs < dureeMesure * 1000.0)
        return false;
    const auto& f = ecouteDuSolo.fenetres;
    // The cap ends the wait for a track that stays silent or does not settle.
    if (f.size() >= FENETRES_MAX)
        return true;
    // With sibling readings, two windows are enough; 2 s past the measuring time the solo ends
    // even without them.
    if (! ecouteDuSolo.lectures.empty())
        return f.size() >= FENETRES_FRERE || depuisRemiseMs >= (dureeMesure + 2.0) * 1000.0;
    if (f.size() <= ECART_FENETRES)
        return false;
    // Compares the newest window with the one three places earlier, so at least four are needed.
    // Powers 0.010 and 0.012 differ by about 0.8 dB and agree; a silent window does not count as
    // agreement.
    const double a = f[f.size() - 1], b = f[f.size() - 1 - ECART_FENETRES];
    return a > AUDIBLE && b > AUDIBLE && std::abs(10.0 * std::log10(a / b)) <= ACCORD_DB;
}

void ChefMix::finirLectureSolo(int piste)
{
    const auto associee = associations.find(piste);
    const auto& lectures = ecouteDuSolo.lectures;
    // 0 stands for no sibling. A track that has one but got no reading from it enters neither
    // branch and keeps its measurement.
    const int nuvorel = associee != associations.end() ? associee->second : 0;
    const auto propre = lectures.find({ nuvorel, 0 });
    if (nuvorel > 0 && propre != lectures.end())
    {
        auto& lue = lecturesSolo[piste] = propre->second;
        // The analyser heard what the compressors after the sibling left:
        // the reading at the end of its chain is set against it.
        const int aval = ecouteDuSolo.finDeChaine(nuvorel, ecouteDuSolo.compresseurs.value_or(std::vector<int> {}));
        if (const auto fin = lectures.find({ nuvorel, aval }); aval > 0 && fin != lectures.end())
            lue.mesurerApres(fin->second);
    }
    else if (nuvorel == 0 && (std::size_t) piste < mesuresPistes.size())
    {
        // No sibling: its level is the mean of the windows the analyser heard.
        const auto& f = ecouteDuSolo.fenetres;
        double somme = 0.0;
        for (const double p : f)
            somme += p;
        auto& m = mesuresPistes[(std::size_t) piste];
        if (m.valide && ! f.empty() && somme > 0.0)
        {
            // The mean is of powers: windows at −20 and −10 dB average 0.055, about −12.6 dB, not
            // −15.
            m.lufs = 10.0 * std::log10(somme / (double) f.size());
            if (std::isfinite(m.crete))
                m.facteurCrete = m.crete - m.lufs;
        }
    }
    // Comes last, because `lectures`, `propre` and `f` all refer into this object.
    ecouteDuSolo = {};
}

void ChefMix::suivreLeParcours()
{
    // Read once, so the readings taken in this call share the same place in the song.
    const auto position = hote.positionMorceau();
    for (const int numero : freresDuParcours)
        if (const auto frere = reseau.instance(numero))
            if (const auto m = chefmix::dernieresMesures(*frere))
                parcours[numero].prendre(*m, position);
}

void ChefMix::mesurerAuLongCours()
{
    for (const int piste : ordre)
    {
        const auto associee = associations.find(piste);
        const auto k = (std::size_t) piste;
        if (associee == associations.end() || k >= mesuresPistes.size())
            continue;
        const auto* p = chefmix::parcoursDe(*this, associee->second);
        if (p == nullptr)
            continue;
        const auto lue = lecturesSolo.find(piste);
        // The solo measurement is both input and output here: a second run on the same solos would
        // apply the song's correction twice. The fader passed is the one read with the tracks, not
        // where a round has since put it.
        mesuresPistes[k] = chefmix::mesureAuLongCours(mesuresPistes[k], lue != lecturesSolo.end() ? &lue->second : nullptr,
                                                      *p, chefmix::pisteDe(pistesCompagnon, piste).db);
    }
}

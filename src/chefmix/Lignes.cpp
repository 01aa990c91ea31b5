#include "chefmix/Proposition.h"

#include "reseau/Catalogue.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <vector>

// The proposal's track rows and the stereo placement of the tracks that
// carry a volume-and-EQ sibling.

namespace cat = tirvane::reseau::catalogue;
using namespace tirvane::mixauto;

namespace
{

// Where a row's level may end: the sibling's volume range (the host
// fader's is chefmix::FADER_BAS..FADER_HAUT).
constexpr double VOLUME_BAS = -48.0, VOLUME_HAUT = 12.0;
using chefmix::FADER_BAS;
using chefmix::FADER_HAUT;

// A pan the user set beyond this is left where it is.
constexpr float PAN_DEJA_PLACE = 0.5f;

// Placement groups by family: percussion 0, music 1, choirs 2, effects 3;
// -1 is never placed.
constexpr int NB_GROUPES_PAN = 4;
constexpr int GROUPE_PERCUSSIONS = 0, GROUPE_MUSIQUE = 1;
constexpr ParFamille<int> GROUPES_PAN = { -1, -1, 0, -1, -1, -1, 2, 1, 1, 3, -1, 1, -1 };
// Pans by rank among the placed tracks of a group: r0, r1, r2, then r3 on.
constexpr float PANS[NB_GROUPES_PAN][4] = { { 35, 35, 55, 55 }, { 40, 40, 60, 60 }, { 60, 60, 70, 70 }, { 50, 50, 65, 65 } };
// A lone percussion track only leans a little.
constexpr float PAN_PERCUSSION_SEULE = 20.0f;

constexpr const char* RAISON_PLACEMENT = "placement stéréo";

int groupePan(Famille f)
{
    return rang(f) < GROUPES_PAN.size() ? GROUPES_PAN[f] : -1;
}

// Not a number gives the lower limit: a level nobody can read goes down,
// never up.
double limiter(double v, double bas, double haut)
{
    return v >= bas ? std::min(v, haut) : bas;
}

// Right, left, right, left, ... with the group's widths by rank.
float panDuRang(int groupe, int rang)
{
    const float r = PANS[groupe][std::min(rang, 3)];
    return rang % 2 == 0 ? r : -r;
}

} // namespace

namespace chefmix
{

std::vector<Pan> pansProposes(const std::vector<Candidat>& candidats)
{
    std::array<std::vector<Candidat>, NB_GROUPES_PAN> groupes;
    for (const Candidat& c : candidats)
        if (const int g = groupePan(c.famille); g >= 0)
            groupes[(std::size_t) g].push_back(c);

    std::vector<Pan> pans;
    for (int g = 0; g < NB_GROUPES_PAN; ++g)
    {
        auto& groupe = groupes[(std::size_t) g];
        // Equal levels keep the candidates' order: the same solos always give the same pans.
        std::stable_sort(groupe.begin(), groupe.end(), [](const Candidat& a, const Candidat& b) { return a.niveau > b.niveau; });
        if (g == GROUPE_PERCUSSIONS && groupe.size() == 1)
        {
            pans.push_back({ groupe[0].piste, PAN_PERCUSSION_SEULE });
            continue;
        }
        // The loudest music track stays in the centre.
        const std::size_t premier = g == GROUPE_MUSIQUE ? 1 : 0;
        for (std::size_t k = premier; k < groupe.size(); ++k)
            pans.push_back({ groupe[k].piste, panDuRang(g, (int) (k - premier)) });
    }
    return pans;
}

ChefMix::Ligne ligneNuvorel(const PisteCompagnon& entree, int numero, double volume, const juce::String& raison)
{
    ChefMix::Ligne l;
    l.piste = entree.piste;
    l.nom = entree.nom;
    l.plugin = cat::NUVOREL;
    l.idNuvorel = numero;
    l.avant = l.apres = volume;
    l.raison = raison;
    return l;
}

ChefMix::Ligne ligneFader(const PisteCompagnon& entree, const juce::String& raison)
{
    ChefMix::Ligne l;
    l.piste = entree.piste;
    l.nom = entree.nom;
    l.plugin = "fader";
    l.avant = l.apres = entree.db;
    l.valeur = entree.valeur;
    l.raison = raison;
    return l;
}

juce::String suffixePan(float pan)
{
    const double arrondi = std::nearbyint((double) pan);
    // Written in one go: a proposal writes one per track.
    char texte[48];
    std::snprintf(texte, sizeof texte, " \xc2\xb7 pan %c%lld", arrondi < 0.0 ? 'L' : 'R', (long long) std::fabs(arrondi));
    return utf8(texte);
}

} // namespace chefmix

void ChefMix::lignesDesPistes(const chefmix::Registre& registre, const Proposition& proposition, const std::vector<Piste>& pistes)
{
    for (const Reglage& r : proposition.reglagesPistes)
    {
        const auto& entree = chefmix::pisteDe(pistesCompagnon, r.piste);
        Ligne ligne;
        ligne.piste = entree.piste;
        ligne.nom = entree.nom;
        ligne.gain = r.gain;
        ligne.raison = chefmix::utf8(r.raison.c_str());
        ligne.estMaster = r.piste == proposition.pisteSortie;
        // The final clipper holds the output level: its fader is not touched.
        if (ligne.estMaster && idCrestok > 0)
            continue;

        if (const auto it = associations.find(r.piste); it != associations.end())
        {
            ligne.plugin = cat::NUVOREL;
            ligne.idNuvorel = it->second;
            ligne.avant = chefmix::valeurLue(registre, it->second, "volume", 0.0f);
            ligne.apres = limiter(ligne.avant + ligne.gain, VOLUME_BAS, VOLUME_HAUT);
            ligne.eqPresent = r.eqModifiee;
            ligne.eq = r.eq;
            ligne.compresseur = r.compActive;
            ligne.compSeuil = r.compSeuil;
            ligne.compRatio = r.compRatio;
            ligne.compAttaque = r.compAttaque;
            ligne.compRelache = r.compRelache;
            ligne.reductionVisee = r.reductionVisee;
        }
        else
        {
            // A fader the user pulled down, or whose level could not be
            // read, is left where it is (the listening notes say which).
            if (! entree.faderReglable())
                continue;
            ligne.plugin = ligne.estMaster ? "sortie" : "fader";
            ligne.avant = pistes[(std::size_t) r.piste].fader;
            ligne.apres = limiter(ligne.avant + ligne.gain, FADER_BAS, FADER_HAUT);
            ligne.valeur = entree.valeur;
        }
        etatAffiche.lignes.push_back(std::move(ligne));
    }
}

void ChefMix::placerEnStereo(const chefmix::Registre& registre)
{
    std::vector<chefmix::Candidat> candidats;
    for (const auto& [piste, numero] : associations)
    {
        if (piste < 0 || (std::size_t) piste >= famillesProposees.size())
            continue;
        if (std::fabs(chefmix::valeurLue(registre, numero, "pan", 0.0f)) > PAN_DEJA_PLACE)
            continue;
        chefmix::Candidat c;
        c.piste = piste;
        c.famille = famillesProposees[(std::size_t) piste];
        if ((std::size_t) piste < mesuresPistes.size())
        {
            const auto& solo = mesuresPistes[(std::size_t) piste];
            if (solo.valide && std::isfinite(solo.lufs))
                c.niveau = solo.lufs;
        }
        candidats.push_back(c);
    }

    // The pan goes on the last row of its sibling. New rows go after the
    // track rows, before the plug-in rows, in the order of the pans, all at
    // once. {sibling, row} for each row, sorted: the last of a sibling's
    // rows ends its run.
    auto& lignes = etatAffiche.lignes;
    std::vector<std::pair<int, std::size_t>> rangs;
    rangs.reserve(lignes.size());
    for (std::size_t i = 0; i < lignes.size(); ++i)
        rangs.emplace_back(lignes[i].idNuvorel, i);
    std::sort(rangs.begin(), rangs.end());
    const auto derniere = [&rangs](int numero) -> std::optional<std::size_t> {
        const auto fin = std::upper_bound(rangs.begin(), rangs.end(), std::make_pair(numero, std::numeric_limits<std::size_t>::max()));
        if (fin == rangs.begin() || std::prev(fin)->first != numero)
            return std::nullopt;
        return std::prev(fin)->second;
    };
    std::vector<Ligne> nouvelles;
    nouvelles.reserve(candidats.size());
    std::map<int, std::size_t> derniereNouvelle;
    for (const chefmix::Pan& pan : chefmix::pansProposes(candidats))
    {
        const int numero = associations.at(pan.piste);
        Ligne* cible = nullptr;
        if (const auto n = derniereNouvelle.find(numero); n != derniereNouvelle.end())
            cible = &nouvelles[n->second];
        else if (const auto l = derniere(numero))
            cible = &lignes[*l];
        else
        {
            Ligne& nouvelle = nouvelles.emplace_back(
                chefmix::ligneNuvorel(chefmix::pisteDe(pistesCompagnon, pan.piste), numero,
                                      chefmix::valeurLue(registre, numero, "volume", 0.0f), chefmix::utf8(RAISON_PLACEMENT)));
            derniereNouvelle[numero] = nouvelles.size() - 1;
            cible = &nouvelle;
        }
        cible->pan = pan.pan;
        cible->raison += chefmix::suffixePan(pan.pan);
    }
    const auto avant = std::find_if(lignes.begin(), lignes.end(), [](const Ligne& l) { return l.piste < 0; });
    lignes.insert(avant, std::make_move_iterator(nouvelles.begin()), std::make_move_iterator(nouvelles.end()));
}

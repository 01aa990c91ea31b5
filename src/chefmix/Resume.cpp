/*
 * Turns the results of the listening pass into the text that presents the proposal: table rows
 * with their reasons, notes below them and one closing sentence. Rows and notes are appended to
 * etatAffiche, and nothing here clears them. lignesDesPlugins needs the sibling ids, levels and
 * counts to be set already, for instance nbRoles by reglerRoles and nbResquin by reglerResquin.
 * resume counts the rows, so it has to run once they are complete.
 */
#include "chefmix/Proposition.h"

#include "reseau/Catalogue.h"

#include <algorithm>

// The rows of the master and role siblings, the lines under the proposal
// table and the summary sentence.

namespace cat = tirvane::reseau::catalogue;
using namespace tirvane::mixauto;

namespace
{

// The final clipper's ceiling and the loudest target that stays green.
constexpr float PLAFOND_CRESTOK = -1.2f;
constexpr double CIBLE_LA_PLUS_FORTE = -11.4;

constexpr const char* RAISON_EQ_MASTER = "une touche finale (±1,5 dB au plus), seulement si les pistes ne suffisent pas "
                                         "à mettre la couleur au vert dans Quendril";
constexpr const char* RAISON_SPANVEL = "la largeur stéréo du mix, rapprochée des mix pros (le grave au centre, le reste "
                                       "ouvert), réglée à l'écoute";
// Starts with a space because the number of siblings is written directly in front of it.
constexpr const char* RAISON_ROLES =
    " plugins réglés selon leur rôle dès l'écoute : Fulgrin (une basse / 808 « fat » qu'on entend partout), Thwakor "
    "(le punch du kick et de la caisse), Spanvel (grave au centre sur kick / basse), Lumbrel et Sibrak (voix) ; "
    "Crestok / Glorvin / Splinor sur une piste, Gatrel hors voix / caisse claire / toms, Hushven hors des voix : au "
    "neutre. Jamais touchés : tes effets créatifs (Drovank, Shivrel, Warmund, Roomvik, Echovan, Wobbren, Sizzlor) et "
    "ce qui est sur tes retours / bus";
constexpr const char* RAISON_SPLINOR = "le tassement doux de chaque bande (~2 dB sur les crêtes, l'équilibre gardé, "
                                       "comme son AUTO), réglé à l'écoute avant la colle et le volume final";

constexpr const char* SANS_NUVOREL = "Aucun Nuvorel trouvé sur tes pistes : seuls les faders bougent. Pose Nuvorel sur "
                                     "chaque piste pour que je règle aussi l'EQ.";
constexpr const char* SANS_GLORVIN = "Pas de Glorvin sur le master : pas de colle (pose-le sur le master, avant Crestok).";
constexpr const char* SANS_CRESTOK = "Pas de Crestok sur le master : le volume final n'est pas réglé (pose-le sur le "
                                     "master, juste avant Quendril).";

ChefMix::Ligne lignePlugin(const juce::String& nom, const juce::String& plugin, const juce::String& raison)
{
    ChefMix::Ligne l;
    // -1 marks a row that belongs to no companion track; resume leaves such rows out of its track
    // count.
    l.piste = -1;
    l.nom = nom;
    l.plugin = plugin;
    l.raison = raison;
    return l;
}

} // namespace

// Glue depth in dB of reduction, as shown in the Glorvin row. Auto, Appris and any style without a
// case share the 2.0 after the switch.
float colleParStyle(Style style)
{
    switch (style)
    {
        case Style::RapTrap:
        case Style::Electro: return 3.5f;
        case Style::Orchestral: return 1.0f;
        case Style::PopVariete: return 1.5f;
        case Style::Rock: return 2.5f;
        case Style::Auto:
        case Style::Appris: break;
    }
    return 2.0f;
}

// Rows are appended in the order of the tests below, and a sibling whose id is 0 gets no row.
void ChefMix::lignesDesPlugins(const chefmix::Registre& registre)
{
    using chefmix::utf8;
    auto& lignes = etatAffiche.lignes;
    if (idNuvorelMaster > 0)
        lignes.push_back(lignePlugin("Master EQ", cat::NUVOREL, utf8(RAISON_EQ_MASTER)));
    if (idSpanvel > 0)
        lignes.push_back(lignePlugin(cat::SPANVEL, cat::SPANVEL, utf8(RAISON_SPANVEL)));
    if (etatAffiche.nbRoles > 0)
        lignes.push_back(lignePlugin("Autres", utf8("rôles"), juce::String(etatAffiche.nbRoles) + utf8(RAISON_ROLES)));

    proposerPluginsPistes(registre);
    etatAffiche.nbSplinor = 0;

    for (const int numero : splinorsARegler)
    {
        // An instance gone since the listening keeps its row, nameless.
        juce::String nom;
        if (const auto* instance = chefmix::instanceDe(registre, numero))
            nom = estLeMaster(instance->piste) ? juce::String("Master") : instance->piste;
        auto ligne = lignePlugin(nom, cat::SPLINOR, utf8(RAISON_SPLINOR));
        // Each Splinor has its own row, whereas the role and resonance siblings share one row with
        // a count. The name can be empty or the same for two instances, so the number is what ties
        // a row to its sibling.
        ligne.idPlugin = numero;
        lignes.push_back(std::move(ligne));
    }
    if (etatAffiche.nbResquin > 0)
        lignes.push_back(lignePlugin(cat::RESQUIN, cat::RESQUIN,
                                     utf8("les résonances calmées sur ") + juce::String(etatAffiche.nbResquin)
                                         + (etatAffiche.nbResquin >= 2 ? " pistes" : " piste")
                                         + utf8(" dès l'écoute (onglet Voix ou Instrument, zone traitée selon "
                                                "l'instrument : le grave du kick et de la basse n'est pas touché)")));
    // Three numbers are live: the kick peak, the master ceiling and the glue for the style, such
    // as 3.5 for RapTrap. The ratio, times and filter are fixed words in the text, so they must be
    // edited here if the settings sent to Glorvin change.
    if (idGlorvin > 0)
        lignes.push_back(lignePlugin(cat::GLORVIN, cat::GLORVIN,
                                     utf8("le kick à ") + virgule(creteKick, 0) + " dB, le mix lui arrive sous "
                                         + virgule(plafondMaster, 0) + utf8(" dB (mesuré), puis la colle : ~")
                                         + virgule(colleParStyle(etatAffiche.style), 1)
                                         + utf8(" dB de réduction (2:1 · 30 ms · release Auto · SC HPF 90 Hz), réglée "
                                                "à l'écoute")));
    // The smaller of the two targets is the quieter one: a host target of -9 is shown as -11.4,
    // while -14 stays -14.
    if (idCrestok > 0)
        lignes.push_back(lignePlugin(cat::CRESTOK, cat::CRESTOK,
                                     "le volume final : " + virgule(std::min(CIBLE_LA_PLUS_FORTE, (double) hote.cibleLufs()), 1)
                                         + utf8(" LUFS (le plus fort qui reste au vert dans Quendril), Ceiling ")
                                         + virgule(PLAFOND_CRESTOK, 1) + utf8(" dBTP, réglé à l'écoute")));
}

// Remarks from the proposal come first, then a note for each thing that is absent: Nuvorel on the
// tracks, Glorvin, Crestok. Several can appear together.
void ChefMix::lignesSousLeTableau(const Proposition& proposition)
{
    auto& journal = etatAffiche.journal;
    for (const std::string& remarque : proposition.remarques)
        journal.add(chefmix::utf8(remarque.c_str()));
    if (associations.empty())
        journal.add(chefmix::utf8(SANS_NUVOREL));
    if (idGlorvin == 0)
        journal.add(chefmix::utf8(SANS_GLORVIN));
    if (idCrestok == 0)
        journal.add(chefmix::utf8(SANS_CRESTOK));
}

juce::String ChefMix::resume(const Proposition& proposition, Style styleMix) const
{
    using chefmix::utf8;
    const auto& lignes = etatAffiche.lignes;
    if (lignes.empty())
        return utf8("Ton mix est déjà équilibré pour Quendril : rien à bouger.");
    const juce::String nomDuStyle = utf8(nomStyle(etatAffiche.style));
    // styleMix only decides the wording; the name comes from etatAffiche.style. With Auto the
    // sentence speaks of the learned balance and gives that style in brackets as guessed,
    // otherwise the name stands alone.
    const juce::String style =
        styleMix == Style::Auto ? utf8("équilibre appris sur des mix pros (") + nomDuStyle + utf8(" deviné)") : nomDuStyle;
    // With five track rows, one master row and one Glorvin row the count is 5: the Glorvin row
    // fails the piste test and the master row fails the estMaster test.
    const auto pistes = std::count_if(lignes.begin(), lignes.end(), [](const Ligne& l) { return l.piste >= 0 && ! l.estMaster; });
    return juce::String((int) pistes) + (pistes >= 2 ? utf8(" pistes à régler") : utf8(" piste à régler"))
           + utf8(" · référence : ") + utf8(proposition.ancre.c_str()) + utf8(" · style ") + style
           + utf8(". Clique sur « Écouter l'après » : tout se règle, tu compares, tu gardes ou tu annules.");
}

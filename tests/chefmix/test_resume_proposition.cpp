// The rows of the master and role plug-ins, the lines under the table, the
// summary sentence and the conductor's numbers in text.

#include "PropositionStudio.h"
#include "chefmix/Proposition.h"

#include <gtest/gtest.h>

using namespace essai;
using chefmix::utf8;
using tirvane::mixauto::Style;

// Checks the text a proposal shows: number formatting, the rows of the master and role plug-ins,
// the journal lines and the summary sentence. Most tests fill a PropositionStudio with track
// measurements, put plug-in numbers, counts, style and target on the conductor and its host, then
// call calculer() and read the state it returns. That setup has to come before calculer(), since
// the rows and sentences are built from it. lignesPlugins() drops the track rows so that the
// expected tables hold plug-in rows alone, and comparer() checks them one by one, in order.
TEST(Virgule, ChiffresVirguleEtMoins)
{
    // The minus sign is U+2212 written as UTF-8 bytes. Its literal is cut before the digits
    // because a hex escape swallows every hex digit after it, so the 12 would become part of the
    // last byte's escape.
    const struct
    {
        double x;
        // Zero decimals does not round to a whole number: 2.5 stays 2,5 and 1234567 comes out with
        // six significant digits. With decimals, an exact half goes to the even digit (0.25 gives
        // 0,2 and 0.125 gives 0,12), and -0.04 keeps its sign once rounded to zero.
        int decimales;
        const char* texte;
    } cas[] = {
        { -12, 0, "\xe2\x88\x92" "12" }, { 1.5, 1, "1,5" },    { -11.5, 1, "\xe2\x88\x92" "11,5" },
        { 2, 1, "2,0" },                 { -0.04, 1, "\xe2\x88\x92" "0,0" }, { 0.25, 1, "0,2" },
        { 2.5, 0, "2,5" },               { -6, 0, "\xe2\x88\x92" "6" },      { 1234567, 0, "1,23457e+06" },
        { 0.125, 2, "0,12" },            { -1.2f, 1, "\xe2\x88\x92" "1,2" }, { 0, 0, "0" },
    };
    for (const auto& c : cas)
        EXPECT_EQ(virgule(c.x, c.decimales), utf8(c.texte)) << c.x << " / " << c.decimales;
}

namespace
{

// Begins with a space because the row puts the number of roles straight in front of it.
const juce::String ROLES =
    utf8(" plugins réglés selon leur rôle dès l'écoute : Fulgrin (une basse / 808 « fat » qu'on entend partout), Thwakor "
         "(le punch du kick et de la caisse), Spanvel (grave au centre sur kick / basse), Lumbrel et Sibrak (voix) ; "
         "Crestok / Glorvin / Splinor sur une piste, Gatrel hors voix / caisse claire / toms, Hushven hors des voix : au "
         "neutre. Jamais touchés : tes effets créatifs (Drovank, Shivrel, Warmund, Roomvik, Echovan, Wobbren, Sizzlor) et "
         "ce qui est sur tes retours / bus");
const juce::String SPLINOR = utf8("le tassement doux de chaque bande (~2 dB sur les crêtes, l'équilibre gardé, comme son "
                                  "AUTO), réglé à l'écoute avant la colle et le volume final");

struct Attendue
{
    juce::String nom, plugin, raison;
    // Rows that leave this out of the expected table are checked against 0; only the Splinor rows
    // carry the number of their instance.
    int idPlugin = 0;
};

// A negative track number marks a row that belongs to a plug-in and not to a track. The order of
// the state is kept, so comparer() can check it too.
std::vector<Attendue> lignesPlugins(const ChefMix::Etat& etat)
{
    std::vector<Attendue> lignes;
    for (const auto& l : etat.lignes)
        if (l.piste < 0)
            lignes.push_back({ l.nom, l.plugin, l.raison, l.idPlugin });
    return lignes;
}

void comparer(const std::vector<Attendue>& obtenues, const std::vector<Attendue>& attendues)
{
    // Stops before the loop when the sizes differ, since the loop indexes both lists. It leaves
    // this function only; the calling test goes on.
    ASSERT_EQ(obtenues.size(), attendues.size());
    for (std::size_t k = 0; k < attendues.size(); ++k)
    {
        SCOPED_TRACE(attendues[k].nom);
        EXPECT_EQ(obtenues[k].nom, attendues[k].nom);
        EXPECT_EQ(obtenues[k].plugin, attendues[k].plugin);
        EXPECT_EQ(obtenues[k].raison, attendues[k].raison);
        EXPECT_EQ(obtenues[k].idPlugin, attendues[k].idPlugin);
    }
}

} // namespace

TEST(LignesPlugins, ToutesDansLeurOrdre)
{
    PropositionStudio s;
    // Its peak already where the master plug-ins aim it: nothing moves.
    s.piste("Kick", mesure(-20, -12));
    s.chef.mesureMix = mesure(-20, -12);
    s.chef.idCrestok = s.plugin("Crestok", "Stereo Out");
    s.chef.idGlorvin = s.plugin("Glorvin", "Stereo Out");
    s.chef.idSpanvel = s.plugin("Spanvel", "Stereo Out");
    s.chef.idNuvorelMaster = s.plugin("Nuvorel", "Stereo Out");
    const int surMaster = s.plugin("Splinor", "Master Bus");
    const int surBus = s.plugin("Splinor", "Drum Bus");
    // The rows follow the order of this list, not the order of connection, and 99 is a number that
    // no sibling has.
    s.chef.splinorsARegler = { surBus, 99, surMaster };
    s.chef.etatAffiche.nbRoles = 3;
    s.chef.etatAffiche.nbResquin = 1;
    // A count left from before: the calculation must bring it back to 0, whereas the two counts
    // above are read into the texts.
    s.chef.etatAffiche.nbSplinor = 4;
    s.banc.hote.style = 4;
    s.banc.hote.cible = -11.5f;

    const auto& etat = s.calculer();
    // The bus instance keeps its track's name, while the one on "Master Bus" is shown as "Master".
    comparer(lignesPlugins(etat),
             {
                 { "Master EQ", "Nuvorel",
                   utf8("une touche finale (±1,5 dB au plus), seulement si les pistes ne suffisent pas à mettre la couleur au "
                        "vert dans Quendril") },
                 { "Spanvel", "Spanvel",
                   utf8("la largeur stéréo du mix, rapprochée des mix pros (le grave au centre, le reste ouvert), réglée à "
                        "l'écoute") },
                 { "Autres", utf8("rôles"), "3" + ROLES },
                 { "Drum Bus", "Splinor", SPLINOR, surBus },
                 // No longer connected: the row stays, without a name.
                 { "", "Splinor", SPLINOR, 99 },
                 { "Master", "Splinor", SPLINOR, surMaster },
                 { "Resquin", "Resquin",
                   utf8("les résonances calmées sur 1 piste dès l'écoute (onglet Voix ou Instrument, zone traitée selon "
                        "l'instrument : le grave du kick et de la basse n'est pas touché)") },
                 { "Glorvin", "Glorvin",
                   utf8("le kick à −12 dB, le mix lui arrive sous −6 dB (mesuré), puis la colle : ~1,5 dB de réduction (2:1 "
                        "· 30 ms · release Auto · SC HPF 90 Hz), réglée à l'écoute") },
                 { "Crestok", "Crestok",
                   utf8("le volume final : −11,5 LUFS (le plus fort qui reste au vert dans Quendril), Ceiling −1,2 dBTP, "
                        "réglé à l'écoute") },
             });
    EXPECT_EQ(etat.nbSplinor, 0);
    // With the kick at its aimed peak no track row is made, so lignesPlugins() has filtered
    // nothing out here.
    for (const auto& l : etat.lignes)
        EXPECT_EQ(l.piste, -1);
}

TEST(LignesPlugins, TextesSelonStyleCibleEtNombre)
{
    struct Cas
    {
        int style;
        float cible;
        int resquins;
        const char* colle;
        const char* volume;
        const char* pistes;
    };
    // The target is not simply echoed: -14 and -12.5 are shown as they are, but -9 comes out as
    // −11,4. The space that ends the last text matters, as "sur 1 pistes" would not contain it.
    const Cas cas[] = {
        { 1, -14.0f, 2, "~3,5 dB", "final : −14,0 LUFS", "sur 2 pistes" },
        { 3, -12.5f, 3, "~1,0 dB", "final : −12,5 LUFS", "sur 3 pistes" },
        { 5, -9.0f, 1, "~2,5 dB", "final : −11,4 LUFS", "sur 1 piste " },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.style);
        PropositionStudio s;
        s.piste("Kick", mesure(-20, -8));
        s.chef.idGlorvin = s.plugin("Glorvin", "Master");
        s.chef.idCrestok = s.plugin("Crestok", "Master");
        s.chef.etatAffiche.nbResquin = c.resquins;
        s.banc.hote.style = c.style;
        s.banc.hote.cible = c.cible;
        const auto lignes = lignesPlugins(s.calculer());
        // The rows are then read by position: Resquin, Glorvin, Crestok.
        ASSERT_EQ(lignes.size(), 3u);
        EXPECT_TRUE(lignes[0].raison.contains(utf8(c.pistes))) << lignes[0].raison;
        EXPECT_TRUE(lignes[1].raison.contains(utf8(c.colle))) << lignes[1].raison;
        EXPECT_TRUE(lignes[2].raison.contains(utf8(c.volume))) << lignes[2].raison;
    }
    // The table above never shows 2 dB of glue, so the automatic and learned styles are asked
    // directly.
    EXPECT_EQ(colleParStyle(Style::Auto), 2.0f);
    EXPECT_EQ(colleParStyle(Style::Appris), 2.0f);
    EXPECT_EQ(colleParStyle(Style::Electro), 3.5f);
}

TEST(LignesSousLeTableau, NotesRemarquesPuisPluginsManquants)
{
    // Listed in the order in which the journal must give them.
    const juce::String manquants[] = {
        utf8("Aucun Nuvorel trouvé sur tes pistes : seuls les faders bougent. Pose Nuvorel sur chaque piste pour que je "
             "règle aussi l'EQ."),
        utf8("Pas de Glorvin sur le master : pas de colle (pose-le sur le master, avant Crestok)."),
        utf8("Pas de Crestok sur le master : le volume final n'est pas réglé (pose-le sur le master, juste avant Quendril)."),
    };
    for (const bool tout : { false, true })
    {
        SCOPED_TRACE(tout ? "tout est la" : "rien");
        PropositionStudio s;
        s.chef.notesEcoute.add("note d'écoute");
        s.piste("Kick", mesure(-20, -8));
        // A track without a usable loudness counts as silent: it gets a remark, not a gain of its
        // own.
        s.piste("Ghost", mesure(NAN_));
        s.chef.mesureMix = mesure(-20, -8);
        if (tout)
        {
            // One Nuvorel on a single track is enough to remove the first missing plug-in line.
            s.nuvorel(0);
            s.chef.idGlorvin = s.plugin("Glorvin", "Master");
            s.chef.idCrestok = s.plugin("Crestok", "Master");
        }
        const auto& journal = s.calculer().journal;
        juce::StringArray attendu { "note d'écoute" };
        // The engine's remarks: the silent track, and the common gain when the kick is aimed at.
        attendu.add(utf8("Ghost : muette sur ce passage, ") + (tout ? "suit le mix d'un bloc" : utf8("pas touchée")));
        // The kick peaks at -8 and is aimed at -12, hence -4 dB for the whole mix, the silent
        // track included.
        if (tout)
            attendu.add(utf8("Tout le mix -4,0 dB d'un bloc : le kick tape à -12 dB, les autres pistes autour, le master "
                             "sous -6 dB avant Glorvin et Crestok"));
        else
        {
            // Without the master plug-ins the kick is not brought to -12, so its peak of -8 moves
            // nothing.
            attendu.add(utf8("Chaque famille est déjà à sa place par rapport au kick : rien à bouger."));
            for (const auto& m : manquants)
                attendu.add(m);
        }
        // The whole list is compared, so an extra line or another order fails as well.
        EXPECT_EQ(journal, attendu);
    }
}

TEST(Resume, TexteSelonLesLignesEtLeStyle)
{
    struct Cas
    {
        const char* nom;
        int style;
        bool voix, spanvel;
        const char* attendu;
    };
    // The short sentence needs a proposal without rows: a Spanvel alone already brings the
    // invitation to listen, with "0 piste" in the singular. The automatic style names the learned
    // balance and adds the guessed style in brackets.
    const Cas cas[] = {
        { "rien a bouger", 4, false, false, "Ton mix est déjà équilibré pour Quendril : rien à bouger." },
        { "seulement des plugins", 4, false, true,
          "0 piste à régler · référence : le kick (Kick) · style pop / variété. Clique sur « Écouter l'après » : tout se "
          "règle, tu compares, tu gardes ou tu annules." },
        { "une piste, style choisi", 5, true, false,
          "1 piste à régler · référence : le kick (Kick) · style rock. Clique sur « Écouter l'après » : tout se règle, tu "
          "compares, tu gardes ou tu annules." },
        { "style automatique", 0, true, false,
          "1 piste à régler · référence : le kick (Kick) · style équilibre appris sur des mix pros (rap / trap deviné). "
          "Clique sur « Écouter l'après » : tout se règle, tu compares, tu gardes ou tu annules." },
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.nom);
        PropositionStudio s;
        s.piste("Kick", mesure(-20, -8));
        // With the kick alone, the mix is as loud as the kick.
        double mix = -20;
        if (c.voix)
        {
            // Off its place by a few dB.
            s.piste("Vox", mesure(-24, -10));
            // Loudness adds up as energy: -20 and -24 give 0.01 + 0.00398, about -18.5. The mix
            // then agrees with its two audible tracks.
            mix = 10.0 * std::log10(std::pow(10.0, -2.0) + std::pow(10.0, -2.4));
            // Its output row keeps the loudness and is no track to set.
            s.piste("Stereo Out", mesure(NAN_));
        }
        s.chef.mesureMix = mesure(mix, -2);
        if (c.spanvel)
            s.chef.idSpanvel = s.plugin("Spanvel", "Master");
        s.banc.hote.style = c.style;
        EXPECT_EQ(s.calculer().texteEtat, utf8(c.attendu));
    }
}

TEST(Resume, NomsDesStyles)
{
    EXPECT_STREQ(tirvane::mixauto::nomStyle(Style::RapTrap), "rap / trap");
    EXPECT_STREQ(tirvane::mixauto::nomStyle(Style::Rock), "rock");
    EXPECT_STREQ(tirvane::mixauto::nomStyle(Style::Appris), "tes références");
    EXPECT_STREQ(tirvane::mixauto::nomStyle(Style::Auto), "auto");
    // A value outside the enumeration falls back to "auto" and must not read past the known names.
    EXPECT_STREQ(tirvane::mixauto::nomStyle((Style) 9), "auto");
}

// The listening roles in the studio: the master chain at rest, the
// resonance siblings and every track sibling in its role, the siblings that
// belong to the user, and nothing set whose value before is unknown.

#include "PistesLues.h"
#include "FreresAuStudio.h"
#include "studio/Studio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

using freres::carte;
using freres::envois;
using freres::utf8;
using tirvane::mixauto::Intensite;
using tirvane::reseau::objet;

// Pins what the conductor sends, saves and leaves alone when it puts sibling plug-ins into their
// listening roles. Most tests connect siblings with chosen published values to a bench, call
// masterAuRepos(), reglerResquin() or reglerRoles() directly, and read back the messages each
// sibling was sent. The same calls fill lists that the tests compare too: masterSauve for the
// master chain, originaux for the values before, appliques for the values set. A value has to be
// saved before it is replaced, and one that was never published cannot be. The last test runs the
// three steps on a simulated studio, then writes the saved lists back.
const freres::Valeurs GATREL_USINE = {
    { "seuil", -40 },  { "plage", -40 },      { "ratio", 30 },       { "attaque", 1 },   { "maintien", 30 },
    { "relache", 150 }, { "hysteresis", 4 },  { "anticipation", 2 }, { "detection", 0 }, { "hpf", 20 },
    { "lpf", 20000 },   { "ecoute", 0 },      { "externe", 0 },      { "mix", 100 },     { "sortie", 0 },
};
// Serves both as the reference for the factory cases and as the starting state of the denoisers in
// the role tests.
const freres::Valeurs HUSHVEN_USINE = {
    { "reduction", 12 }, { "sensibilite", 5 }, { "lissage", 50 }, { "ronflement", 0 }, { "harmoniques", 6 },
    { "adaptatif", 1 },  { "apprendre", 0 },   { "ecoute", 0 },   { "mix", 100 },      { "sortie", 0 },
};
// Four bands with the same seven settings each, but with attack and release times that shorten
// from band 1 to band 4, so the factory values of one band cannot stand for another's.
const freres::Valeurs SPLINOR_USINE = {
    { "mix", 100 },      { "sortie", 0 },     { "delta", 0 },
    { "seuil1", 0 },     { "ratio1", 2 },     { "gain1", 0 },  { "attaque1", 25 }, { "relache1", 250 }, { "solo1", 0 }, { "bypass1", 0 },
    { "seuil2", 0 },     { "ratio2", 2 },     { "gain2", 0 },  { "attaque2", 15 }, { "relache2", 180 }, { "solo2", 0 }, { "bypass2", 0 },
    { "seuil3", 0 },     { "ratio3", 2 },     { "gain3", 0 },  { "attaque3", 8 },  { "relache3", 120 }, { "solo3", 0 }, { "bypass3", 0 },
    { "seuil4", 0 },     { "ratio4", 2 },     { "gain4", 0 },  { "attaque4", 4 },  { "relache4", 80 },  { "solo4", 0 }, { "bypass4", 0 },
};

// ---- Factory values.

struct CasUsine
{
    // Also becomes the name of the GoogleTest case, so it must be unique and hold only letters,
    // digits and underscores.
    const char* nom;
    const char* produit;
    juce::var parametres;
    // True when the instance must count as set by the user, and so be left alone.
    bool deLui;
};

// The pairs close in on the tolerance: 0.04 away from the factory value still counts as factory,
// 0.06 does not. The gate's lpf is looser, with 19999.5 accepted and 19998.9 refused, while its
// hpf is already the user's at 21 instead of 20. A setting that was never published makes the
// whole instance the user's, because nothing proves it is at its factory value.
const CasUsine CAS_USINE[] = {
    { "gatrel_usine", "Gatrel", carte(GATREL_USINE), false },
    { "gatrel_lpf19999_5", "Gatrel", freres::avec(carte(GATREL_USINE), "lpf", 19999.5), false },
    { "gatrel_lpf19998_9", "Gatrel", freres::avec(carte(GATREL_USINE), "lpf", 19998.9), true },
    { "gatrel_seuilMoins40_04", "Gatrel", freres::avec(carte(GATREL_USINE), "seuil", -40.04), false },
    { "gatrel_seuilMoins40_06", "Gatrel", freres::avec(carte(GATREL_USINE), "seuil", -40.06), true },
    { "gatrel_hpf21", "Gatrel", freres::avec(carte(GATREL_USINE), "hpf", 21), true },
    { "gatrel_sortieJamaisPubliee", "Gatrel", freres::sans(carte(GATREL_USINE), "sortie"), true },
    { "hushven_usine", "Hushven", carte(HUSHVEN_USINE), false },
    { "hushven_reduction12_04", "Hushven", freres::avec(carte(HUSHVEN_USINE), "reduction", 12.04), false },
    { "hushven_reduction12_06", "Hushven", freres::avec(carte(HUSHVEN_USINE), "reduction", 12.06), true },
    { "hushven_ronflement50", "Hushven", freres::avec(carte(HUSHVEN_USINE), "ronflement", 1), true },
    { "hushven_sansParametres", "Hushven", juce::var(), true },
    { "splinor_usine", "Splinor", carte(SPLINOR_USINE), false },
    { "splinor_solo3JamaisPublie", "Splinor", freres::sans(carte(SPLINOR_USINE), "solo3"), true },
    { "splinor_relache4_80_04", "Splinor", freres::avec(carte(SPLINOR_USINE), "relache4", 80.04), false },
    { "splinor_attaque2_16", "Splinor", freres::avec(carte(SPLINOR_USINE), "attaque2", 16), true },
    { "splinor_mix99", "Splinor", freres::avec(carte(SPLINOR_USINE), "mix", 99), true },
};

// GoogleTest finds this through the type's namespace and prints the case name in a failure, not
// the raw bytes of the struct.
void PrintTo(const CasUsine& cas, std::ostream* os) { *os << cas.nom; }

class Usine : public testing::TestWithParam<CasUsine>
{
};

TEST_P(Usine, ReglagesDeLUtilisateur)
{
    const auto& cas = GetParam();
    studio::Banc banc;
    const int n = freres::brancher(banc, cas.produit, "Lead Vox", cas.parametres);
    const std::string produit = cas.produit;
    // Each product has its own question on the conductor; whatever is neither Gatrel nor Hushven
    // is asked as a Splinor.
    const auto deLui = [&](int numero) {
        return produit == "Gatrel" ? banc.chef->gatrelDeLui(numero)
               : produit == "Hushven" ? banc.chef->debruiteurDeLui(numero)
                                      : banc.chef->splinorDeLui(numero);
    };
    EXPECT_EQ(deLui(n), cas.deLui);
    // An instance that is not listed publishes nothing: never at its factory values.
    EXPECT_TRUE(deLui(n + 1));
}

INSTANTIATE_TEST_SUITE_P(Roles, Usine, testing::ValuesIn(CAS_USINE),
                         [](const testing::TestParamInfo<CasUsine>& cas) { return std::string(cas.param.nom); });

// ---- The master chain at rest.

const freres::Valeurs GLORVIN = { { "threshold", -12 }, { "ratio", 2 }, { "attack", 30 }, { "release", 200 },
                                  { "makeUp", 1.5 },    { "mix", 80 },  { "scHpf", 90 } };
// All five values are expected in the saved list, although only entree and delta are sent to put
// the clipper at rest.
const freres::Valeurs CRESTOK = { { "entree", 3 }, { "plafond", -1 }, { "caractere", 40 }, { "douceur", 20 }, { "delta", 0 } };
// A width and an EQ on the master that an earlier mix left set.
const freres::Valeurs SPANVEL = { { "coupe1", 120 },   { "elargir1", 0 },  { "elargir2", 40 }, { "elargir3", 100 },
                                  { "elargir4", 60 },  { "mono1", 100 },   { "mono2", 0 },     { "mono3", 0 },
                                  { "mono4", 0 } };
// graveFreq is published but expected neither in the messages nor in the saved list: the EQ is set
// aside through its gains alone.
const freres::Valeurs EQ_MASTER = { { "graveFreq", 55 },    { "graveGain", 1 },   { "cloche3Gain", -0.5 },
                                    { "cloche1Gain", -1.5 }, { "cloche2Gain", 1.5 }, { "aiguGain", 0.5 } };

struct CasMaster
{
    const char* nom;
    // Leaves "delta" out of what the clipper publishes, so its value before is unknown.
    bool crestokSansDelta;
    // When false the plug-ins are still connected, but the conductor is not told which ones form
    // the master chain, and nothing may be sent to them.
    bool avecMaster;
    // The first three are the messages expected by each sibling, an empty text meaning none; sauve
    // is the saved list, written as number:parameter=value.
    std::string glorvin, crestok, splinor, sauve;
    // How many values could not be saved in this pass alone.
    int nonSauvees;
    // largeur is both an expectation and a switch: when it is empty, the test does not give the
    // conductor the master's width and EQ at all.
    std::string largeur = {}, eq = {}, sauveLargeurEtEq = {};
};

// The width and EQ set aside: each band's width, each EQ gain, at 0.
const char* const LARGEUR_NEUTRE = "elargir1=0 elargir2=0 elargir3=0 elargir4=0 mono1=0 mono2=0 mono3=0 mono4=0";
const char* const EQ_NEUTRE = "graveGain=0 cloche3Gain=0 cloche1Gain=0 cloche2Gain=0 aiguGain=0";
// Starts with a space because it is joined to the end of sauve. The 5 and 6 are the connection
// numbers of the Spanvel and the Nuvorel.
const char* const LARGEUR_ET_EQ_SAUVES =
    " 5:elargir1=0 5:elargir2=40 5:elargir3=100 5:elargir4=60 5:mono1=100 5:mono2=0 5:mono3=0 5:mono4=0"
    " 6:graveGain=1 6:cloche3Gain=-0.5 6:cloche1Gain=-1.5 6:cloche2Gain=1.5 6:aiguGain=0.5";

// The glue compressor goes from mix 80 to 0: the message holds mix alone, while its seven settings
// are saved. In the second case only the clipper's delta is lost, hence a count of 1 and no delta
// in either text.
const CasMaster CAS_MASTER[] = {
    // The width and the EQ of the master are set aside too: a track's solo
    // is then what its siblings hear, before the master.
    { "toutPublie", false, true, "mix=0", "entree=0 delta=0", "mix=0",
      "2:threshold=-12 2:ratio=2 2:attack=30 2:release=200 2:makeUp=1.5 2:mix=80 2:scHpf=90 "
      "3:entree=3 3:plafond=-1 3:caractere=40 3:douceur=20 3:delta=0 4:mix=70",
      0, LARGEUR_NEUTRE, EQ_NEUTRE, LARGEUR_ET_EQ_SAUVES },
    // The clipper's "delta" was never published: it could not be put back,
    // so it is not touched.
    { "deltaJamaisPublie", true, true, "mix=0", "entree=0", "mix=0",
      "2:threshold=-12 2:ratio=2 2:attack=30 2:release=200 2:makeUp=1.5 2:mix=80 2:scHpf=90 "
      "3:entree=3 3:plafond=-1 3:caractere=40 3:douceur=20 4:mix=70",
      1 },
    { "sansMaster", false, false, "", "", "", "", 0 },
};

void PrintTo(const CasMaster& cas, std::ostream* os) { *os << cas.nom; }

class MasterAuRepos : public testing::TestWithParam<CasMaster>
{
};

// Starts from leftovers of an earlier pass, so each case also proves that the saved list and the
// count of unsaved values begin afresh. Without that, the old mix of 12 would be written back in
// place of 80, and the five notes would add to the count.
TEST_P(MasterAuRepos, SauveDAbordPuisNeutre)
{
    const auto& cas = GetParam();
    studio::Banc banc;
    // The companion comes first, which gives the siblings below the numbers 2 to 6. The expected
    // texts hold these numbers, so another order of connection would break them.
    banc.reseau.brancher(studio::bonjourCompagnon());
    const int glorvin = freres::brancher(banc, "Glorvin", "Stereo Out", carte(GLORVIN));
    const auto crestok = carte(CRESTOK);
    const int clipper = freres::brancher(banc, "Crestok", "Stereo Out", cas.crestokSansDelta ? freres::sans(crestok, "delta") : crestok);
    // 70 and not the factory 100, so that the saved value can only come from what this instance
    // published.
    const int splinor = freres::brancher(banc, "Splinor", "Stereo Out", freres::avec(carte(SPLINOR_USINE), "mix", 70));
    const int spanvel = freres::brancher(banc, "Spanvel", "Stereo Out", carte(SPANVEL));
    const int eq = freres::brancher(banc, "Nuvorel", "Stereo Out", carte(EQ_MASTER));
    auto& chef = *banc.chef;
    if (cas.avecMaster)
    {
        chef.idGlorvin = glorvin;
        chef.idCrestok = clipper;
        chef.idSplinorMaster = splinor;
        if (! cas.largeur.empty())
        {
            chef.idSpanvel = spanvel;
            chef.idNuvorelMaster = eq;
        }
    }
    chef.masterSauve = { { glorvin, "mix", 12.0f } }; // left from an earlier pass
    // Five distinct values noted as unsaved before the pass; none of them may remain in the count
    // afterwards.
    for (int numero = 101; numero <= 105; ++numero)
        chef.noterNonSauvee(numero, "volume");

    chef.masterAuRepos();

    EXPECT_EQ(envois(banc, glorvin), cas.glorvin);
    EXPECT_EQ(envois(banc, clipper), cas.crestok);
    EXPECT_EQ(envois(banc, splinor), cas.splinor);
    EXPECT_EQ(envois(banc, spanvel), cas.largeur);
    EXPECT_EQ(envois(banc, eq), cas.eq);
    // The width and EQ part is empty in the cases that do not use them, so one comparison fits all
    // three.
    EXPECT_EQ(freres::texte(chef.masterSauve), cas.sauve + cas.sauveLargeurEtEq);
    EXPECT_EQ(chef.valeursNonSauvees(), cas.nonSauvees);
    // The master gets its values back when the solos end, not from the undo lists.
    EXPECT_TRUE(chef.appliques.empty());
    EXPECT_TRUE(chef.originaux.empty());
}

INSTANTIATE_TEST_SUITE_P(Roles, MasterAuRepos, testing::ValuesIn(CAS_MASTER),
                         [](const testing::TestParamInfo<CasMaster>& cas) { return std::string(cas.param.nom); });

// ---- The resonance siblings.

juce::var pistes(std::initializer_list<const char*> noms)
{
    juce::Array<juce::var> liste;
    // Track ids run from 1 in the order of the names. The test then uses the same names as the
    // siblings' tracks, so that the two can be matched.
    int id = 1;
    for (const char* nom : noms)
        liste.add(tirvane::reseau::objet({ { "piste", id++ }, { "nom", nom }, { "db", 0.0 }, { "valeur", 800 } }));
    return liste;
}

// Five resonance siblings, of which three are set: the voice, the hats and the kick. The other two
// publish nothing or sit on a track declared as a bus. Unlike a role preset, these settings are
// taken one by one: the hats lack retrait, so the four known values are set and the fifth is
// counted as unsaved.
TEST(Resquin, ParFamilleEtSeulementCeQuiEstSauve)
{
    studio::Banc banc;
    banc.reseau.brancher(studio::bonjourCompagnon());
    // Every parameter published at 7, a value that no preset uses, so a saved 7 can be told from a
    // value that was set.
    const auto tout = carte({ "mode", "resonances", "bas", "haut", "retrait" }, 7);
    const int voix = freres::brancher(banc, "Resquin", "Lead Vox", tout);
    const int charley = freres::brancher(banc, "Resquin", "Hats", freres::sans(tout, "retrait"));
    // Publishes no parameter: it receives nothing, and its missing values are not counted as
    // unsaved either.
    const int muet = freres::brancher(banc, "Resquin", "Pad", carte({}, 0));
    const int riser = freres::brancher(banc, "Resquin", "FX Riser", tout);
    // The user says "bus" in the volume-and-EQ sibling's instrument menu.
    freres::brancher(banc, "Nuvorel", "FX Riser", carte({ { "instrument", 12 } }));
    const int kick = freres::brancher(banc, "Resquin", "Kick In", tout);
    auto& chef = *banc.chef;
    chef.pistesCompagnon = essai::pistesLues(pistes({ "Lead Vox", "Hats", "Pad", "FX Riser", "Kick In" }));
    // Needs the track list of the line above, so the two cannot be swapped.
    chef.resquinParPiste = chef.associer("Resquin");
    chef.appliques = { { 99, "mix", 1.0f } }; // left from an earlier pass
    chef.originaux = { { voix, "bas", 250.0f } }; // saved before: that value wins

    chef.reglerResquin();

    // The voice is treated from 100 Hz with mode 0, the others with mode 1. The kick starts at 150
    // and the hats at 2000, which leaves the range below them untouched.
    EXPECT_EQ(envois(banc, voix), "mode=0 resonances=60 bas=100 haut=20000 retrait=0");
    EXPECT_EQ(envois(banc, charley), "mode=1 resonances=40 bas=2000 haut=20000");
    EXPECT_EQ(envois(banc, muet), "");
    EXPECT_EQ(envois(banc, riser), "");
    EXPECT_EQ(envois(banc, kick), "mode=1 resonances=30 bas=150 haut=20000 retrait=0");
    EXPECT_EQ(chef.etatAffiche.nbResquin, 3);
    EXPECT_EQ(chef.valeursNonSauvees(), 1);

    const auto o = [](int n) { return std::to_string(n); };
    // The bas of 250 stays first and is not saved a second time as 7. The riser's values are
    // listed although nothing was sent to it: saving comes before the decision to leave a bus
    // alone.
    EXPECT_EQ(freres::texte(chef.originaux),
              o(voix) + ":bas=250 " + o(voix) + ":mode=7 " + o(voix) + ":resonances=7 " + o(voix) + ":haut=7 " + o(voix) + ":retrait=7 "
                  + o(charley) + ":mode=7 " + o(charley) + ":resonances=7 " + o(charley) + ":bas=7 " + o(charley) + ":haut=7 "
                  + o(riser) + ":mode=7 " + o(riser) + ":resonances=7 " + o(riser) + ":bas=7 " + o(riser) + ":haut=7 " + o(riser)
                  + ":retrait=7 " + o(kick) + ":mode=7 " + o(kick) + ":resonances=7 " + o(kick) + ":bas=7 " + o(kick) + ":haut=7 "
                  + o(kick) + ":retrait=7");
    // Five values for the voice, four for the hats, five for the kick. The leftover on number 99
    // is gone, so the list of applied values restarts with each pass, while originaux is kept.
    EXPECT_EQ(chef.appliques.size(), 14u);
    EXPECT_EQ(chef.appliques.front().numero, voix);
}

// ---- Every other track sibling in its role.

const std::initializer_list<const char*> LUMBREL_IDS = { "mode", "compression", "ratio", "attaque", "relache", "seuil", "gain", "filtre", "externe", "mix" };
// An initializer_list declared here keeps its array alive as long as itself, so these lists can be
// used again for each sibling.
const std::initializer_list<const char*> SIBRAK_IDS = { "seuil", "frequence", "plage", "mode", "ecoute", "sortie", "mix" };
const std::initializer_list<const char*> THWAKOR_IDS = { "attaque", "sustain", "vitesse", "focus", "sortie", "mix", "clip" };
const std::initializer_list<const char*> FULGRIN_IDS = { "drive", "frequence", "harmoniques", "caractere", "sub", "ton", "sortie", "mix" };
const std::initializer_list<const char*> SPANVEL_IDS = { "coupe1", "elargir1", "mono1", "elargir2", "mono2", "elargir3", "mono3", "elargir4", "mono4" };
const std::initializer_list<const char*> PITROV_IDS = { "tonique", "gamme", "vitesse", "humanize" };

// The bench shared by the role tests: vocal, drum, bass and guitar tracks, a bus and the master,
// with siblings at factory values, changed by the user or publishing only part of their settings.
// The fields hold the connection number of each sibling, which the tests use to read its messages.
struct Studio
{
    studio::Banc banc;
    int glorvinMaster, gateVoix, debruiteur, pitrovVoix, lumbrelVoix, sibrakVoix, pitrovChoeurs, lumbrelIncomplet, gateTom,
        gateGuitare, sibrakGuitare, pitrovGuitare, gateCaisse, splinorPads, spanvelBasse, fulgrinBasse, thwakorKick,
        debruiteurAlui, gateVoix2, drovank, lumbrelBus, glorvinPiste, pitrovMaster;

    // The order of connection shows in the results: the notes about plug-ins left alone come out
    // in the order in which they were connected here.
    Studio()
    {
        banc.reseau.brancher(studio::bonjourCompagnon());
        const auto b = [&](const char* produit, const char* piste, const juce::var& p) { return freres::brancher(banc, produit, piste, p); };
        glorvinMaster = b("Glorvin", "Keys", carte(GLORVIN)); // the only glue compressor: the master's
        gateVoix = b("Gatrel", "Lead Vox", carte(GATREL_USINE));
        debruiteur = b("Hushven", "Lead Vox", carte(HUSHVEN_USINE));
        pitrovVoix = b("Pitrov", "Lead Vox", carte(PITROV_IDS, 0));
        lumbrelVoix = b("Lumbrel", "Lead Vox", carte(LUMBREL_IDS, 5));
        sibrakVoix = b("Sibrak", "Lead Vox", carte(SIBRAK_IDS, 5));
        pitrovChoeurs = b("Pitrov", "Backing Vocals", carte(PITROV_IDS, 0));
        // One missing setting out of ten, enough for the whole compressor preset to be given up.
        lumbrelIncomplet = b("Lumbrel", "Backing Vocals", freres::sans(carte(LUMBREL_IDS, 5), "filtre"));
        gateTom = b("Gatrel", "Tom 1", carte(GATREL_USINE));
        gateGuitare = b("Gatrel", "Guitar", carte(GATREL_USINE));
        sibrakGuitare = b("Sibrak", "Guitar", carte(SIBRAK_IDS, 5));
        pitrovGuitare = b("Pitrov", "Guitar", carte(PITROV_IDS, 0));
        // Just beyond the tolerance of 0.05 or so that the factory cases frame, so this gate is
        // the user's.
        gateCaisse = b("Gatrel", "Snare", freres::avec(carte(GATREL_USINE), "seuil", -40.06));
        splinorPads = b("Splinor", "Pads", freres::sans(carte(SPLINOR_USINE), "solo3"));
        spanvelBasse = b("Spanvel", "Bass", carte(SPANVEL_IDS, 5));
        fulgrinBasse = b("Fulgrin", "Bass", carte(FULGRIN_IDS, 5));
        thwakorKick = b("Thwakor", "Kick", carte(THWAKOR_IDS, 5));
        debruiteurAlui = b("Hushven", "Vocal 2", freres::avec(carte(HUSHVEN_USINE), "reduction", 6));
        gateVoix2 = b("Gatrel", "Vocal 2", carte(GATREL_USINE));
        drovank = b("Drovank", "Riser", carte({ "mix" }, 5));
        // The name holds "Vox" too, but the bus must win over the voice.
        lumbrelBus = b("Lumbrel", "Vox Bus", carte(LUMBREL_IDS, 5));
        glorvinPiste = b("Glorvin", "Piano", carte(GLORVIN));
        pitrovMaster = b("Pitrov", "Stereo Out", carte(PITROV_IDS, 0));
        // The master's glue is known by this number, not by its track: the one on "Keys" is left
        // alone, and the one on "Piano" is set to neutral.
        banc.chef->idGlorvin = glorvinMaster;
        banc.chef->etatAffiche.intensite = Intensite::Fort;
    }
};

TEST(RolesEcoute, ChaqueFrereDansSonRole)
{
    Studio s;
    auto& chef = *s.banc.chef;
    // A leftover from an earlier pass, which must not be found in the list afterwards.
    chef.lumbrelsVoix = { 77 };
    chef.reglerRoles();

    const struct
    {
        const char* quoi;
        int numero;
        // Settings in the order they are sent, then "ecoute:" with the instrument when the sibling
        // is asked to listen. An empty text means that nothing at all was sent.
        std::string attendu;
    } attendus[] = {
        { "glue du master", s.glorvinMaster, "" },
        // Waits for the denoiser of its track before it listens.
        { "gate de la voix", s.gateVoix, "mix=0" },
        { "debruiteur de la voix", s.debruiteur, "reduction=0 ronflement=0 ecoute:voix" },
        { "accordeur de la voix", s.pitrovVoix, "ecoute:voix" },
        { "compresseur de la voix", s.lumbrelVoix,
          "mode=1 compression=1 ratio=3 attaque=10 relache=0.4 seuil=-24 gain=0 filtre=80 externe=0 mix=100" },
        { "de-esser de la voix", s.sibrakVoix, "seuil=-20 frequence=6000 plage=10 mode=0 ecoute=0 sortie=0 mix=100" },
        { "accordeur des choeurs", s.pitrovChoeurs, "ecoute:voix" },
        { "compresseur sans filtre publie", s.lumbrelIncomplet, "" },
        { "gate des toms", s.gateTom, "mix=0 ecoute:tom" },
        { "gate de la guitare", s.gateGuitare, "mix=0" },
        { "de-esser de la guitare", s.sibrakGuitare, "plage=0 ecoute=0" },
        { "accordeur de la guitare", s.pitrovGuitare, "" },
        { "gate regle par l'utilisateur", s.gateCaisse, "" },
        { "multibande regle par l'utilisateur", s.splinorPads, "" },
        { "largeur sur la basse", s.spanvelBasse, "coupe1=120 elargir1=0 mono1=100 elargir2=0 mono2=0 elargir3=0 mono3=0 elargir4=0 mono4=0" },
        { "harmoniques de la basse", s.fulgrinBasse, "drive=45 frequence=110 harmoniques=0 caractere=30 sub=0 ton=4000 sortie=0 mix=100" },
        { "punch du kick", s.thwakorKick, "attaque=45 sustain=-22.5 vitesse=60 focus=1 sortie=0 mix=100 clip=0" },
        { "debruiteur regle par l'utilisateur", s.debruiteurAlui, "" },
        // Its track's denoiser is the user's: it does not listen, nobody waits.
        { "gate de la voix 2", s.gateVoix2, "mix=0 ecoute:voix" },
        { "effet creatif", s.drovank, "" },
        { "compresseur d'un bus", s.lumbrelBus, "" },
        { "glue sur une piste", s.glorvinPiste, "mix=0" },
        { "accordeur du master", s.pitrovMaster, "" },
    };
    for (const auto& a : attendus)
        EXPECT_EQ(envois(s.banc, a.numero), a.attendu) << a.quoi;

    // Not the number of siblings written to: fourteen rows of the table above expect a message.
    EXPECT_EQ(chef.etatAffiche.nbRoles, 12);
    // A preset with one value never published is not begun: nothing saved either.
    EXPECT_FALSE(ChefMix::tient(chef.originaux, s.lumbrelIncomplet));
    // A preset that is not begun leaves nothing unsaved, so the compressor without its filter does
    // not count here, whereas a partly set resonance sibling does.
    EXPECT_EQ(chef.valeursNonSauvees(), 0);
    // The incomplete compressor is listed as a vocal one all the same, although it received
    // nothing.
    EXPECT_EQ(chef.lumbrelsVoix, (std::vector<int> { s.lumbrelVoix, s.lumbrelIncomplet }));
    EXPECT_EQ(chef.sibraksVoix, (std::vector<int> { s.sibrakVoix }));
    // The key is the gate that waits, the value the denoiser it waits for. The gate of "Vocal 2"
    // is absent, as the denoiser before it is the user's and does not listen.
    EXPECT_EQ(chef.enAttente, (std::map<int, int> { { s.gateVoix, s.debruiteur } }));
    EXPECT_EQ(chef.ecoutesAmont, (std::vector<int> { s.debruiteur }));
    EXPECT_EQ(chef.instrumentParId,
              (std::map<int, juce::String> { { s.gateVoix, "voix" }, { s.gateTom, "tom" }, { s.gateVoix2, "voix" } }));
    EXPECT_EQ(chef.notesEcoute.joinIntoString("\n"),
              utf8("Gatrel sur « Snare » : déjà réglé par toi, pas touché.\n"
                   "Splinor sur « Pads » : déjà réglé par toi, pas touché.\n"
                   "Hushven sur « Vocal 2 » : déjà réglé par toi, pas touché."));

    // Every value set was saved first, with the value it had.
    for (const auto& v : chef.appliques)
        EXPECT_TRUE(ChefMix::tient(chef.originaux, v.numero, v.parametre)) << v.numero << " " << v.parametre;
    const auto avant = std::find_if(chef.originaux.begin(), chef.originaux.end(),
                                    [&](const ChefMix::Valeur& v) { return v.numero == s.thwakorKick && v.parametre == "sustain"; });
    // Ends the test before the iterator is read if the value was never saved.
    ASSERT_NE(avant, chef.originaux.end());
    // 5 is what the bench published, against the -22.5 that was sent.
    EXPECT_EQ(avant->valeur, 5.0f);
}

// Follows the wait to its end. The first pass asks the denoiser alone; its answer carries the
// number of that request; suivreEcoutesAmont() then sees that the listen is over, asks the gate
// and takes it off the waiting list.
TEST(RolesEcoute, LeGateDeLaVoixEcouteApresLeDebruiteur)
{
    Studio s;
    auto& chef = *s.banc.chef;
    chef.reglerRoles();
    // Drops the messages of the first pass, such as the gate's mix=0, so that only what follows
    // the answer is read.
    s.banc.reseau.oublierEnvois();

    // The denoiser finishes: its settings go in, then the gate is asked.
    const int n = (int) chef.demandes.at(s.debruiteur).n;
    s.banc.reseau.recevoir(s.banc.reseau.connexionDe(s.debruiteur),
                           freres::reponseEcoute(n, objet({ { "reglages", objet({ { "reduction", 9 } }) } })));
    // The answer alone does not start the gate; the next call does.
    EXPECT_EQ(envois(s.banc, s.gateVoix), "");
    chef.suivreEcoutesAmont();
    EXPECT_EQ(envois(s.banc, s.debruiteur), "reduction=9");
    EXPECT_EQ(envois(s.banc, s.gateVoix), "ecoute:voix");
    EXPECT_TRUE(chef.enAttente.empty());
    // The gate is now recorded as asked, which keeps its own answer expected.
    EXPECT_EQ(chef.avalDemandes.count(s.gateVoix), 1u);
}

TEST(RolesEcoute, IntensiteLegere)
{
    Studio s;
    // Replaces the strong intensity set by the bench; it must be done before the roles are set,
    // since the values are worked out then.
    s.banc.chef->etatAffiche.intensite = Intensite::Leger;
    s.banc.chef->reglerRoles();
    // Only some values follow the intensity. Against the strong setting, the de-esser's range
    // drops from 10 to 5, the attack from 45 to 15, the sustain from -22.5 to -7.5 and the
    // harmonics from 0 to -8; the rest is the same.
    EXPECT_EQ(envois(s.banc, s.sibrakVoix), "seuil=-20 frequence=6000 plage=5 mode=0 ecoute=0 sortie=0 mix=100");
    EXPECT_EQ(envois(s.banc, s.thwakorKick), "attaque=15 sustain=-7.5 vitesse=60 focus=1 sortie=0 mix=100 clip=0");
    EXPECT_EQ(envois(s.banc, s.fulgrinBasse), "drive=45 frequence=110 harmoniques=-8 caractere=30 sub=0 ton=4000 sortie=0 mix=100");
}

} // namespace

// ---- On the whole studio: the siblings really take their roles, and
// writing back what was saved gives every one of them its values again.

namespace
{

// Reads the siblings themselves and not what they published, so a change to a value the conductor
// cannot see would show up as well. The key joins connection number and parameter, as several
// siblings share parameter names.
std::map<std::pair<int, std::string>, double> valeursDe(const studio::Studio& st)
{
    std::map<std::pair<int, std::string>, double> v;
    for (const auto& f : st.freres)
        for (const auto& p : f->parametres)
            v[{ st.numeroDe(*f), p.id.toStdString() }] = p.brut;
    return v;
}

} // namespace

TEST(RolesAuStudio, RolesPosesPuisTousRendus)
{
    namespace cat = tirvane::reseau::catalogue;
    using studio::Instrument;
    studio::Studio st;
    st.ajouterPiste("Kick", Instrument::Kick, -6.0);
    st.ajouterPiste("Basse", Instrument::Basse, -3.0);
    st.ajouterPiste("Lead Vocal", Instrument::Voix);
    st.ajouterPiste("Snare", Instrument::CaisseClaire, -4.0);
    // Added before the others, so that indexes 0 to 3 of freres are the resonance siblings of
    // tracks 1 to 4. The tests below rely on it for the voice (2) and the snare (3).
    for (int piste = 1; piste <= 4; ++piste)
        st.ajouterFrere(cat::RESQUIN, piste);
    auto& thwakor = st.ajouterFrere(cat::THWAKOR, 1);
    auto& fulgrin = st.ajouterFrere(cat::FULGRIN, 2);
    st.ajouterFrere(cat::SPANVEL, 2);
    auto& hushven = st.ajouterFrere(cat::HUSHVEN, 3);
    auto& gateVoix = st.ajouterFrere(cat::GATREL, 3);
    auto& lumbrel = st.ajouterFrere(cat::LUMBREL, 3);
    st.ajouterFrere(cat::SIBRAK, 3);
    st.ajouterFrere(cat::PITROV, 3);
    auto& gateCaisse = st.ajouterFrere(cat::GATREL, 4);
    // Track 0 is the master.
    auto& glorvin = st.ajouterFrere(cat::GLORVIN, 0);
    auto& crestok = st.ajouterFrere(cat::CRESTOK, 0);
    auto& splinor = st.ajouterFrere(cat::SPLINOR, 0);
    st.brancherCompagnon();
    // A resonance sibling too old to publish raw values, and a vocal
    // compressor that never publishes its filter.
    auto& resquinAncien = *st.freres[3];
    resquinAncien.publieBrut = false;
    // Changed before the snapshot is taken, so this mode is part of the state to find again.
    resquinAncien.regler("mode", 1);
    lumbrel.sansBrut = { "filtre" };
    lumbrel.regler("mix", 100);
    st.avancer(100.0);

    auto& chef = *st.chef;
    chef.envoyer(objet({ { "type", "inventaire" } }), "pistes", 180.0);
    // Set after the request but before the studio advances: the answer can only come while it
    // runs.
    chef.suiteReponse = [&chef](const chefmix::ReponseCompagnon& r) { chef.pistesCompagnon = essai::pistesLues(r.message["pistes"]); };
    ASSERT_TRUE(st.avancerJusqua([&] { return !chef.etatAffiche.attenteReponse; }, 2000.0));
    chef.idGlorvin = st.numeroDe(glorvin);
    chef.idCrestok = st.numeroDe(crestok);
    chef.idSplinorMaster = st.numeroDe(splinor);
    // Has to wait for the answer, which fills the track list used for the matching.
    chef.resquinParPiste = chef.associer(cat::RESQUIN);
    ASSERT_EQ(chef.resquinParPiste.size(), 4u);
    // Taken once the setup has settled and just before the first role is set; the end of the test
    // compares with it.
    const auto avant = valeursDe(st);

    chef.masterAuRepos();
    chef.reglerResquin();
    chef.reglerRoles();
    // Gives the messages time to reach the siblings before their values are read.
    st.avancer(200.0);

    EXPECT_EQ(glorvin.brut("mix"), 0.0);
    EXPECT_EQ(crestok.brut("entree"), 0.0);
    EXPECT_EQ(splinor.brut("mix"), 0.0);
    EXPECT_EQ(st.freres[2]->brut("resonances"), 60.0); // the voice's resonance sibling
    EXPECT_EQ(resquinAncien.reglagesRecus, 0);
    // Here the intensity is left as the studio starts it: 30 lies between the 15 and 45 of the
    // bench tests, as the -4 below lies between -8 and 0.
    EXPECT_EQ(thwakor.brut("attaque"), 30.0);
    EXPECT_EQ(fulgrin.brut("harmoniques"), -4.0);
    EXPECT_EQ(hushven.brut("reduction"), 0.0);
    EXPECT_EQ(gateVoix.brut("mix"), 0.0);
    EXPECT_EQ(gateCaisse.brut("mix"), 0.0);
    EXPECT_EQ(gateCaisse.ecouteDemandee, "caisse");
    EXPECT_EQ(lumbrel.reglagesRecus, 0); // one value unknown: none set
    // Four are matched but only three set: the one that publishes no raw value is skipped, and it
    // is not counted as unsaved either.
    EXPECT_EQ(chef.etatAffiche.nbResquin, 3);
    EXPECT_EQ(chef.valeursNonSauvees(), 0);
    // Without this check the final comparison would also pass if the roles had changed nothing.
    EXPECT_NE(valeursDe(st), avant);

    // What a stop writes back: the master's saved values, then the undo list.
    chef.envoyerValeurs(chef.masterSauve);
    // Both lists are needed, as masterAuRepos() keeps the master's values out of the undo list.
    chef.envoyerValeurs(chef.originaux);
    st.avancer(200.0);
    // Every parameter of every sibling is compared, so a value changed but not saved fails here.
    EXPECT_EQ(valeursDe(st), avant);
}

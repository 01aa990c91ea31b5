/*
 * Feeds track names to familleDuNom, horsMix and estUnTom and compares the family or verdict that
 * comes back, then checks the labels and word lists that go with them. Many names fit several
 * families at once, so the tables mainly pin which family wins and where a word must begin and
 * end. Each name check prints its name when it fails. The tests share no state and can run in any
 * order.
 */
#include "mixauto/Familles.h"

#include <gtest/gtest.h>

using namespace tirvane::mixauto;

namespace
{

// One table row, filled by position: the name first, then the family it must give.
struct CasNom
{
    const char* nom;
    Famille famille;
};

} // namespace

// When a name holds words of two families, the order of the lists decides. "Sub Bass" is Sub
// before Basse, "Backing Vox" is Choeurs before Voix, "Gtr Lead" is Solo, and "Drum Sum" goes to
// the buses before the drums. Moving a list in the classifier can therefore change names that its
// own words never mention.
TEST(Familles, FamilleDuNomSuitLOrdreDesListes)
{
    // Short words must stand alone: "BD 909" is a kick but "Abdul" is not, and "Rim" is a snare
    // but "Prim" is not. Longer ones may run on, as "Kicker" does. Case is ignored for plain
    // letters only: "Chœurs" is found, while "CHŒURS" falls to Autre because its capital ligature
    // is not lowered. An empty name also gives Autre.
    const CasNom cas[] = {
        { "Kick In", Famille::Kick },           { "KCK", Famille::Kick },
        { "Kicker", Famille::Kick },            { "BD 909", Famille::Kick },
        { "Abdul", Famille::Autre },            { "Main Bus", Famille::BusSortie },
        { "Aux Verb", Famille::BusSortie },     { "Drum Sum", Famille::BusSortie },
        { "Vox Stack", Famille::BusSortie },    { "Group 2", Famille::BusSortie },
        { "A/B", Famille::BusSortie },          { "Master", Famille::BusSortie },
        { "Out 1", Famille::BusSortie },        { "Out1", Famille::BusSortie },
        { "Output L", Famille::BusSortie },     { "FX Bus", Famille::BusSortie },
        { "GRP Keys", Famille::BusSortie },     { "Outro Pad", Famille::Accords },
        { "Perc Loop", Famille::Batterie },     { "Backing Vox", Famille::Choeurs },
        { "Lead Vox", Famille::Voix },          { "Sub Bass", Famille::Sub },
        { "808 Bass", Famille::Sub },           { "Trap Beat", Famille::Voix },
        { "String Lead", Famille::Accords },    { "Cowbell", Famille::Accords },
        { "Rim", Famille::CaisseClaire },       { "Snare Rim", Famille::CaisseClaire },
        { "Rim Shot", Famille::CaisseClaire },  { "Clap 2", Famille::CaisseClaire },
        { "Prim", Famille::Autre },             { "Snaps", Famille::CaisseClaire },
        { "SN Top", Famille::CaisseClaire },    { "Tom 1", Famille::Batterie },
        { "Toms", Famille::Batterie },          { "Chœurs", Famille::Choeurs },
        { "CHŒURS", Famille::Autre },           { "Chœur à l'octave", Famille::Choeurs },
        { "", Famille::Autre },                 { "Bass DI", Famille::Basse },
        { "Crash", Famille::Charley },          { "Riser FX", Famille::Effets },
        { "Sax Solo", Famille::Solo },          { "Rhodes", Famille::Accords },
        { "Guitare", Famille::Solo },           { "Gtr Lead", Famille::Solo },
        { "Drum Loop", Famille::Batterie },     { "Étoile", Famille::Autre },
    };
    // EXPECT rather than ASSERT lets the loop go on, so one run reports all the names that a list
    // change has moved.
    for (const auto& c : cas)
        EXPECT_EQ(familleDuNom(c.nom), c.famille) << c.nom;
}

// Toms, overheads and rooms are the kit, backing vocals in short the choir;
// the names around them keep the family the order gives them.
TEST(Familles, MicrosDuKitEtChoeursEnAbrege)
{
    // Near misses sit beside the matches to fix how far each word reaches. "Perc Room" stays
    // Charley while "Perc Loop" becomes Batterie, so a room yields to a named instrument where a
    // loop does not. "BV" is enough for the choir, but "Bkg" needs a voice word, hence "Bkg Pad"
    // in Accords. "OHR" is an overhead, and "Oh Yeah Vox" remains a voice.
    const CasNom cas[] = {
        // Toms: the whole word, singular or plural, numbered or not.
        { "Tom 1", Famille::Batterie },
        { "Tom2", Famille::Batterie },
        { "Toms", Famille::Batterie },
        { "Floor Tom", Famille::Batterie },
        { "Tom-Tom", Famille::Batterie },
        { "Rack Tom's", Famille::Batterie },
        // A low name never makes a tom the bass.
        { "Bass Tom", Famille::Batterie },
        { "Bottom", Famille::Autre },
        { "Tomate", Famille::Autre },
        { "Atom", Famille::Autre },
        { "Tommy", Famille::Autre },
        // A tom named with a voice is a singer's track.
        { "Tom Vox", Famille::Voix },
        { "Tom BV", Famille::Choeurs },
        { "Tom Harmony", Famille::Choeurs },
        // Overheads.
        { "OH", Famille::Batterie },
        { "OH L", Famille::Batterie },
        { "OHs", Famille::Batterie },
        { "OH2", Famille::Batterie },
        { "OHR", Famille::Batterie },
        { "Overheads", Famille::Batterie },
        { "Ovhd", Famille::Batterie },
        { "John", Famille::Autre },
        { "Ohm Pad", Famille::Accords },
        { "Oh Yeah Vox", Famille::Voix },
        // Rooms: the kit's when nothing else is named; a room reverb is no
        // microphone and keeps what its name gives it.
        { "Room", Famille::Batterie },
        { "Room L", Famille::Batterie },
        { "Rooms", Famille::Batterie },
        { "Room Mono Crush", Famille::Batterie },
        { "Room Verb", Famille::Autre },
        { "Room Reverb", Famille::Autre },
        { "Room FX", Famille::Effets },
        { "Gtr Room", Famille::Solo },
        { "Piano Room", Famille::Accords },
        { "Vox Room", Famille::Voix },
        { "Bass Room", Famille::Basse },
        { "Perc Room", Famille::Charley },
        { "Snare Room", Famille::CaisseClaire },
        { "Roomy", Famille::Autre },
        { "Mushroom", Famille::Autre },
        // Backing vocals in short.
        { "BV", Famille::Choeurs },
        { "BV 1", Famille::Choeurs },
        { "BV2", Famille::Choeurs },
        { "BVs", Famille::Choeurs },
        { "BGVs", Famille::Choeurs },
        { "Bkg Vox", Famille::Choeurs },
        { "BG Vocals", Famille::Choeurs },
        { "Bck Vox 2", Famille::Choeurs },
        { "Bkg Pad", Famille::Accords },
        { "Obvious", Famille::Autre },
        { "Backing Vox", Famille::Choeurs },
        { "Lead Vox", Famille::Voix },
        { "Vox", Famille::Voix },
        // Neighbours the order already placed.
        { "Kick", Famille::Kick },
        { "Snare", Famille::CaisseClaire },
        { "Hats", Famille::Charley },
        { "Bass", Famille::Basse },
        { "Sub Bass", Famille::Sub },
        { "Perc Loop", Famille::Batterie },
        { "Drum Bus", Famille::BusSortie },
        { "Tom Bus", Famille::BusSortie },
        { "Outro Pad", Famille::Accords },
    };
    // Some names, such as "Tom 1", "Perc Loop" and "Sub Bass", are also in the previous table, so
    // a deliberate change of family has to be made in both.
    for (const auto& c : cas)
        EXPECT_EQ(familleDuNom(c.nom), c.famille) << c.nom;
}

TEST(Familles, HorsMixReconnaitLesBusEtLesSorties)
{
    // Case does not matter, and a number may follow the word: "out 2" is an output although "out"
    // by itself is not.
    for (const char* nom : { "Main Bus", "Stereo Out", "ST OUT", "Somme", "out 2", "Output", "grp drums", "fx bus 1" })
        EXPECT_TRUE(horsMix(nom)) << nom;
    // Prefixes must fit whole at the start: "out" alone, "Outro" and "Layout" are ordinary names.
    for (const char* nom : { "", "out", "Outro Pad", "Layout", "Kick", "Grrr" })
        EXPECT_FALSE(horsMix(nom)) << nom;
}

// A plural, a number, a hyphen or an apostrophe may follow the word, but another letter may not.
TEST(Familles, EstUnTomNeVoitQueLeMotEntier)
{
    for (const char* nom : { "tom", "Toms", "Tom 2", "tom2", "Floor Tom", "tom-tom", "TOM", "Rack Tom's" })
        EXPECT_TRUE(estUnTom(nom)) << nom;
    // Each name breaks the rule in its own way: letters before the word in "atom", after it in
    // "tomate", after the plural in "Tomsk", or a space inside it in "to m".
    for (const char* nom : { "tomate", "Bottom", "atom", "Tomsk", "", "to m", "Tommy" })
        EXPECT_FALSE(estUnTom(nom)) << nom;
}

// A family has two labels, a short one and one for sentences. They differ for Autre: "autre"
// against "autres instruments".
TEST(Familles, LesLibellesEtLeursReplis)
{
    // EXPECT_STREQ compares bytes, so the ligature matches only if the test and the label table
    // are stored in the same encoding.
    EXPECT_STREQ(nomFamille(Famille::Choeurs), "chœurs");
    EXPECT_STREQ(nomFamille(Famille::BusSortie), "bus / sortie");
    EXPECT_STREQ(nomFamilleTexte(Famille::Autre), "autres instruments");
    EXPECT_STREQ(nomFamille(Famille::Autre), "autre");
    // Values outside the enum must give a usable label, above the range as well as below it. The
    // sentence form falls back to "autre" too, not to the longer label of Autre.
    EXPECT_STREQ(nomFamille((Famille) 13), "autre");
    EXPECT_STREQ(nomFamilleTexte((Famille) -1), "autre");
    // These labels are found by position, so inserting one before the end shifts what index 11
    // returns.
    EXPECT_STREQ(NOMS_ANCRE[0], "le kick");
    EXPECT_STREQ(NOMS_ANCRE[11], "autre");
}

TEST(Familles, LesCymbalesSontLesHuitPremiersMotsDuCharley)
{
    // ASSERT stops the test here if the list is shorter, since the next line reads its eighth
    // word.
    ASSERT_EQ(MOTS_CYMBALES.nombre, 8u);
    EXPECT_STREQ(MOTS_CYMBALES.mots[7], "shk");
    // The word is found inside a longer name. "tamb" then separates the lists: it belongs to the
    // hats family but is not a cymbal.
    EXPECT_TRUE(contient("ride cym", MOTS_CYMBALES));
    EXPECT_FALSE(contient("tamb", MOTS_CYMBALES));
    EXPECT_TRUE(contient("tamb", MOTS_CHARLEY));
    // Only ASCII letters are lowered; the accented capital passes through untouched.
    EXPECT_EQ(minusculeAscii("ÉCHO Kick"), "Écho kick");
}

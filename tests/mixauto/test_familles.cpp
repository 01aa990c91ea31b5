#include "mixauto/Familles.h"

#include <gtest/gtest.h>

using namespace tirvane::mixauto;

namespace
{

struct CasNom
{
    const char* nom;
    Famille famille;
};

} // namespace

TEST(Familles, FamilleDuNomSuitLOrdreDesListes)
{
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
        { "SN Top", Famille::CaisseClaire },    { "Tom 1", Famille::Autre },
        { "Toms", Famille::Charley },           { "Chœurs", Famille::Choeurs },
        { "CHŒURS", Famille::Autre },           { "Chœur à l'octave", Famille::Choeurs },
        { "", Famille::Autre },                 { "Bass DI", Famille::Basse },
        { "Crash", Famille::Charley },          { "Riser FX", Famille::Effets },
        { "Sax Solo", Famille::Solo },          { "Rhodes", Famille::Accords },
        { "Guitare", Famille::Solo },           { "Gtr Lead", Famille::Solo },
        { "Drum Loop", Famille::Batterie },     { "Étoile", Famille::Autre },
    };
    for (const auto& c : cas)
        EXPECT_EQ(familleDuNom(c.nom), c.famille) << c.nom;
}

TEST(Familles, HorsMixReconnaitLesBusEtLesSorties)
{
    for (const char* nom : { "Main Bus", "Stereo Out", "ST OUT", "Somme", "out 2", "Output", "grp drums", "fx bus 1" })
        EXPECT_TRUE(horsMix(nom)) << nom;
    // Prefixes must fit whole at the start: "out" alone, "Outro" and "Layout" are ordinary names.
    for (const char* nom : { "", "out", "Outro Pad", "Layout", "Kick", "Grrr" })
        EXPECT_FALSE(horsMix(nom)) << nom;
}

TEST(Familles, EstUnTomNeVoitQueLeMotEntier)
{
    for (const char* nom : { "tom", "Toms", "Tom 2", "tom2", "Floor Tom", "tom-tom", "TOM", "Rack Tom's" })
        EXPECT_TRUE(estUnTom(nom)) << nom;
    for (const char* nom : { "tomate", "Bottom", "atom", "Tomsk", "", "to m", "Tommy" })
        EXPECT_FALSE(estUnTom(nom)) << nom;
}

TEST(Familles, LesLibellesEtLeursReplis)
{
    EXPECT_STREQ(nomFamille(Famille::Choeurs), "chœurs");
    EXPECT_STREQ(nomFamille(Famille::BusSortie), "bus / sortie");
    EXPECT_STREQ(nomFamilleTexte(Famille::Autre), "autres instruments");
    EXPECT_STREQ(nomFamille(Famille::Autre), "autre");
    EXPECT_STREQ(nomFamille((Famille) 13), "autre");
    EXPECT_STREQ(nomFamilleTexte((Famille) -1), "autre");
    EXPECT_STREQ(NOMS_ANCRE[0], "le kick");
    EXPECT_STREQ(NOMS_ANCRE[11], "autre");
}

TEST(Familles, LesCymbalesSontLesHuitPremiersMotsDuCharley)
{
    ASSERT_EQ(MOTS_CYMBALES.nombre, 8u);
    EXPECT_STREQ(MOTS_CYMBALES.mots[7], "shk");
    EXPECT_TRUE(contient("ride cym", MOTS_CYMBALES));
    EXPECT_FALSE(contient("tamb", MOTS_CYMBALES));
    EXPECT_TRUE(contient("tamb", MOTS_CHARLEY));
    EXPECT_EQ(minusculeAscii("ÉCHO Kick"), "Écho kick");
}

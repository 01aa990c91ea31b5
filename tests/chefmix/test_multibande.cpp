// The multiband round: who is asked and where it sits, the wait for every
// answer, the settings set under ids the sibling chooses (each saved first,
// so Annuler puts it back), and what a silent or failing sibling leaves.

#include "FreresAuStudio.h"
#include "chefmix/Identifiants.h"

#include <gtest/gtest.h>

namespace cat = tirvane::reseau::catalogue;
using Phase = ChefMix::Phase;
using freres::utf8;
using tirvane::reseau::objet;

namespace
{
// The factory map of a multiband, plus one id of its own.
juce::var carteSplinor()
{
    juce::Array<juce::var> d;
    for (const auto& id : chefmix::ids::splinor())
        d.add(studio::descripteur(id, id.startsWith("ratio") ? 2.0 : 0.0));
    d.add(studio::descripteur("profondeur", 0.0));
    return d;
}

// The conductor as the application leaves it before the multiband round:
// the multibands to set, their rows, the 31 fixed ids saved.
struct Multibande : testing::Test
{
    studio::Banc banc;
    ChefMix& chef = *banc.chef;
    int master = freres::brancher(banc, cat::SPLINOR, "Stereo Out", carteSplinor());
    int bus = freres::brancher(banc, cat::SPLINOR, "Drum Bus", carteSplinor());

    Multibande()
    {
        banc.hote.publication.enLecture = true;
        chef.splinorsARegler = { master, bus };
        for (const int n : chef.splinorsARegler)
        {
            ChefMix::Ligne l;
            l.piste = -1;
            l.nom = n == master ? "Master" : "Drum Bus";
            l.plugin = cat::SPLINOR;
            l.idPlugin = n;
            chef.etatAffiche.lignes.push_back(l);
            chef.sauver(chef.instantaneAvant, n, chefmix::ids::splinor());
        }
        chef.etatAffiche.phase = Phase::Niveau;
    }

    // The number of the last listening request sent to `n`.
    int requete(int n) const { return chef.demandes.count(n) != 0 ? chef.demandes.at(n).n : 0; }

    void repondre(int n, const juce::var& ecouteChef)
    {
        banc.reseau.recevoir(banc.reseau.connexionDe(n), objet({ { cat::CLE_TYPE, cat::MESURES }, { cat::CLE_ECOUTE_CHEF, ecouteChef } }));
    }

    void repondreResultat(int n, const juce::var& reglages, const juce::String& resume)
    {
        repondre(n, objet({ { cat::CLE_N, requete(n) }, { cat::CLE_FINI, true },
                            { cat::CLE_RESULTAT, objet({ { cat::CLE_REGLAGES, reglages }, { cat::CLE_RESUME, resume } }) } }));
    }

    const ChefMix::Ligne& ligne(int n) const
    {
        for (const auto& l : chef.etatAffiche.lignes)
            if (l.idPlugin == n)
                return l;
        static const ChefMix::Ligne aucune;
        return aucune;
    }

    std::string reglages(int n) const
    {
        std::string texte;
        for (const auto& [id, v] : ligne(n).reglages)
            texte += id.toStdString() + "=" + juce::String(v).toStdString() + " ";
        return texte;
    }
};
} // namespace

TEST_F(Multibande, LeMasterEstDemandeEnMasterLesAutresEnBus)
{
    // A peer the registry does not list reports no track: a bus.
    const int anonyme = banc.reseau.recevoir(banc.reseau.connecter(), objet({ { cat::CLE_TYPE, cat::MESURES } }));
    chef.splinorsARegler.push_back(anonyme);
    // A request of the listening pass that never finished is dropped; a
    // finished one is kept.
    chef.demandes[bus] = { 3, 0.0 };
    chef.demandes[42] = { 4, 0.0 };
    chef.resultatsEcoutes[42] = chefmix::lireReponseEcoute(objet({}));
    chef.demarrerMultibande();

    EXPECT_EQ(chef.etatAffiche.phase, Phase::Multibande);
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Splinor écoute le mix (6 s) pour tenir chaque bande en douceur…"));
    const auto ou = [&](int n) {
        for (const auto& e : banc.reseau.envois())
            if (e.numero == n)
                return e.message[cat::CLE_OU].toString().toStdString();
        return std::string("rien");
    };
    EXPECT_EQ(ou(master), "master");
    EXPECT_EQ(ou(bus), "bus");
    EXPECT_EQ(ou(anonyme), "bus");
    EXPECT_EQ(chef.demandes.count(42), 1u);
    EXPECT_EQ(chef.demandes.size(), 4u);
}

TEST_F(Multibande, SansMultibandeLaColleOuLeVolumeSuivent)
{
    chef.splinorsARegler.clear();
    chef.demarrerMultibande();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Volume);
    EXPECT_TRUE(banc.reseau.envois().empty());
}

TEST_F(Multibande, AttendChaqueReponsePuisRegleSousLesIdsQueLeFrereChoisit)
{
    auto journal = std::make_shared<chefmix::DonneesJournal>();
    journal->splinor.push_back({ "avant", {} });
    chef.journalProposition = journal;
    chef.demarrerMultibande();
    banc.reseau.oublierEnvois();

    // The master answers at once; the bus is still listening.
    repondreResultat(master, objet({ { "seuil1", -24.0 }, { "profondeur", 40.0 }, { "inconnu", 3.0 } }), "Doux");
    repondre(bus, objet({ { cat::CLE_N, requete(bus) }, { cat::CLE_FINI, false } }));
    banc.tick();
    banc.tick(3000.0);
    repondre(bus, objet({ { cat::CLE_N, requete(bus) }, { cat::CLE_FINI, false } }));
    banc.tick();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Multibande);
    EXPECT_TRUE(banc.reseau.envois().empty());

    // An empty "reglages" still makes a set multiband.
    repondreResultat(bus, objet({}), utf8("Rien à tenir"));
    banc.tick();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Volume);

    // Its own id was saved at its value before, then set; an id it never
    // published could not be saved, so it is not set.
    EXPECT_EQ(freres::envois(banc, master), "seuil1=-24 profondeur=40");
    EXPECT_TRUE(ChefMix::tient(chef.instantaneAvant, master, "profondeur"));
    EXPECT_FALSE(ChefMix::tient(chef.instantaneAvant, master, "inconnu"));
    EXPECT_EQ(chef.valeursNonSauvees(), 1);
    EXPECT_EQ(freres::envois(banc, bus), "");

    // The row holds only what went out.
    EXPECT_EQ(reglages(master), "seuil1=-24 profondeur=40 ");
    EXPECT_EQ(ligne(master).raison, "Doux");
    EXPECT_EQ(reglages(bus), "");
    EXPECT_EQ(chef.etatAffiche.nbSplinor, 2);
    EXPECT_EQ(chef.etatAffiche.journal.joinIntoString("|"), utf8("Splinor (Master) : Doux.|Splinor (Drum Bus) : Rien à tenir."));

    // The journal keeps what it had and gets one entry per multiband set.
    const auto ecrit = chef.journalJson();
    const auto* splinor = ecrit["splinor"].getArray();
    ASSERT_NE(splinor, nullptr);
    ASSERT_EQ(splinor->size(), 3);
    EXPECT_EQ((*splinor)[0]["nom"].toString(), "avant");
    EXPECT_EQ((*splinor)[1]["nom"].toString(), "Master");
    EXPECT_EQ((double) (*splinor)[1]["resultat"]["reglages"]["profondeur"], 40.0);
    EXPECT_EQ((*splinor)[2]["nom"].toString(), "Drum Bus");
}

TEST_F(Multibande, UnFrereMuetOuEnErreurNEstPasRegle)
{
    // Without a row of its own, a set multiband gets one at the end.
    chef.etatAffiche.lignes.erase(chef.etatAffiche.lignes.begin());
    const int muet = freres::brancher(banc, cat::SPLINOR, "Keys Bus", carteSplinor());
    chef.splinorsARegler.push_back(muet);
    chef.demarrerMultibande();

    repondre(bus, objet({ { cat::CLE_N, requete(bus) }, { cat::CLE_FINI, true }, { cat::CLE_ERREUR, utf8("pas de signal") } }));
    repondreResultat(master, objet({ { "mix", 80.0 } }), "Doux");
    banc.tick();
    // The silent one is lost 5 s after its request.
    EXPECT_FALSE(banc.tickerJusqua([&] { return chef.etatAffiche.phase != Phase::Multibande; }, 4800.0));
    EXPECT_TRUE(banc.tickerJusqua([&] { return chef.etatAffiche.phase != Phase::Multibande; }, 400.0));

    EXPECT_EQ(chef.etatAffiche.journal.joinIntoString("|"),
              utf8("Splinor (Splinor) : Doux.|Splinor : pas de signal — pas réglé.|Splinor : il n'a pas répondu (mets-le à "
                   "jour) — pas réglé."));
    EXPECT_EQ(ligne(bus).raison, utf8("pas réglé : pas de signal"));
    EXPECT_EQ(ligne(master).nom, "Splinor");
    EXPECT_EQ(ligne(master).piste, -1);
    EXPECT_EQ(chef.etatAffiche.nbSplinor, 1);
    EXPECT_EQ(freres::envois(banc, bus), "ecoute:");
    EXPECT_EQ(freres::envois(banc, muet), "ecoute:");
    // Without a journal object nothing is added to it.
    EXPECT_TRUE(chef.journalJson().isVoid());
}

// A proposal of which nothing could be saved sets nothing: the round says
// so and does not count the multiband as set.
TEST_F(Multibande, RienDeSauveRienDeRegle)
{
    chef.demarrerMultibande();
    repondreResultat(master, objet({ { "inconnu", 3.0 } }), "Doux");
    repondreResultat(bus, objet({ { "mix", 80.0 } }), "Tenu");
    banc.tick();

    EXPECT_EQ(freres::envois(banc, master), "ecoute:");
    EXPECT_EQ(reglages(master), "");
    EXPECT_EQ(ligne(master).raison,
              utf8("pas réglé : ses valeurs d'avant n'étaient pas publiées, je ne pourrais pas les remettre"));
    EXPECT_EQ(chef.etatAffiche.nbSplinor, 1);
    EXPECT_EQ(chef.valeursNonSauvees(), 1);
    EXPECT_EQ(chef.etatAffiche.journal.joinIntoString("|"),
              utf8("Splinor : ses valeurs d'avant n'étaient pas publiées, je ne pourrais pas les remettre — pas réglé.|"
                   "Splinor (Drum Bus) : Tenu."));
}

TEST_F(Multibande, AnnulerRemetChaqueIdQueLeFrereAChoisi)
{
    chef.demarrerMultibande();
    repondreResultat(master, objet({ { "gain2", 1.5 }, { "profondeur", 40.0 } }), "Doux");
    repondreResultat(bus, objet({ { "profondeur", 25.0 } }), "Doux");
    banc.tick();
    // No glue, no clipper: the volume round measures, then the verification ends the run.
    ASSERT_TRUE(banc.tickerJusqua([&] { return chef.etatAffiche.phase == Phase::Fini; }, 120000.0));
    banc.reseau.oublierEnvois();

    chef.annuler();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Repos);
    const auto dernier = [&](int n, const char* id) {
        double v = -999.0;
        for (const auto& m : banc.reseau.envoisA(n))
            if (m[cat::CLE_TYPE].toString() == cat::REGLER && m[cat::CLE_PARAMETRE].toString() == id)
                v = (double) m[cat::CLE_BRUT];
        return v;
    };
    EXPECT_EQ(dernier(master, "profondeur"), 0.0);
    EXPECT_EQ(dernier(master, "gain2"), 0.0);
    EXPECT_EQ(dernier(bus, "profondeur"), 0.0);
    // And Après puts the multiband's own settings back.
    ASSERT_EQ(chef.instantaneApres.size(), chef.instantaneAvant.size());
    bool profondeur = false;
    for (const auto& v : chef.instantaneApres)
        if (v.numero == master && v.parametre == "profondeur")
            profondeur = v.valeur == 40.0f;
    EXPECT_TRUE(profondeur);
}

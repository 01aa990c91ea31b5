// The studio keeps its contract: the companion drives the console, the
// siblings measure what the analyser would and react as their DSP says, and
// the same seed gives the same session.

#include "reseau/Catalogue.h"
#include "reseau/Message.h"
#include "studio/Studio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;
using studio::Instrument;

TEST(StudioContrat, LoiDesFaders)
{
    EXPECT_EQ(studio::valeurDeDb(0.0), 1000);
    EXPECT_EQ(studio::valeurDeDb(-6.0), 708);
    EXPECT_EQ(studio::valeurDeDb(12.0), studio::VALEUR_MAX);
    EXPECT_EQ(studio::valeurDeDb(40.0), studio::VALEUR_MAX);
    EXPECT_EQ(studio::valeurDeDb(-std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(studio::valeurDeDb(std::nan("")), 0);
    EXPECT_EQ(studio::dbDeValeur(0), studio::DB_SILENCE);
    EXPECT_EQ(studio::dbDeValeur(1000), 0.0);
    for (double db = -60.0; db <= 12.0; db += 0.37)
    {
        // A level comes back within half a position of the law.
        const int v = studio::valeurDeDb(db);
        EXPECT_NEAR(studio::dbDeValeur(v), db, 40.0 * std::log10(v / (v - 0.5))) << db;
        EXPECT_EQ(studio::valeurDeDb(studio::dbDeValeur(v)), v);
        EXPECT_LE(v, studio::valeurDeDb(db + 0.37)); // monotonic
    }
}

namespace
{
// Kick, bass and vocals, each with a volume-and-EQ sibling, a glue
// compressor and a clipper on the master, and the companion.
struct Session
{
    studio::Studio s;
    studio::Frere* nuvorelKick;
    studio::Frere* nuvorelVoix;
    studio::Frere* glorvin;
    studio::Frere* crestok;

    explicit Session(studio::Studio::Options o = {}) : s(o)
    {
        s.ajouterPiste("Kick", Instrument::Kick, -6.0);
        s.ajouterPiste("Basse", Instrument::Basse, -3.0);
        s.ajouterPiste("Lead Vocal", Instrument::Voix, 0.0, 0.2f);
        nuvorelKick = &s.ajouterFrere(cat::NUVOREL, 1);
        s.ajouterFrere(cat::NUVOREL, 2);
        nuvorelVoix = &s.ajouterFrere(cat::NUVOREL, 3);
        glorvin = &s.ajouterFrere(cat::GLORVIN, 0);
        crestok = &s.ajouterFrere(cat::CRESTOK, 0);
        s.brancherCompagnon();
    }

    ChefMix& chef() { return *s.chef; }

    // One companion request through the conductor, the studio running until
    // its continuation has run; returns the answer (void: none in time).
    juce::var demander(juce::var requete, const char* attendu, double secondes = 20.0)
    {
        juce::var reponse;
        chef().envoyer(requete, attendu, secondes);
        chef().suiteReponse = [&reponse](const chefmix::ReponseCompagnon& r) { reponse = r.message; };
        s.avancerJusqua([&] { return ! chef().etatAffiche.attenteReponse; }, secondes * 1000.0 + 100.0);
        return reponse;
    }

    double lufs(const studio::Frere& f) const { return (double) f.derniereMesure[cat::CLE_LUFS]; }
};
} // namespace

TEST(StudioContrat, LeCompagnonConduitLaConsole)
{
    Session session;
    auto& c = session.s.console;
    EXPECT_EQ(session.chef().compagnon(), session.s.numeroDe(session.s.compagnon));

    auto r = session.demander(objet({ { "type", "inventaire" } }), "pistes");
    ASSERT_EQ(r["pistes"].size(), 3);
    EXPECT_EQ(r["pistes"][0]["nom"].toString(), "Kick");
    EXPECT_EQ((int) r["pistes"][0]["valeur"], 708);
    EXPECT_NEAR((double) r["pistes"][0]["db"], -6.0, 0.02);

    r = session.demander(objet({ { "type", "lecture" }, { "etat", true } }), "lecture-faite", 6.0);
    EXPECT_TRUE((bool) r["ok"]);
    EXPECT_TRUE((bool) r["cycle"]);
    EXPECT_TRUE(c.enLecture);

    r = session.demander(objet({ { "type", "solo" }, { "piste", 2 }, { "etat", true }, { "seul", true } }), "solo-fait");
    EXPECT_TRUE((bool) r["ok"]);
    EXPECT_TRUE(c.piste(2)->solo);
    r = session.demander(objet({ { "type", "solo" }, { "piste", 3 }, { "etat", true }, { "seul", true } }), "solo-fait");
    EXPECT_FALSE(c.piste(2)->solo);
    EXPECT_TRUE(c.piste(3)->solo);
    r = session.demander(objet({ { "type", "solo" }, { "piste", 99 }, { "etat", true }, { "seul", true } }), "solo-fait");
    EXPECT_FALSE((bool) r["ok"]);

    juce::Array<juce::var> faders { objet({ { "piste", 1 }, { "db", -2.5 } }), objet({ { "piste", 3 }, { "db", 30.0 } }) };
    r = session.demander(objet({ { "type", "faders" }, { "reglages", faders } }), "faders-faits");
    ASSERT_EQ(r["resultats"].size(), 2);
    EXPECT_EQ((int) r["resultats"][0]["valeur"], studio::valeurDeDb(-2.5));
    EXPECT_NEAR((double) r["resultats"][0]["db"], -2.5, 0.05);
    EXPECT_EQ((int) r["resultats"][1]["valeur"], studio::VALEUR_MAX); // a fader stops at +12 dB
    EXPECT_EQ(c.piste(1)->valeur, studio::valeurDeDb(-2.5));

    juce::Array<juce::var> placer { objet({ { "piste", 1 }, { "valeur", 708 }, { "db", -6.0 } }) };
    r = session.demander(objet({ { "type", "placer" }, { "reglages", placer } }), "placer-fait");
    EXPECT_TRUE(r.isObject());
    EXPECT_EQ(c.piste(1)->valeur, 708);

    // The failure path's release carries no number and is never answered.
    session.s.reseau.envoyer(session.chef().compagnon(), objet({ { "type", "solos-off" } }));
    session.s.pas();
    EXPECT_FALSE(c.soloActif());
    EXPECT_EQ(session.s.compagnon.requetes.back(), "solos-off");
}

TEST(StudioContrat, PannesDuCompagnon)
{
    Session session;
    auto& comp = session.s.compagnon;

    comp.latences["solo"] = 1500.0;
    const double debut = session.s.horloge.maintenantMs();
    EXPECT_TRUE(session.demander(objet({ { "type", "solo" }, { "piste", 1 } }), "solo-fait").isObject());
    EXPECT_GE(session.s.horloge.maintenantMs() - debut, 1500.0);
    EXPECT_LE(session.s.horloge.maintenantMs() - debut, 1600.0);

    int refus = 0;
    comp.refuse = [&refus](const juce::var& r) { return r["type"].toString() == "solo" && refus++ < 2; };
    EXPECT_FALSE((bool) session.demander(objet({ { "type", "solo" }, { "piste", 1 } }), "solo-fait")["ok"]);
    EXPECT_FALSE((bool) session.demander(objet({ { "type", "solo" }, { "piste", 1 } }), "solo-fait")["ok"]);
    EXPECT_TRUE((bool) session.demander(objet({ { "type", "solo" }, { "piste", 1 } }), "solo-fait")["ok"]);

    comp.mauvaisN = true;
    EXPECT_TRUE(session.demander(objet({ { "type", "lecture" } }), "lecture-faite", 6.0).isVoid());
    EXPECT_TRUE(session.chef().etatAffiche.echoue);
    comp.mauvaisN = false;

    comp.silence = true;
    EXPECT_TRUE(session.demander(objet({ { "type", "lecture" } }), "lecture-faite", 6.0).isVoid());
    EXPECT_TRUE(session.s.console.enLecture); // done, not answered
    comp.silence = false;

    // Gone instead of answering: the wait ends at the next tick.
    comp.deconnecter = true;
    const double envoi = session.s.horloge.maintenantMs();
    EXPECT_TRUE(session.demander(objet({ { "type", "solos-off" } }), "solos-off-fait", 30.0).isVoid());
    EXPECT_LE(session.s.horloge.maintenantMs() - envoi, 100.0);
    EXPECT_EQ(session.chef().compagnon(), 0);
    EXPECT_EQ(session.chef().etatAffiche.texteEtat, juce::String::fromUTF8("Tirvane Mix n'est plus branché."));

    // Back under a new number; then it leaves at a set time.
    comp.deconnecter = false;
    const int avant = session.s.numeroDe(comp);
    EXPECT_GT(session.s.brancherCompagnon(), avant);
    comp.partirA = session.s.horloge.maintenantMs() + 200.0;
    session.s.avancer(300.0);
    EXPECT_EQ(session.chef().compagnon(), 0);
}

TEST(StudioContrat, LeFrereMesureCeQueLAnalyseurEntendAvantLeFader)
{
    // The volume-and-EQ sibling sits before the fader and measures its own
    // output: its loudness is the soloed track's less the fader, and its
    // zone shares are the analyser's.
    Session session;
    session.demander(objet({ { "type", "lecture" }, { "etat", true } }), "lecture-faite", 6.0);
    session.demander(objet({ { "type", "solo" }, { "piste", 1 }, { "etat", true }, { "seul", true } }), "solo-fait");
    // Measured as a listening pass does: settle, restart, measure.
    session.s.avancer(700.0);
    session.s.hote->remettreAZero();
    session.s.avancer(2600.0);
    const auto solo = session.s.hote->copierMesures().morceau;
    ASSERT_TRUE(solo.valide);
    ASSERT_TRUE(solo.bandesValides);
    const auto& m = session.nuvorelKick->derniereMesure;
    EXPECT_NEAR((double) m["lufs"], solo.lufs + 6.0, 1.0);
    double ecart = 0.0;
    for (int z = 0; z < 6; ++z)
        ecart += std::abs((double) m["bandes"][z] - solo.bandes[z]);
    EXPECT_LT(ecart / 6.0, 2.0);
    // The vocals' sibling hears its own track, not the solo.
    EXPECT_GT(session.lufs(*session.nuvorelVoix), -40.0);
}

TEST(StudioContrat, LesFreresReagissentCommeAnnonce)
{
    Session session;
    session.s.console.lire(true);
    session.s.avancer(3500.0);
    const double creteKick = (double) session.nuvorelKick->derniereMesure["crete"];
    const double reductionColle = (double) session.glorvin->derniereMesure["reduction"];
    EXPECT_GE(reductionColle, 0.0);
    EXPECT_FALSE(session.nuvorelKick->derniereMesure.hasProperty("ecouteChef"));

    // Through the conductor's own sending: +6 dB of volume, a glue threshold
    // 12 dB lower, the clipper pushed 6 dB into a −3 dB ceiling.
    session.chef().envoyerValeurs({ { session.s.numeroDe(*session.nuvorelKick), "volume", 6.0f },
                                    { session.s.numeroDe(*session.glorvin), "threshold", -22.0f },
                                    { session.s.numeroDe(*session.crestok), "entree", 6.0f },
                                    { session.s.numeroDe(*session.crestok), "plafond", -3.0f } });
    session.s.avancer(3500.0);
    EXPECT_NEAR((double) session.nuvorelKick->derniereMesure["crete"], creteKick + 6.0, 0.5);
    EXPECT_GT((double) session.glorvin->derniereMesure["reduction"], reductionColle + 1.0);
    EXPECT_GT((double) session.glorvin->derniereMesure["reductionCrete"],
              (double) session.glorvin->derniereMesure["reduction"]);
    // "entree" is the peak it receives, before its own input gain.
    EXPECT_LE((double) session.crestok->derniereMesure["crete"], -3.0 + 1e-3);
    EXPECT_NEAR((double) session.crestok->derniereMesure["entree"], (double) session.glorvin->derniereMesure["crete"], 1e-6);
    // Each "regler" was followed by the whole list again, read back by brut().
    EXPECT_EQ(session.nuvorelKick->reglagesRecus, 1);
    EXPECT_EQ(session.chef().brut(session.s.numeroDe(*session.nuvorelKick), "volume", 0.0f), 6.0f);
    EXPECT_EQ(session.chef().brut(session.s.numeroDe(*session.crestok), "plafond", 0.0f), -3.0f);
}

TEST(StudioContrat, MesuresToutesLes100msEnLectureSeulement)
{
    Session session;
    session.s.avancer(1000.0);
    EXPECT_EQ(session.nuvorelKick->mesuresEnvoyees, 0);
    session.s.console.lire(true);
    session.s.avancer(2000.0);
    EXPECT_NEAR(session.nuvorelKick->mesuresEnvoyees, 20, 1);
    EXPECT_NEAR((double) session.nuvorelKick->derniereMesure["secondes"], 2.0, 0.15);
    // Stopped: what the last period heard goes out, then nothing.
    session.s.console.lire(false);
    session.s.avancer(200.0);
    const int envoyees = session.nuvorelKick->mesuresEnvoyees;
    EXPECT_NEAR(envoyees, 21, 1);
    session.s.avancer(1000.0);
    EXPECT_EQ(session.nuvorelKick->mesuresEnvoyees, envoyees);
}

TEST(StudioContrat, EcouteChefScriptee)
{
    Session session;
    session.s.console.lire(true);
    auto& f = *session.nuvorelVoix;
    f.ecoute.accuseMs = 1000.0;
    f.ecoute.dureeMs = 3000.0;
    f.ecoute.resultat = objet({ { "reglages", objet({ { "cloche1Gain", -2.0 } }) }, { "resume", "ok" } });
    session.s.reseau.envoyer(session.s.numeroDe(f), objet({ { "instrument", "voix" }, { "type", "ecoute-chef" }, { "n", 7 } }));
    session.s.avancer(900.0);
    EXPECT_EQ(f.ecouteDemandee, "voix");
    EXPECT_FALSE(f.derniereMesure.hasProperty("ecouteChef"));
    session.s.avancer(200.0);
    EXPECT_EQ((int) f.derniereMesure["ecouteChef"]["n"], 7);
    EXPECT_FALSE((bool) f.derniereMesure["ecouteChef"]["fini"]);
    session.s.avancer(2000.0);
    EXPECT_TRUE((bool) f.derniereMesure["ecouteChef"]["fini"]);
    EXPECT_EQ((double) f.derniereMesure["ecouteChef"]["resultat"]["reglages"]["cloche1Gain"], -2.0);

    f.ecoute.erreur = "trop court";
    session.s.reseau.envoyer(session.s.numeroDe(f), objet({ { "instrument", "voix" }, { "type", "ecoute-chef" }, { "n", 8 } }));
    session.s.avancer(3100.0);
    EXPECT_EQ(f.derniereMesure["ecouteChef"]["erreur"].toString(), "trop court");
    EXPECT_FALSE(f.derniereMesure["ecouteChef"].hasProperty("resultat"));

    f.ecoute.silence = true;
    session.s.avancer(200.0);
    EXPECT_FALSE(f.derniereMesure.hasProperty("ecouteChef"));
}

TEST(StudioContrat, MemeGraineMemeSession)
{
    studio::Studio::Options o;
    o.gigueMs = 20.0;
    o.graine = 42;
    Session a(o), b(o);
    for (auto* s : { &a, &b })
    {
        s->s.console.lire(true);
        s->s.avancer(3000.0);
    }
    EXPECT_EQ(a.s.horloge.maintenantMs(), b.s.horloge.maintenantMs());
    EXPECT_EQ(a.s.secondesRendues(), b.s.secondesRendues());
    EXPECT_EQ(a.s.hote->copierMesures().morceau.lufs, b.s.hote->copierMesures().morceau.lufs);
    EXPECT_EQ(tirvane::reseau::chargeDe(a.glorvin->derniereMesure), tirvane::reseau::chargeDe(b.glorvin->derniereMesure));
    EXPECT_NE(a.s.horloge.maintenantMs(), 1000.0 + 60 * 50.0); // the jitter moved the steps
}

TEST(StudioContrat, LaLargeurSuitSesQuatreBandes)
{
    // Panned tracks give every zone a side; the width sibling on the master
    // takes it out of its lowest band and doubles it in its highest, and the
    // analyser's side level per zone follows band by band.
    studio::Studio s;
    s.ajouterPiste("Basse", Instrument::Basse, -3.0, 0.7f);
    s.ajouterPiste("Guitare", Instrument::Guitare, -3.0, -0.8f);
    s.ajouterPiste("Charley", Instrument::Charley, -6.0, 0.6f);
    auto& spanvel = s.ajouterFrere(cat::SPANVEL, 0);
    s.console.lire(true);
    s.avancer(3500.0);
    const auto avant = s.hote->copierMesures().direct;
    ASSERT_TRUE(avant.lateralesValides);

    s.chef->envoyerValeurs({ { s.numeroDe(spanvel), "mono1", 100.0f }, { s.numeroDe(spanvel), "elargir4", 100.0f } });
    s.avancer(3500.0);
    const auto apres = s.hote->copierMesures().direct;
    // First-order crossovers: crude, but each zone moves only with its bands.
    EXPECT_LT(apres.bandesLaterales[0], avant.bandesLaterales[0] - 3.0);
    EXPECT_NEAR(apres.bandesLaterales[2], avant.bandesLaterales[2], 1.0);
    EXPECT_NEAR(apres.bandesLaterales[3], avant.bandesLaterales[3], 1.0);
    EXPECT_GT(apres.bandesLaterales[5], avant.bandesLaterales[5] + 3.0);
}

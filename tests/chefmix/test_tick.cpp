// The tick and the companion requests on the manual clock: which answer is
// taken, when each wait runs out, who the companion is, and the playback
// guard of the application rounds.

#include "reseau/Catalogue.h"
#include "reseau/Message.h"
#include "studio/Banc.h"
#include "studio/Messages.h"

#include <gtest/gtest.h>

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;
using Phase = ChefMix::Phase;

namespace
{
// JUCE reads a plain char pointer as ASCII, so expected texts with accents have to be decoded from
// UTF-8 before they are compared with the conductor's.
juce::String utf8(const char* texte) { return juce::String::fromUTF8(texte); }

// The conductor with a companion whose messages the test writes itself.
struct Attente : testing::Test
{
    // Declared before compagnon on purpose: members are initialised in declaration order, and
    // compagnon's initialiser already plugs a peer into this bench. On a fresh network that first
    // peer gets number 1.
    studio::Banc banc;
    int compagnon = banc.reseau.brancher(studio::bonjourCompagnon());
    std::vector<juce::var> reponses;
    int changements = 0;

    Attente()
    {
        banc.chef->surChangement = [this] { ++changements; };
    }

    ChefMix& chef() { return *banc.chef; }

    // A request as the listening pass or the application sends it, with
    // `reglages` entries (none: no key), waiting `secondes`.
    void demander(const char* type, int reglages = -1)
    {
        auto message = objet({ { cat::CLE_TYPE, type } });
        // A negative count leaves the key out altogether, while 0 sends it with an empty list. The
        // PlacerZero case relies on that difference.
        if (reglages >= 0)
        {
            juce::Array<juce::var> liste;
            for (int i = 0; i < reglages; ++i)
                liste.add(objet({ { cat::CLE_PISTE, i }, { cat::CLE_DB, -3.0 } }));
            message.getDynamicObject()->setProperty(cat::CLE_REGLAGES, liste);
        }
        const auto* r = cat::requete(type);
        // ASSERT_NE returns from this helper only, not from the calling test, so an unknown type
        // is reported and the test then runs on without a request.
        ASSERT_NE(r, nullptr);
        // The count is raised to at least 0 so that the "no key" value of -1 doesn't enter the
        // delay. The catalogue's milliseconds become the seconds that envoyer takes.
        chef().envoyer(message, r->reponse, cat::delaiMs(*r, std::max(0, reglages)) / 1000.0);
        // Set after envoyer, so it replaces any earlier continuation. It is also set when envoyer
        // has just failed for want of a companion, so a test of that case can't expect
        // suiteReponse to be empty. A test that wants its own continuation assigns it after
        // calling demander.
        chef().suiteReponse = [this](const chefmix::ReponseCompagnon& reponse) { reponses.push_back(reponse.message); };
    }

    void repondre(const juce::var& message, int numero = 0)
    {
        // The network files messages by connection, not by peer number, hence the lookup. Peer
        // numbers start at 1, which leaves 0 free to mean the fixture's own companion.
        banc.reseau.recevoir(banc.reseau.connexionDe(numero != 0 ? numero : compagnon), message);
    }

    juce::var reponse(const char* type, juce::var n)
    {
        auto m = objet({ { cat::CLE_TYPE, type }, { cat::CLE_OK, true } });
        if (! n.isVoid())
            m.getDynamicObject()->setProperty(cat::CLE_N, n);
        return m;
    }

    // Checks the state a timed-out wait leaves. The type is that of the awaited answer, such as
    // "solo-fait", not that of the request. For these checks to prove anything, the caller must
    // first set a phase other than Repos and start the timer.
    void attendreEchec(const juce::String& type)
    {
        EXPECT_EQ(chef().etatAffiche.texteEtat, utf8("Tirvane Mix ne répond plus (") + type + ").");
        EXPECT_TRUE(chef().etatAffiche.echoue);
        EXPECT_FALSE(chef().etatAffiche.attenteReponse);
        EXPECT_EQ(chef().etatAffiche.phase, Phase::Repos);
        EXPECT_FALSE(chef().minuterieActive());
        EXPECT_FALSE((bool) chef().suiteReponse);
    }
};

// One request and its expected wait: reglages follows demander's convention (-1 for no key),
// attendu is the answer's type, and secondes is the whole delay, entries included.
struct CasDelai
{
    const char* nom;
    const char* type;
    int reglages;
    const char* attendu;
    double secondes;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// CasDelai. Without it, a failing case is printed as raw bytes.
void PrintTo(const CasDelai& cas, std::ostream* os) { *os << cas.nom; }

// WithParamInterface is added beside Attente because Attente is already a testing::Test;
// TestWithParam would bring in a second Test base.
class Delai : public Attente, public testing::WithParamInterface<CasDelai>
{
};
} // namespace

TEST_P(Delai, EchecAuPremierTickApresLEcheance)
{
    const auto& cas = GetParam();
    // A busy phase and a running timer, so that the return to Repos and the stopped timer seen by
    // attendreEchec are real changes.
    chef().etatAffiche.phase = Phase::AttenteSolo;
    chef().demarrerMinuteriePourEssai();
    demander(cas.type, cas.reglages);
    // Can be computed after the request because the manual clock doesn't move by itself.
    const double echeance = banc.maintenant() + cas.secondes * 1000.0;
    EXPECT_EQ(chef().echeanceReponse, echeance);
    EXPECT_EQ(chef().typeAttendu, cas.attendu);

    // The right type with the number of an older request changes nothing.
    repondre(reponse(cas.attendu, chef().numeroMessage - 1));
    // Steps of 50 ms up to the deadline without passing it. For "lecture", 6 s is 120 ticks: the
    // one at 6000 ms still waits and the one at 6050 ms fails. A delay that isn't a multiple of 50
    // ms would stop short and trip the assertion below.
    while (banc.maintenant() + 50.0 <= echeance)
        banc.tick();
    ASSERT_EQ(banc.maintenant(), echeance); // on the deadline: still waiting
    EXPECT_TRUE(chef().etatAffiche.attenteReponse);
    EXPECT_FALSE(chef().etatAffiche.echoue);
    banc.tick();
    attendreEchec(cas.attendu);
    EXPECT_TRUE(reponses.empty());
    EXPECT_EQ(banc.hote.gainsAnnules, 1);
    // The single notification is the failure's: neither the stale answer nor the ticks spent
    // waiting told the interface anything.
    EXPECT_EQ(changements, 1);

    // Its answer arriving now is never taken.
    repondre(reponse(cas.attendu, chef().numeroMessage));
    banc.tick();
    EXPECT_TRUE(reponses.empty());
}

// Delays are written out, so a changed catalogue delay shows up here. Those with entries grow from
// 30 s: faders by 4 s each (3 give 42, 1 gives 34), placer by 3 s each (10 give 60, 0 leaves 30).
INSTANTIATE_TEST_SUITE_P(Requetes, Delai,
                         testing::Values(CasDelai { "Inventaire", "inventaire", -1, "pistes", 180.0 },
                                         CasDelai { "Lecture", "lecture", -1, "lecture-faite", 6.0 },
                                         CasDelai { "Solo", "solo", -1, "solo-fait", 20.0 },
                                         CasDelai { "SolosOff", "solos-off", -1, "solos-off-fait", 30.0 },
                                         CasDelai { "FadersTrois", "faders", 3, "faders-faits", 42.0 },
                                         CasDelai { "FadersUn", "faders", 1, "faders-faits", 34.0 },
                                         CasDelai { "PlacerDix", "placer", 10, "placer-fait", 60.0 },
                                         CasDelai { "PlacerZero", "placer", 0, "placer-fait", 30.0 }),
                         [](const auto& cas) { return std::string(cas.param.nom); });

// Compares the wire text, so the position of "n" after the other keys counts, not just its value.
// The failure between the two requests ends the first wait but leaves the counter alone: the
// second request is number 2, not 1 again.
TEST_F(Attente, RequeteNumeroteeEnDernierEtJamaisRemiseAZero)
{
    demander("solo");
    chef().echec("…");
    demander("lecture");
    const auto envois = banc.reseau.envoisA(compagnon);
    ASSERT_EQ(envois.size(), 2u);
    EXPECT_EQ(tirvane::reseau::chargeDe(envois[0]), R"({"type": "solo", "n": 1})");
    EXPECT_EQ(tirvane::reseau::chargeDe(envois[1]), R"({"type": "lecture", "n": 2})");
    EXPECT_TRUE(chef().etatAffiche.attenteReponse);
}

// A message sent while "lecture" number 2 is awaited, and whether the conductor must take it.
struct CasReponse
{
    const char* nom;
    juce::var message; // n: 1 is the request's
    bool prise;
};

void PrintTo(const CasReponse& cas, std::ostream* os) { *os << cas.nom; }

class Reponse : public Attente, public testing::WithParamInterface<CasReponse>
{
};

TEST_P(Reponse, SeuleLaBonneReponseEstPrise)
{
    // Uses up number 1, so that an answer carrying 1 is a plausible late one rather than a number
    // never given out.
    demander("inventaire"); // n 1, forgotten by a failure
    chef().echec("…");
    demander("lecture"); // n 2
    repondre(GetParam().message);
    banc.tick();
    EXPECT_EQ(reponses.size(), GetParam().prise ? 1u : 0u);
    // A refused message must also leave the wait open, so the right answer can still come.
    EXPECT_EQ(chef().etatAffiche.attenteReponse, ! GetParam().prise);
}

// The number is compared by value, so 2, 2.0 and "2" all match. 4294967298 is 2^32 + 2 and would
// turn into 2 if cut to 32 bits, so it must be refused before any narrowing. The type has to match
// exactly, case included.
INSTANTIATE_TEST_SUITE_P(
    Cas, Reponse,
    testing::Values(CasReponse { "BonTypeBonN", objet({ { "type", "lecture-faite" }, { "ok", true }, { "n", 2 } }), true },
                    CasReponse { "NDecimal", objet({ { "type", "lecture-faite" }, { "n", 2.0 } }), true },
                    CasReponse { "NEnTexte", objet({ { "type", "lecture-faite" }, { "n", "2" } }), true },
                    CasReponse { "NPrecedent", objet({ { "type", "lecture-faite" }, { "n", 1 } }), false },
                    CasReponse { "SansN", objet({ { "type", "lecture-faite" } }), false },
                    CasReponse { "NHorsDesEntiers", objet({ { "type", "lecture-faite" }, { "n", 4294967298.0 } }), false },
                    CasReponse { "AutreTypeBonN", objet({ { "type", "pistes" }, { "n", 2 } }), false },
                    CasReponse { "TypeEnMajuscules", objet({ { "type", "Lecture-faite" }, { "n", 2 } }), false },
                    CasReponse { "PasUnObjet", juce::var(juce::Array<juce::var> { "lecture-faite", 2 }), false }),
    [](const auto& cas) { return std::string(cas.param.nom); });

TEST_F(Attente, LaSuiteRecoitLaReponseUneFoisEtPeutRelancer)
{
    chef().etatAffiche.phase = Phase::AttenteSolo;
    demander("solo");
    int suites = 0;
    // Replaces the continuation demander installed, so reponses stays empty for this first answer.
    chef().suiteReponse = [this, &suites](const chefmix::ReponseCompagnon& reponse)
    {
        const auto& r = reponse.message;
        ++suites;
        EXPECT_EQ((int) r["n"], 1);
        EXPECT_TRUE((bool) r["ok"]);
        EXPECT_FALSE((bool) chef().suiteReponse); // already moved out
        chef().etatAffiche.phase = Phase::AttenteSolosOff;
        // Asks again from inside the continuation, which installs a new suiteReponse. This works
        // only because the conductor emptied the old one before the call; clearing it afterwards
        // would lose the new one.
        demander("solos-off");
    };
    repondre(reponse("solo-fait", 1));
    banc.tick();
    EXPECT_EQ(suites, 1);
    EXPECT_EQ(changements, 1);
    EXPECT_TRUE(chef().etatAffiche.attenteReponse);
    EXPECT_EQ(chef().typeAttendu, "solos-off-fait");
    // Number 1 of type "solo-fait" matches neither the type nor the number now awaited, so
    // rereading it must not run anything.
    for (int i = 0; i < 5; ++i)
        banc.tick(); // the old answer is still the last message
    EXPECT_EQ(suites, 1);
    EXPECT_TRUE(reponses.empty());
    repondre(reponse("solos-off-fait", 2));
    banc.tick();
    EXPECT_EQ(reponses.size(), 1u);
    EXPECT_FALSE(chef().etatAffiche.attenteReponse);
}

TEST_F(Attente, LeCompagnonEstLePlusPetitNumeroDeRoleTable)
{
    // Numbers follow first messages, not connections: the second companion
    // connects first but speaks last.
    const int tard = banc.reseau.connecter();
    // Bears the companion's name but the role "plugin", and its number falls between the two
    // companions: the choice goes by role, not by name.
    const int frere = banc.reseau.brancher(studio::bonjour("Tirvane Mix", "plugin", "Kick"));
    const int second = banc.reseau.recevoir(tard, studio::bonjourCompagnon());
    ASSERT_LT(compagnon, frere);
    ASSERT_LT(frere, second);
    EXPECT_EQ(chef().compagnon(), compagnon);

    demander("solo");
    EXPECT_EQ(banc.reseau.envoisA(compagnon).size(), 1u);
    EXPECT_TRUE(banc.reseau.envoisA(second).empty());
    // Right type and right number from the wrong peers: an answer counts only when it comes from
    // the companion that was asked.
    repondre(reponse("solo-fait", 1), second);
    repondre(reponse("solo-fait", 1), frere);
    banc.tick();
    EXPECT_TRUE(reponses.empty());
    repondre(reponse("solo-fait", 1));
    banc.tick();
    EXPECT_EQ(reponses.size(), 1u);

    // Once the first has gone, the second is the companion.
    banc.reseau.debrancher(compagnon);
    EXPECT_EQ(chef().compagnon(), second);
}

TEST_F(Attente, SansCompagnonRienNEstEnvoye)
{
    banc.reseau.debrancher(compagnon);
    chef().etatAffiche.phase = Phase::AttenteLecture;
    chef().demarrerMinuteriePourEssai();
    demander("lecture");
    EXPECT_EQ(chef().etatAffiche.texteEtat, utf8("Tirvane Mix n'est plus branché."));
    EXPECT_TRUE(chef().etatAffiche.echoue);
    EXPECT_EQ(chef().etatAffiche.phase, Phase::Repos);
    EXPECT_FALSE(chef().etatAffiche.attenteReponse);
    EXPECT_FALSE(chef().minuterieActive());
    // The failure comes before a number is taken, so the counter is still 0 and nothing was sent.
    EXPECT_EQ(chef().numeroMessage, 0);
    EXPECT_TRUE(banc.reseau.envois().empty());
}

TEST_F(Attente, UnCompagnonPartiEstVuAuTickSuivant)
{
    // Another companion stays: the one asked is gone all the same.
    const int second = banc.reseau.brancher(studio::bonjourCompagnon());
    chef().etatAffiche.phase = Phase::AttenteSolo;
    demander("solo");
    banc.reseau.debrancher(compagnon);
    // One tick is enough, long before the 20 s deadline of "solo". The request isn't passed on to
    // the remaining companion, and no message is sent to the one that left.
    banc.tick(50.0);
    EXPECT_EQ(chef().etatAffiche.texteEtat, utf8("Tirvane Mix n'est plus branché."));
    EXPECT_TRUE(chef().etatAffiche.echoue);
    EXPECT_FALSE(chef().etatAffiche.attenteReponse);
    EXPECT_EQ(chef().etatAffiche.phase, Phase::Repos);
    EXPECT_FALSE(chef().minuterieActive());
    EXPECT_FALSE((bool) chef().suiteReponse);
    EXPECT_TRUE(reponses.empty());
    EXPECT_EQ(banc.reseau.perdus, 0);
    EXPECT_EQ(chef().compagnon(), second);
}

TEST_F(Attente, LArretDeLaLectureNeCompteQuEnApplication)
{
    // Phase 4 waits for its answer whatever the transport does.
    chef().etatAffiche.phase = Phase::AttenteSolo;
    chef().etatAffiche.texteEtat = "Solo";
    demander("solo");
    banc.hote.publication.enLecture = false;
    // The condition is never true, so this simply runs 5 s of ticks, well under the 20 s "solo"
    // may take.
    banc.tickerJusqua([] { return false; }, 5000.0);
    EXPECT_EQ(chef().etatAffiche.texteEtat, "Solo");
    EXPECT_EQ(chef().arretLecture, 0.0);
    repondre(reponse("solo-fait", 1));
    banc.tick();
    EXPECT_EQ(reponses.size(), 1u);

    // Neither phase 8 nor phase 9 is held; phase 7 waits for a sibling.
    chef().enAttente[5] = 6;
    // The answer was taken above, so no open wait hides the playback guard here: these phases
    // themselves must ignore the stopped transport.
    for (auto phase : { Phase::PropositionPrete, Phase::EcouteApres, Phase::Fini, Phase::AttenteEcoutesPlugins })
    {
        chef().etatAffiche.phase = phase;
        banc.tick();
        EXPECT_EQ(chef().etatAffiche.texteEtat, "Solo");
    }
}

namespace
{
class GardeLecture : public Attente, public testing::WithParamInterface<Phase>
{
};
} // namespace

TEST_P(GardeLecture, PauseReprendPuisAbandonneApres90s)
{
    const auto phase = GetParam();
    chef().etatAffiche.phase = phase;
    chef().demarrerMinuteriePourEssai();
    banc.hote.publication.enLecture = true;
    // Two marker samples: they must survive a tick during playback and be gone once playback
    // resumes after a stop.
    chef().echantillons = { -1.0, -2.0 };
    // A sibling still listening: the multiband round waits for it.
    chef().demandes[99] = { 1, banc.maintenant() };
    banc.tick();
    EXPECT_EQ(changements, 0);
    EXPECT_EQ(chef().echantillons.size(), 2u);

    // Stopped: said once at the first tick, then quiet.
    banc.hote.publication.enLecture = false;
    banc.tick();
    const double arret = banc.maintenant();
    // The stop is dated from the tick that notices it, and the 90 s are counted from there.
    EXPECT_EQ(chef().arretLecture, arret);
    EXPECT_EQ(chef().etatAffiche.texteEtat,
              utf8("La lecture s'est arrêtée : relance-la (barre d'espace), je reprends où j'en étais."));
    EXPECT_EQ(changements, 1);
    banc.tickerJusqua([] { return false; }, 30000.0);
    EXPECT_EQ(changements, 1);

    // Back after 30 s: the round restarts now, with no sample of before.
    banc.hote.publication.enLecture = true;
    banc.tick();
    // Back to 0, meaning no stop is pending. The next stop therefore gets its full 90 s rather
    // than the 60 s left over from this one.
    EXPECT_EQ(chef().arretLecture, 0.0);
    EXPECT_EQ(chef().debutEtape, banc.maintenant());
    EXPECT_EQ(chef().dernierReleve, banc.maintenant());
    EXPECT_TRUE(chef().echantillons.empty());
    EXPECT_EQ(chef().etatAffiche.texteEtat, utf8("La lecture a repris : je continue…"));
    EXPECT_EQ(changements, 2);
    EXPECT_EQ(chef().etatAffiche.phase, phase);

    // Stopped again: 90 s exactly is still a pause, the next tick gives up.
    banc.hote.publication.enLecture = false;
    banc.tick();
    const double arret2 = banc.maintenant();
    // Runs 1800 ticks of 50 ms, to exactly 90 000 ms after the stop was noticed; the tick at 90
    // 050 ms is the one that gives up.
    while (banc.maintenant() + 50.0 <= arret2 + 90000.0)
        banc.tick();
    EXPECT_EQ(chef().etatAffiche.phase, phase);
    EXPECT_FALSE(chef().etatAffiche.echoue);
    banc.tick();
    EXPECT_EQ(chef().etatAffiche.phase, Phase::Repos);
    EXPECT_TRUE(chef().etatAffiche.echoue);
    EXPECT_EQ(chef().etatAffiche.texteEtat,
              utf8("La lecture est restée arrêtée : réglage abandonné, tes plugins sont revenus comme avant."));
    EXPECT_FALSE(chef().minuterieActive());
    // Once for the whole test: the first pause and its resumption cancelled no gains, only giving
    // up did.
    EXPECT_EQ(banc.hote.gainsAnnules, 1);
}

// The phases the guard holds, each run through the whole scenario. Test names use the phase's
// numeric value, which keeps them unique and alphanumeric as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Application, GardeLecture,
                         testing::Values(Phase::Compression, Phase::Equilibre, Phase::Couleur, Phase::Niveau,
                                         Phase::Multibande, Phase::Colle, Phase::Volume, Phase::Verification),
                         [](const auto& cas) { return "Phase" + std::to_string((int) cas.param); });

// Couleur is a guarded phase, yet with playback already stopped an open wait comes first. The tick
// that takes the answer ends there too, so the stop is noted, and its 90 s begin, only one tick
// later.
TEST_F(Attente, LAttenteDeReponsePasseAvantLaGarde)
{
    chef().etatAffiche.phase = Phase::Couleur;
    banc.hote.publication.enLecture = false;
    demander("placer", 2);
    banc.tick();
    EXPECT_EQ(chef().arretLecture, 0.0);
    repondre(reponse("placer-fait", 1));
    banc.tick();
    EXPECT_EQ(reponses.size(), 1u);
    EXPECT_EQ(chef().arretLecture, 0.0); // the answer's tick ends there
    banc.tick();
    EXPECT_EQ(chef().arretLecture, banc.maintenant());
}

TEST_F(Attente, EchecLaisseLesLignesEtOublieLaSuite)
{
    chef().etatAffiche.phase = Phase::Fini;
    // Three lines stand in for a finished proposal: a failure changes the status text but must not
    // wipe what is on display.
    chef().etatAffiche.lignes.resize(3);
    chef().demarrerMinuteriePourEssai();
    demander("placer", 1);
    chef().echec("Raison.");
    EXPECT_EQ(chef().etatAffiche.texteEtat, "Raison.");
    EXPECT_EQ(chef().etatAffiche.lignes.size(), 3u);
    EXPECT_FALSE((bool) chef().suiteReponse);
    EXPECT_FALSE(chef().minuterieActive());
    EXPECT_EQ(changements, 1);
    // Type and number are those of the forgotten request, so it is the closed wait alone that
    // keeps this late answer out.
    repondre(reponse("placer-fait", 1));
    banc.tick();
    EXPECT_TRUE(reponses.empty());
}

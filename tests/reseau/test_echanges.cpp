// Every message of the catalogue exchanged with the scripted companion and
// sibling, as the conductor and the panel will.

#include "Reseau.h"

#include "pairs/CompagnonScripte.h"
#include "pairs/FrereScripte.h"
#include "reseau/Catalogue.h"
#include "reseau/Message.h"

using essai::attendreQue;
using tirvane::reseau::objet;
namespace catalogue = tirvane::reseau::catalogue;

namespace
{
// The expectations below rest on these figures: two tracks in every answer, and 90 as the starting
// value of track 1.
std::vector<pairs::PisteHote> PISTES_HOTE = { { 1, "Kick", -3.0, 90 }, { 2, "Voix lead", -6.0, 80 } };

// Builds the smallest request of the given type that the companion can act on. Every form carries
// n, which comes back in the answer and lets attendreReponse pair the two. Types are compared as
// std::string because comparing the char pointers would compare addresses.
juce::var requeteDe(const char* type, int n)
{
    juce::Array<juce::var> reglages;
    reglages.add(objet({ { "piste", 1 }, { "valeur", 91 }, { "db", -2.5 } }));
    // Solo aims at track 2, which is why the tests later expect compagnon.solo() to be 2.
    if (std::string(type) == catalogue::SOLO)
        return objet({ { "type", type }, { "piste", 2 }, { "etat", true }, { "seul", true }, { "n", n } });
    if (std::string(type) == catalogue::LECTURE)
        return objet({ { "type", type }, { "etat", true }, { "n", n } });
    if (std::string(type) == catalogue::FADERS || std::string(type) == catalogue::PLACER)
        return objet({ { "type", type }, { "reglages", reglages }, { "n", n } });
    // Any other type falls through to here and carries no fields beyond its type and n.
    return objet({ { "type", type }, { "n", n } });
}
} // namespace

// Puts a scripted companion on the live server before each test body. TearDown destroys the server
// before the fixture's members go, so compagnon outlives the server it was connected to.
class Echanges : public essai::ServeurEssai
{
protected:
    pairs::CompagnonScripte compagnon { PISTES_HOTE };

    void SetUp() override
    {
        // The base must go first: it creates and starts the server, and the port used on the next
        // line comes from that.
        ServeurEssai::SetUp();
        ASSERT_TRUE(compagnon.connecter(chef->port));
        // Later helpers dereference trouver's result unchecked, so the companion has to be listed
        // before any test body runs.
        ASSERT_TRUE(attendreInstance(catalogue::COMPAGNON));
    }

    int numeroCompagnon() { return trouver(catalogue::COMPAGNON)->numero; }

    // Looks only at the last message the server kept, not at a history, so a test must wait for
    // one answer before provoking the next. Checking n as well as the type keeps an older answer
    // of the same type from matching. The companion must stay listed throughout the wait.
    bool attendreReponse(const char* type, int n)
    {
        return attendreQue(
            [&]
            {
                const auto m = trouver(catalogue::COMPAGNON)->dernierMessage;
                return m["type"].toString() == type && (int) m["n"] == n;
            });
    }
};

TEST_F(Echanges, CompagnonRepondAChaqueRequete)
{
    const auto c = *trouver(catalogue::COMPAGNON);
    EXPECT_EQ(c.role, catalogue::ROLE_TABLE);
    EXPECT_EQ(c.logiciel, "Hote d'essai");
    int n = 0;
    for (const auto& requete : catalogue::REQUETES)
    {
        // n grows before each use, so the first request carries 1 and no number serves twice in
        // this test.
        chef->envoyer(numeroCompagnon(), requeteDe(requete.type, ++n));
        ASSERT_TRUE(attendreReponse(requete.reponse, n)) << requete.type;
        const auto m = trouver(catalogue::COMPAGNON)->dernierMessage;
        EXPECT_EQ(m["pistes"].size(), 2) << requete.type;
    }
    const auto m = trouver(catalogue::COMPAGNON)->dernierMessage;
    // The first track must end at its starting 90, not at the 91 that requeteDe puts in its
    // settings.
    EXPECT_EQ((int) m["pistes"][0]["valeur"], 90);
    EXPECT_EQ(compagnon.solo(), -1); // released by "solos-off"

    // "solos-off" without `n`: released, no answer awaited.
    chef->envoyer(numeroCompagnon(), requeteDe(catalogue::SOLO, ++n));
    ASSERT_TRUE(attendreReponse(catalogue::SOLO_FAIT, n));
    EXPECT_EQ(compagnon.solo(), 2);
    chef->envoyer(numeroCompagnon(), objet({ { "type", catalogue::SOLOS_OFF } }));
    ASSERT_TRUE(attendreQue([&] { return compagnon.solo() == -1; }));
    // The last message filed is still the answer to the solo request, so the release has not
    // replaced it with one of its own.
    EXPECT_EQ(trouver(catalogue::COMPAGNON)->dernierMessage["type"].toString(), catalogue::SOLO_FAIT);
}

TEST_F(Echanges, PannesDuCompagnon)
{
    compagnon.refuser = true;
    chef->envoyer(numeroCompagnon(), requeteDe(catalogue::LECTURE, 1));
    // A refusal is still a proper answer with the expected type and n; only its ok field tells it
    // apart.
    ASSERT_TRUE(attendreReponse(catalogue::LECTURE_FAITE, 1));
    EXPECT_FALSE((bool) trouver(catalogue::COMPAGNON)->dernierMessage["ok"]);
    compagnon.refuser = false;

    compagnon.mauvaisN = true;
    chef->envoyer(numeroCompagnon(), requeteDe(catalogue::SOLO, 2));
    // Waits on the type alone, since attendreReponse would time out on the wrong n. The previous
    // message was a LECTURE_FAITE, so the change of type marks the arrival.
    ASSERT_TRUE(attendreQue([&] { return trouver(catalogue::COMPAGNON)->dernierMessage["type"] == catalogue::SOLO_FAIT; }));
    EXPECT_NE((int) trouver(catalogue::COMPAGNON)->dernierMessage["n"], 2);
    compagnon.mauvaisN = false;

    // Silence: the request arrives, nothing comes back; the next one is answered.
    compagnon.silence = true;
    chef->envoyer(numeroCompagnon(), requeteDe(catalogue::INVENTAIRE, 3));
    // Requests are recorded even when refused or left unanswered, so the third entry shows that
    // this one arrived. Silence may be lifted only after that, or the companion could still answer
    // it.
    ASSERT_TRUE(attendreQue([&] { return compagnon.requetes().size() == 3; }));
    compagnon.silence = false;
    chef->envoyer(numeroCompagnon(), requeteDe(catalogue::SOLOS_OFF, 4));
    ASSERT_TRUE(attendreReponse(catalogue::SOLOS_OFF_FAIT, 4));
    EXPECT_EQ(compagnon.requetes(), (std::vector<std::string> { "lecture", "solo", "inventaire", "solos-off" }));

    compagnon.deconnecter = true;
    const int avant = changements;
    chef->envoyer(numeroCompagnon(), requeteDe(catalogue::PLACER, 5));
    ASSERT_TRUE(attendreQue([&] { return ! trouver(catalogue::COMPAGNON).has_value(); }));
    ASSERT_TRUE(attendreQue([&] { return chef->nombreConnexions() == 0; }));
    // The loss must be the only change: an answer filed before the disconnection would make it
    // two.
    EXPECT_EQ(changements, avant + 1);
}

TEST_F(Echanges, FrereRegleMesureEtEcoute)
{
    pairs::FrereScripte frere("Lumbrel", "Voix lead",
                              { { "seuil", "Seuil", -60.0, 0.0, -20.0, 0 }, { "ratio", "Ratio", 1.0, 20.0, 4.0, 20 } });
    ASSERT_TRUE(frere.connecter(chef->port));
    ASSERT_TRUE(attendreInstance(catalogue::LUMBREL));
    auto f = *trouver(catalogue::LUMBREL);
    EXPECT_EQ(f.role, catalogue::ROLE_PLUGIN);
    EXPECT_EQ(f.piste, "Voix lead");
    ASSERT_EQ(f.parametres.size(), 2);
    EXPECT_EQ((double) f.parametres[0][catalogue::CLE_BRUT], -20.0);
    // Numbers follow the order of first messages: the companion spoke during SetUp, the sibling
    // only here.
    EXPECT_EQ(trouver(catalogue::COMPAGNON)->numero, 1);
    EXPECT_EQ(f.numero, 2);

    // Raw value, then normalised position; each answered with the whole list.
    chef->reglerBrut(f.numero, "seuil", -12.5f);
    ASSERT_TRUE(attendreQue([&] { return (double) trouver(catalogue::LUMBREL)->parametres[0]["brut"] == -12.5; }));
    chef->envoyer(f.numero, objet({ { "type", "regler" }, { "parametre", "ratio" }, { "valeur", (double) 0.5f } }));
    // Position 0.5 on the ratio's range of 1 to 20 gives 1 + 0.5 * 19 = 10.5.
    ASSERT_TRUE(attendreQue([&] { return (double) trouver(catalogue::LUMBREL)->parametres[1]["brut"] == 10.5; }));
    EXPECT_EQ(frere.reglagesAppliques(), 2);
    // Parameter lists are filed under parametres and leave dernierMessage alone, so it stays void
    // until the first measurement.
    EXPECT_TRUE(trouver(catalogue::LUMBREL)->dernierMessage.isVoid());

    // Periodic measurements: each one replaces the last and moves its stamp.
    frere.demarrerMesures(5.0);
    ASSERT_TRUE(attendreQue([&] { return trouver(catalogue::LUMBREL)->dernierMessage["type"] == "mesures"; }));
    const double premier = trouver(catalogue::LUMBREL)->dernierMessageA;
    // Stamps come from the manual clock, which stands still between calls; without this step every
    // new measurement would carry the same stamp and the next wait would time out.
    horloge.avancer(50.0);
    ASSERT_TRUE(attendreQue([&] { return trouver(catalogue::LUMBREL)->dernierMessageA > premier; }));
    EXPECT_EQ(trouver(catalogue::LUMBREL)->dernierMessage["bandes"].size(), catalogue::NOMBRE_BANDES);

    // A listening request: acknowledged, then finished with a result.
    chef->envoyer(f.numero, objet({ { "instrument", "voix" }, { "type", "ecoute-chef" }, { "n", 7 } }));
    // The result travels inside the sibling's last message under its own key. A message without
    // that key reads as n equal to 0 and simply does not match. fini is needed too, because the
    // acknowledgement comes before the result.
    ASSERT_TRUE(attendreQue(
        [&]
        {
            const auto e = trouver(catalogue::LUMBREL)->dernierMessage[catalogue::CLE_ECOUTE_CHEF];
            return (int) e["n"] == 7 && (bool) e["fini"];
        }));
    const auto resultat = trouver(catalogue::LUMBREL)->dernierMessage["ecouteChef"]["resultat"];
    // This is the bottom of the declared seuil range, not the -12.5 set earlier, so the value
    // belongs to the listening result.
    EXPECT_EQ((double) resultat["reglages"]["seuil"], -60.0);
    EXPECT_TRUE(resultat["resume"].toString().isNotEmpty());
    EXPECT_EQ(frere.instrumentDemande(), "voix");

    EXPECT_TRUE(frere.envoyerPiste("Voix principale"));
    ASSERT_TRUE(attendreQue([&] { return trouver(catalogue::LUMBREL)->piste == "Voix principale"; }));
    frere.arreter();
}

// Sliders of the selected sibling, built from what it publishes over TCP and
// sending what the user moves back to that sibling's socket.

#include "Panneau.h"
#include "pairs/FrereScripte.h"

#include <memory>

using panneau_essai::PageMixAuto;
using pairs::FrereScripte;
using pairs::ParametreFrere;

namespace
{
// Each parameter ranges from 0 to 10 and starts at 2 plus its index, so the second publishes 3.0,
// which a slider shows as 0.3. The prefix gives two siblings different ids, which tells whose
// sliders are on the page.
std::vector<ParametreFrere> parametres(int n, const juce::String& prefixe = "p")
{
    std::vector<ParametreFrere> v;
    for (int i = 0; i < n; ++i)
        v.push_back({ prefixe + juce::String(i), "Param " + juce::String(i), 0.0, 10.0, 2.0 + i, 0 });
    return v;
}

// Scans the frames this sibling has received so far for a matching "regler" message. It answers
// false rather than failing, so a test can poll it until the message arrives.
bool recu(const FrereScripte& f, const juce::String& parametre, double valeur)
{
    for (const auto& t : f.client.trames())
    {
        // The length is passed along with the data, so no terminating zero is needed. A frame that
        // is not JSON parses to an empty value and matches nothing.
        const auto m = juce::JSON::parse(juce::String::fromUTF8(t.data(), (int) t.size()));
        // The value must be sent as "valeur" and not as "brut". Without the hasProperty test a
        // missing value would read as 0 and match a search for 0.
        if (m["type"].toString() == "regler" && m["parametre"].toString() == parametre && m.hasProperty("valeur")
            && ! m.hasProperty("brut") && std::abs((double) m["valeur"] - valeur) < 1e-6)
            return true;
    }
    return false;
}
} // namespace

TEST_F(PageMixAuto, CurseursDuFrereChoisiEtReglerVersSaSocket)
{
    FrereScripte eq("Nuvorel", "Kick", parametres(3));
    ASSERT_TRUE(eq.connecter(port()));
    ASSERT_TRUE(essai::attendreQue([this] { return panneau->reglagesPlugin.size() == 3; }));
    EXPECT_GT(panneau->numeroChoisi, 0);
    EXPECT_EQ(panneau->reglagesPlugin[1].id, "p1");
    EXPECT_EQ(panneau->reglagesPlugin[1].nom, "Param 1");
    EXPECT_NEAR(panneau->reglagesPlugin[1].curseur->getValue(), 0.3, 1e-6);
    EXPECT_TRUE(panneau->reglagesPlugin[1].curseur->isShowing());

    // A drag moves the slider; each step is sent as a normalised value.
    std::vector<juce::Slider*> avant;
    // The raw pointers are kept to check at the end that the sliders are still the same objects.
    for (auto& r : panneau->reglagesPlugin)
        avant.push_back(r.curseur.get());
    // The synchronous notification runs the slider's listeners before setValue returns, as a
    // user's drag would.
    panneau->reglagesPlugin[1].curseur->setValue(0.75, juce::sendNotificationSync);
    ASSERT_TRUE(essai::attendreQue([&] { return recu(eq, "p1", 0.75); }));
    // The frame carries the normalised value and the sibling turns it back into its own range:
    // 0.75 of 0 to 10 is 7.5.
    ASSERT_TRUE(essai::attendreQue([&] { return std::abs(eq.brut("p1") - 7.5) < 1e-4; }));

    // The sibling publishes its new values under the same ids: the same
    // slider objects take them, and its text follows.
    const auto texteAvant = panneau->reglagesPlugin[1].texte;
    ASSERT_TRUE(essai::attendreQue([this] {
        panneau->rafraichir();
        return std::abs(panneau->reglagesPlugin[1].curseur->getValue() - 0.75) < 1e-4;
    }));
    EXPECT_NE(panneau->reglagesPlugin[1].texte, texteAvant);
    // A refresh must update the sliders in place: replacing one would break off a drag in
    // progress.
    for (size_t i = 0; i < avant.size(); ++i)
        EXPECT_EQ(panneau->reglagesPlugin[i].curseur.get(), avant[i]);
}

TEST_F(PageMixAuto, LeFrereChoisiPartLeSuivantEstChoisi)
{
    // Held by pointer so that it can be destroyed in the middle of the test. The two siblings
    // publish 2 and 4 parameters, so the number of sliders tells which one is chosen.
    auto premier = std::make_unique<FrereScripte>("Nuvorel", "Kick", parametres(2, "a"));
    FrereScripte second("Resquin", "Voix", parametres(4, "b"));
    ASSERT_TRUE(premier->connecter(port()));
    // Waiting here before the second sibling connects makes sure the first is the one chosen.
    ASSERT_TRUE(essai::attendreQue([this] { return panneau->reglagesPlugin.size() == 2; }));
    ASSERT_TRUE(second.connecter(port()));
    ASSERT_TRUE(essai::attendreQue([this] { return panneau->instances.size() == 2; }));
    const int numeroPremier = panneau->numeroChoisi;
    EXPECT_EQ(panneau->reglagesPlugin.size(), 2u) << "the selection stays while its sibling is there";

    premier.reset();
    // The choice moves first and the sliders are awaited separately, so the test does not depend
    // on both changing in the same refresh.
    ASSERT_TRUE(essai::attendreQue([&] { return panneau->numeroChoisi != numeroPremier; }));
    ASSERT_TRUE(essai::attendreQue([this] { return panneau->reglagesPlugin.size() == 4; }));
    EXPECT_EQ(panneau->reglagesPlugin[0].id, "b0");
}

TEST_F(PageMixAuto, UnClicSurUneLigneLaChoisitEtRefaitSesCurseurs)
{
    FrereScripte a("Nuvorel", "Kick", parametres(2, "a"));
    FrereScripte b("Resquin", "Voix", parametres(5, "b"));
    ASSERT_TRUE(a.connecter(port()));
    ASSERT_TRUE(essai::attendreQue([this] { return panneau->reglagesPlugin.size() == 2; }));
    ASSERT_TRUE(b.connecter(port()));
    ASSERT_TRUE(essai::attendreQue([this] { return panneau->zonesPlugins.size() == 2; }));

    // A copy, since the click refreshes the page and may rebuild the list of rows while the number
    // is still needed below.
    const auto ligne = panneau->zonesPlugins[1];
    clic(dansEditeur(ligne.first.getCentre()));
    EXPECT_EQ(panneau->numeroChoisi, ligne.second);
    ASSERT_EQ(panneau->reglagesPlugin.size(), 5u) << "a click refreshes at once";

    // The same row again: new slider objects.
    auto* ancien = panneau->reglagesPlugin[0].curseur.get();
    // Unlike a refresh, which keeps the sliders, a click rebuilds them even when the row is
    // already chosen. The old pointer is only compared, never followed.
    clic(dansEditeur(ligne.first.getCentre()));
    EXPECT_NE(panneau->reglagesPlugin[0].curseur.get(), ancien);
}

TEST_F(PageMixAuto, LaPlusLongueListeAdmiseNeFigePasLaFenetre)
{
    // A thousand descriptors is about what one message may carry: the network
    // files a longer "bonjour" as invalid before the page ever sees it.
    FrereScripte enorme("Nuvorel", "Tout", parametres(1000));
    ASSERT_TRUE(enorme.connecter(port()));
    // The wait is long because a message of a thousand descriptors takes time to send, parse and
    // show.
    ASSERT_TRUE(essai::attendreQue([this] { return ! panneau->reglagesPlugin.empty(); }, 20000));
    const auto n = panneau->reglagesPlugin.size();
    EXPECT_LE(n, (size_t) PanneauMixAuto::REGLAGES_MAX);
    EXPECT_EQ((int) n, panneau->reglagesVisibles()) << "only the rows the card has room for";
    for (auto& r : panneau->reglagesPlugin)
        EXPECT_TRUE(panneau->getLocalBounds().contains(r.curseur->getBounds()));

    // The window keeps answering, and a taller window shows more rows.
    EXPECT_TRUE(essai::viderMessages());
    // The count taken before resizing is the reference: more height must give more sliders, still
    // exactly as many as the card has room for.
    editeur->setSize(1400, 1200);
    ASSERT_TRUE(essai::attendreQue([&] { return panneau->reglagesPlugin.size() > n; }));
    EXPECT_EQ((int) panneau->reglagesPlugin.size(), panneau->reglagesVisibles());
    const auto image = panneau->createComponentSnapshot(panneau->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(image.isValid());
}

TEST_F(PageMixAuto, LesMessagesDesPairsNeRafraichissentQuAuRythmeDuMinuteur)
{
    std::vector<std::unique_ptr<FrereScripte>> freres;
    for (int i = 0; i < 8; ++i)
    {
        freres.push_back(std::make_unique<FrereScripte>("Nuvorel", "Piste " + juce::String(i), parametres(4)));
        ASSERT_TRUE(freres.back()->connecter(port()));
    }
    ASSERT_TRUE(essai::attendreQue([this] { return panneau->instances.size() == 8; }));
    for (auto& f : freres)
        f->demarrerMesures(5.0);
    // The last sibling must already be sending steadily, so the count below starts under full
    // load.
    ASSERT_TRUE(essai::attendreQue([&] { return freres[7]->mesuresEnvoyees() > 20; }));

    const int avant = panneau->rafraichissements;
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    // The condition is never true, so this just lets events run for a second; its result is of no
    // use.
    essai::attendreQue([] { return false; }, 1000);
    // The time really elapsed is used, because a busy machine can stretch the wait and let more
    // timer ticks through.
    const double secondes = (juce::Time::getMillisecondCounterHiRes() - debut) / 1000.0;
    for (auto& f : freres)
        f->arreter();
    const int refreshes = panneau->rafraichissements - avant;
    // Some 1 600 messages a second reach the page; it draws at the timer's pace.
    EXPECT_GT(refreshes, 0);
    // Rounding up and adding one allows for ticks falling at both ends of the interval. With a
    // period of 100 ms, 1.02 seconds would allow 11 plus 1, so 12 refreshes.
    EXPECT_LE(refreshes, (int) std::ceil(secondes * 1000.0 / PanneauMixAuto::PERIODE_MS) + 1);
}

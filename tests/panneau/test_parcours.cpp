// The page's start button in a real window drives the conductor, which asks
// the companion over TCP; the page then shows the run's phase.

#include "Panneau.h"
#include "pairs/CompagnonScripte.h"
#include "reseau/Message.h"

using panneau_essai::PageMixAuto;

TEST_F(PageMixAuto, EcouterEtProposerLanceLEcouteAupresDuCompagnon)
{
    pairs::CompagnonScripte compagnon({ { 1, "Kick", -6.0, 0 }, { 2, "Voix", -8.0, 0 } });
    ASSERT_TRUE(compagnon.connecter(port()));
    ASSERT_TRUE(essai::attendreQue([this] { return panneau->instances.size() == 1; }));
    EXPECT_FALSE(panneau->boutonEcouter.isVisible()) << "no track list yet";

    // The companion tells its tracks: the start is offered.
    juce::Array<juce::var> pistes { "Kick", "Voix" };
    const auto message = tirvane::reseau::objet({ { "type", "pistes" }, { "pistes", pistes } });
    ASSERT_TRUE(compagnon.client.envoyerTrame(tirvane::reseau::chargeDe(message)));
    ASSERT_TRUE(essai::attendreQue([this] { return panneau->boutonEcouter.isVisible(); }));
    EXPECT_EQ(panneau->boutonEcouter.libelle, quendril::utf8("Écouter et proposer"));

    panneau->vueProposition = false;
    clic(dansEditeur(panneau->boutonEcouter.getBounds().getCentre()));
    EXPECT_TRUE(panneau->vueProposition);
    EXPECT_TRUE(panneau->etat.texteEtat.isNotEmpty()) << "the click's own refresh shows the conductor's status at once";
    ASSERT_TRUE(essai::attendreQue([&] { return ! compagnon.requetes().empty(); }));
    banc.processeur.chefMix->arreter();
}

// The page driven by a whole automatic mix in the studio, through its own
// buttons: listen, propose, apply, keep. The page's timer ticks with the
// studio clock and the message loop never turns. At every tick the page
// holds the conductor's state of that moment, and the frame painted at the
// first tick after a phase change is the frame a page built at that moment
// paints: nothing of the previous phase is left on screen.

#include "studio/Page.h"
#include "studio/Session.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Phase = ChefMix::Phase;

constexpr double DELAI_MS = 10 * 60 * 1000.0; // studio time allowed for each stage of the run

bool ecoute(Phase p) { return p >= Phase::AttenteLecture && p <= Phase::AttenteEcoutesPlugins; }
bool application(Phase p) { return p >= Phase::EcouteApres && p <= Phase::Verification; }

// The page shows the phase at rest: the user clicks what the page shows, and
// the page catches up with the conductor only at its own next tick.
bool auRepos(const PanneauMixAuto& panneau, Phase phase)
{
    return panneau.etat.phase == phase && ! panneau.etat.attenteReponse;
}

// What the table shows of the rows, one line per row.
juce::String tableau(const ChefMix::Etat& e)
{
    juce::String t;
    for (const auto& l : e.lignes)
        t << l.nom << " | " << l.plugin << " | " << l.avant << " | " << l.gain << " | " << l.apres << " | " << l.raison
          << "\n";
    return t;
}

// Pixels that differ between two frames of the same size.
int ecarts(const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                ++n;
    return n;
}

// What a page built now on the same conductor and network paints, with the
// user's own choices (view, selected sibling) of the page under test.
juce::Image imageFraiche(studio::Page& page)
{
    auto& chef = *page.studio.chef;
    const auto notice = chef.surChangement; // the new page takes it over, then clears it
    juce::Image image;
    {
        PanneauMixAuto frais(page.studio.reseau, chef, page.panneau.reglages);
        frais.setBounds(page.panneau.getBounds());
        frais.setVisible(true);
        frais.vueProposition = page.panneau.vueProposition;
        frais.numeroChoisi = page.panneau.numeroChoisi;
        frais.rafraichir();
        image = frais.createComponentSnapshot(frais.getLocalBounds(), true, 1.0f);
    }
    chef.surChangement = notice;
    return image;
}

// Follows a run tick by tick and checks the page at each.
struct Suivi
{
    studio::Page& page;
    std::vector<Phase> phases; // as shown, one entry per change

    // Steps until `condition`, checking the page at every tick; a stale
    // phase ends the run.
    template <typename Condition>
    bool jusqua(Condition condition)
    {
        const double fin = page.studio.horloge.maintenantMs() + DELAI_MS;
        while (! condition() && page.studio.horloge.maintenantMs() < fin && ! ::testing::Test::HasFatalFailure())
            pas();
        return condition();
    }

    void pas()
    {
        if (page.pas() > 0)
            verifier();
    }

    // A click of the user: its own refresh shows the conductor's answer at once.
    void cliquer(Pilule& bouton, const char* libelle)
    {
        ASSERT_TRUE(bouton.isVisible()) << libelle;
        ASSERT_EQ(bouton.libelle, quendril::utf8(libelle));
        bouton.surClic();
        verifier();
    }

    void verifier()
    {
        const auto& montre = page.panneau.etat;
        const auto& chef = page.studio.chef->etatAffiche;
        const auto t = page.studio.horloge.maintenantMs();
        ASSERT_EQ((int) montre.phase, (int) chef.phase) << "stale phase at " << t << " ms";
        EXPECT_EQ(montre.texteEtat, chef.texteEtat) << "at " << t << " ms, phase " << (int) chef.phase;
        EXPECT_EQ(montre.attenteReponse, chef.attenteReponse) << "at " << t << " ms";
        EXPECT_EQ(tableau(montre), tableau(chef)) << "at " << t << " ms, phase " << (int) chef.phase;
        EXPECT_EQ(montre.propositionEnPlace, chef.propositionEnPlace) << "at " << t << " ms";
        EXPECT_EQ(montre.echoue, chef.echoue) << "at " << t << " ms";
        EXPECT_EQ(montre.progression, chef.progression) << "at " << t << " ms, phase " << (int) chef.phase;
        EXPECT_EQ(montre.journal, chef.journal) << "at " << t << " ms";
        if (ecoute(chef.phase) || application(chef.phase))
        {
            EXPECT_TRUE(page.panneau.vueProposition) << "a run under way is shown as the proposal";
        }

        if (phases.empty() || phases.back() != chef.phase)
        {
            phases.push_back(chef.phase);
            const auto image = page.image();
            EXPECT_EQ(ecarts(image, imageFraiche(page)), 0)
                << "the frame after the change to phase " << (int) chef.phase << " differs from a fresh page's";
        }
    }
};

} // namespace

TEST(PageEnStudio, UnMixEntierEcouterProposerAppliquerGarder)
{
    studio::Studio s;
    studio::monterSession(s);
    studio::Page page(s);
    auto& p = page.panneau;
    auto& chef = *s.chef;
    Suivi suivi { page, {} };

    // At rest, the plug-ins view lists every sibling and offers the start
    // once the companion has told its tracks.
    suivi.verifier();
    ASSERT_TRUE(suivi.jusqua([&] { return p.boutonEcouter.isVisible(); }));
    EXPECT_FALSE(p.vueProposition);
    EXPECT_EQ(p.instances.size(), s.reseau.instances().size());
    EXPECT_GT(p.numeroChoisi, 0);
    ASSERT_FALSE(p.reglagesPlugin.empty()) << "the first sibling's sliders";

    // A slider turns the sibling's knob over the studio's network, and the
    // sibling's new value comes back to the page.
    const auto id = p.reglagesPlugin.front().id;
    const auto avant = p.reglagesPlugin.front().texte;
    auto& curseur = *p.reglagesPlugin.front().curseur;
    curseur.setValue(curseur.getValue() < 0.5 ? 0.75 : 0.25, juce::sendNotificationSync);
    const auto envois = s.reseau.envoisA(p.numeroChoisi);
    ASSERT_FALSE(envois.empty());
    EXPECT_EQ(envois.back()["type"].toString(), "regler");
    EXPECT_EQ(envois.back()["parametre"].toString(), id);
    ASSERT_TRUE(suivi.jusqua([&] { return p.reglagesPlugin.front().texte != avant; }));

    suivi.cliquer(p.boutonEcouter, "Écouter et proposer");
    EXPECT_TRUE(p.vueProposition);
    // The click's own refresh shows the run at once: the conductor's status,
    // and no second start while it waits for the companion.
    EXPECT_EQ(p.etat.texteEtat, chef.etatAffiche.texteEtat);
    EXPECT_TRUE(p.etat.texteEtat.isNotEmpty());
    EXPECT_FALSE(p.boutonEcouter.isVisible());
    ASSERT_TRUE(suivi.jusqua([&] { return auRepos(p, Phase::PropositionPrete); })) << chef.etatAffiche.texteEtat;
    ASSERT_FALSE(chef.etatAffiche.echoue) << chef.etatAffiche.texteEtat;
    ASSERT_FALSE(p.etat.lignes.empty());

    suivi.cliquer(p.boutonApres, "Écouter l'après");
    ASSERT_TRUE(suivi.jusqua([&] { return auRepos(p, Phase::Fini); })) << chef.etatAffiche.texteEtat;
    EXPECT_TRUE(p.etat.propositionEnPlace);

    suivi.cliquer(p.boutonGarder, "Garder");
    ASSERT_TRUE(suivi.jusqua([&] { return auRepos(p, Phase::Repos); })) << chef.etatAffiche.texteEtat;
    // A few more ticks at rest after keeping.
    for (int i = 0; i < 6; ++i)
        suivi.pas();
    EXPECT_TRUE(p.boutonEcouter.isVisible());
    EXPECT_FALSE(p.boutonGarder.isVisible());

    // Rest, listening, the proposal, the application rounds (which may be
    // passed within one step), the comparison, rest.
    const auto& v = suivi.phases;
    const auto ou = [&v](Phase ph) { return (std::size_t) (std::find(v.begin(), v.end(), ph) - v.begin()); };
    const auto proposition = ou(Phase::PropositionPrete), comparaison = ou(Phase::Fini);
    ASSERT_EQ(v.front(), Phase::Repos);
    ASSERT_LT(comparaison, v.size());
    ASSERT_LT(proposition, comparaison);
    EXPECT_GT(proposition, 1u) << "listening shown";
    EXPECT_TRUE(std::all_of(v.begin() + 1, v.begin() + (long) proposition, ecoute));
    EXPECT_TRUE(std::all_of(v.begin() + (long) proposition + 1, v.begin() + (long) comparaison, application));
    EXPECT_EQ(comparaison + 2, v.size());
    EXPECT_EQ(v.back(), Phase::Repos);
}

// The buttons of the page by phase, and the choices: one table of what is
// offered in each state, then what the choices write and recompute.

#include "Panneau.h"
#include "chefmix/NomDuCas.h"
#include "panneau/Textes.h"

using panneau_essai::PageMixAuto;
using Phase = ChefMix::Phase;

namespace
{
using quendril::utf8;

// Builds a companion without a socket: role "table" and a stored "pistes" message naming "Piste 0"
// upward. The page offers its start button once a companion has told its tracks, so compagnon(3)
// counts as one ready to be listened to.
tirvane::reseau::Instance compagnon(int pistes)
{
    tirvane::reseau::Instance c;
    c.numero = 99;
    c.plugin = "Tirvane Mix";
    c.role = "table";
    juce::Array<juce::var> liste;
    for (int i = 0; i < pistes; ++i)
        liste.add("Piste " + juce::String(i));
    auto* o = new juce::DynamicObject();
    o->setProperty("type", "pistes");
    o->setProperty("pistes", liste);
    // The var holds a counted reference to the DynamicObject, so the raw pointer above needs no
    // delete.
    c.dernierMessage = juce::var(o);
    return c;
}

// One row of the table: the fields down to enPlace are the state forced on the panel, the rest is
// what must then be seen. The labels are UTF-8 literals, so they go through utf8() before being
// compared.
struct Cas
{
    const char* nom;
    Phase phase;
    int lignes;
    bool occupe;
    bool avecCompagnon;
    bool vueProposition;
    bool enPlace;
    // Labels of the visible action buttons, left to right, then of the top ones.
    std::vector<const char*> actions;
    std::vector<const char*> haut;
    // One flag serves both the style and the loudness pills, which must appear and vanish
    // together.
    bool choix;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in a failure instead
// of its raw bytes.
void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

class Boutons : public PageMixAuto, public ::testing::WithParamInterface<Cas>
{
};

// Keeps the buttons that are visible and whose centre lies in the zone, so one placed elsewhere
// shows up as a wrong count. Sorting by x makes the result follow the screen, whatever the order
// of the list passed in.
std::vector<Pilule*> visibles(std::vector<Pilule*> boutons, juce::Rectangle<int> zone)
{
    std::vector<Pilule*> v;
    for (auto* b : boutons)
        if (b->isVisible() && zone.contains(b->getBounds().getCentre()))
            v.push_back(b);
    std::sort(v.begin(), v.end(), [](Pilule* a, Pilule* b) { return a->getX() < b->getX(); });
    return v;
}
} // namespace

// The state is written straight into the panel and followed by placerBoutons(), not rafraichir(),
// which would replace it with the conductor's own state.
TEST_P(Boutons, VisiblesLibellesEtPlaces)
{
    const auto& c = GetParam();
    auto& p = *panneau;
    p.instances.clear();
    if (c.avecCompagnon)
        p.instances.push_back(compagnon(3));
    p.etat = {};
    p.etat.phase = c.phase;
    p.etat.attenteReponse = c.occupe;
    p.etat.propositionEnPlace = c.enPlace;
    p.etat.lignes.resize((size_t) c.lignes);
    if (c.phase == Phase::Repos && c.lignes == 0)
        p.etat.texteEtat = "Fini.";
    p.vueProposition = c.vueProposition;
    p.placerBoutons();

    const std::vector<Pilule*> actions { &p.boutonArreter, &p.boutonApres, &p.boutonAvant, &p.boutonGarder,
                                         &p.boutonAnnuler };
    const auto enBas = visibles(actions, p.zoneContenu);
    // Fatal on purpose: the loop below indexes the expected labels by the position of the buttons
    // found.
    ASSERT_EQ(enBas.size(), c.actions.size());
    for (size_t i = 0; i < enBas.size(); ++i)
    {
        EXPECT_EQ(enBas[i]->libelle, utf8(c.actions[i]));
        EXPECT_EQ(enBas[i]->getHeight(), 34);
        EXPECT_LE(enBas[i]->getBottom(), p.zoneContenu.getBottom() - 14);
        if (i > 0)
        {
            // getRight() is x plus width, so the strict comparison asks for a gap of at least one
            // pixel: after a button at 20 that is 100 wide, the next starts at 121 or later.
            EXPECT_GT(enBas[i]->getX(), enBas[i - 1]->getRight());
        }
    }
    const auto enHaut = visibles({ &p.boutonVoir, &p.boutonEcouter }, p.zoneTable);
    ASSERT_EQ(enHaut.size(), c.haut.size());
    for (size_t i = 0; i < enHaut.size(); ++i)
        EXPECT_EQ(enHaut[i]->libelle, utf8(c.haut[i]));
    if (p.boutonEcouter.isVisible())
    {
        // The start button keeps 16 px from the right edge and is centred in height, 17 being half
        // of 34. With a right edge at 900 it spans 694 to 884.
        EXPECT_EQ(p.boutonEcouter.getBounds(),
                  juce::Rectangle<int>(p.zoneTable.getRight() - 16 - 190, p.zoneTable.getCentreY() - 17, 190, 34));
    }
    for (auto& b : p.boutonsGenre)
        EXPECT_EQ(b.isVisible(), c.choix);
    for (auto& b : p.boutonsCible)
        EXPECT_EQ(b.isVisible(), c.choix);
}

// Rows that differ in one field show what that field decides. Awaiting an answer takes the action
// buttons, "Réécouter" and the choices away from a ready proposal but leaves "Voir les plugins"; a
// proposal without rows offers a first listening again, with nothing to compare or forget.
INSTANTIATE_TEST_SUITE_P(
    Phases, Boutons,
    ::testing::Values(
        Cas { "repos_sans_compagnon", Phase::Repos, 0, false, false, true, false, {}, { "Voir les plugins" }, true },
        Cas { "repos_avec_compagnon", Phase::Repos, 0, false, true, true, false, {},
              { "Voir les plugins", "Écouter et proposer" }, true },
        Cas { "repos_vue_plugins", Phase::Repos, 0, false, true, false, false, {},
              { "Voir la proposition", "Écouter et proposer" }, false },
        Cas { "ecoute", Phase::EcouteMixEntier, 0, false, true, true, false, { "Arrêter l'écoute" }, {}, false },
        Cas { "ecoute_occupe", Phase::AttenteSolo, 0, true, true, true, false, { "Arrêter l'écoute" }, {}, false },
        Cas { "proposition", Phase::PropositionPrete, 5, false, true, true, false, { "Écouter l'après", "Oublier" },
              { "Voir les plugins", "Réécouter" }, true },
        Cas { "proposition_occupe", Phase::PropositionPrete, 5, true, true, true, false, {}, { "Voir les plugins" },
              false },
        Cas { "proposition_sans_lignes", Phase::PropositionPrete, 0, false, true, true, false, {},
              { "Voir les plugins", "Écouter et proposer" }, true },
        Cas { "application", Phase::Colle, 5, false, true, true, false, { "Arrêter" }, {}, false },
        Cas { "fini_apres", Phase::Fini, 5, false, true, true, true, { "Avant", "Après", "Garder", "Annuler" },
              { "Voir les plugins" }, false },
        Cas { "fini_occupe", Phase::Fini, 5, true, true, true, true, {}, { "Voir les plugins" }, false }),
    NomDuCas());

TEST_F(PageMixAuto, AvantEtApresPortentLAccentDuCoteEntendu)
{
    auto& p = *panneau;
    p.vueProposition = true;
    p.etat.phase = Phase::Fini;
    p.etat.lignes.resize(2);
    // Both sides are tried on the same panel, so an accent left over from the first pass would
    // fail the second.
    for (const bool enPlace : { true, false })
    {
        p.etat.propositionEnPlace = enPlace;
        p.placerBoutons();
        EXPECT_EQ(p.boutonApres.accent, enPlace);
        EXPECT_EQ(p.boutonAvant.accent, ! enPlace);
    }
}

TEST_F(PageMixAuto, RockEnPhaseHuitRecalculeEnPhaseZeroSeulLAccentBouge)
{
    auto& p = *panneau;
    auto& chef = *banc.processeur.chefMix;
    int calculs = 0;
    // Replacing the action with a counter shows when a choice asks for a new computation, without
    // running one.
    p.actions.calculer = [&calculs] { ++calculs; };

    chef.etatAffiche.phase = Phase::Repos;
    p.vueProposition = true;
    p.rafraichir();
    ASSERT_TRUE(p.boutonsGenre[5].isVisible());
    clic(dansEditeur(p.boutonsGenre[5].getBounds().getCentre()));
    EXPECT_EQ(banc.processeur.styleMix.load(), 5);
    // In the idle phase the choice is stored but there is no proposal to compute again.
    EXPECT_EQ(calculs, 0);
    EXPECT_TRUE(p.boutonsGenre[5].accent);
    EXPECT_FALSE(p.boutonsGenre[0].accent);

    chef.etatAffiche.phase = Phase::PropositionPrete;
    // From here a proposal is ready and two tracks have measures, so each accepted choice
    // recomputes once: style, loudness and intensity bring the count to 3.
    chef.mesuresPistes.resize(2);
    p.rafraichir();
    clic(dansEditeur(p.boutonsGenre[1].getBounds().getCentre()));
    EXPECT_EQ(banc.processeur.styleMix.load(), 1);
    EXPECT_EQ(calculs, 1);
    clic(dansEditeur(p.boutonsCible[0].getBounds().getCentre()));
    EXPECT_FLOAT_EQ(banc.processeur.cibleLufs.load(), -14.0f);
    EXPECT_TRUE(p.boutonsCible[0].accent);
    clic(dansEditeur(p.boutonsIntensite[2].getBounds().getCentre()));
    EXPECT_EQ(chef.etatAffiche.intensite, tirvane::mixauto::Intensite::Fort);
    EXPECT_EQ(calculs, 3);

    // While a companion answer is awaited the choices refuse any change.
    chef.etatAffiche.attenteReponse = true;
    // The handler is called directly because the style pills are hidden while an answer is
    // awaited; the refusal must come from the handler itself, leaving style 1 and three
    // computations.
    p.boutonsGenre[4].surClic();
    EXPECT_EQ(banc.processeur.styleMix.load(), 1);
    EXPECT_EQ(calculs, 3);
    chef.mesuresPistes.clear();
    chef.etatAffiche = {};
}

TEST_F(PageMixAuto, UneCibleProcheAllumeSonBouton)
{
    auto& p = *panneau;
    p.vueProposition = true;
    // The second number is the index of the pill to light, -1 for none. A target of -12.4 is 0.1
    // away from the -12.5 pill and lights it, while -13.0 is 0.5 away and lights nothing.
    for (const auto& [cible, allume] : std::vector<std::pair<float, int>> { { -12.4f, 1 }, { -13.0f, -1 }, { -11.5f, 2 } })
    {
        banc.processeur.cibleLufs.store(cible);
        p.placerBoutons();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p.boutonsCible[(size_t) i].accent, i == allume) << cible;
    }
}

TEST_F(PageMixAuto, LesBoutonsDActionAppellentLeChef)
{
    auto& p = *panneau;
    std::vector<std::string> appels;
    // Each action only records its name, so the list checks which calls were made, how often and
    // in what order, and no run starts.
    p.actions.lancer = [&] { appels.push_back("lancer"); };
    p.actions.garder = [&] { appels.push_back("garder"); };
    p.actions.placer = [&](bool apres) { appels.push_back(apres ? "apres" : "avant"); };
    auto& chef = *banc.processeur.chefMix;
    p.vueProposition = false;
    p.boutonEcouter.surClic();
    EXPECT_TRUE(p.vueProposition) << "starting shows the proposal";
    chef.etatAffiche.phase = Phase::Fini;
    chef.etatAffiche.propositionEnPlace = false;
    p.boutonAvant.surClic(); // the before side is already in place: nothing
    chef.etatAffiche.propositionEnPlace = true;
    p.boutonAvant.surClic();
    p.boutonGarder.surClic();
    // A single "avant" proves that the first press, made with that side already in place, called
    // nothing.
    EXPECT_EQ(appels, (std::vector<std::string> { "lancer", "avant", "garder" }));
    chef.etatAffiche = {};
}

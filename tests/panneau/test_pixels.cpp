// The page rendered offscreen and read back: the companion's status dot, the
// selected row, the listening progress bar and the proposal table; the kept
// picture after a change.

#include "Panneau.h"
#include "pairs/FrereScripte.h"
#include "vue/Pixels.h"

using panneau_essai::CARTE;
using panneau_essai::PageMixAuto;
using Phase = ChefMix::Phase;

namespace
{
// A conductor state forced for one picture; the panel reads it at its next refresh.
void forcer(ChefMix& chef, Phase phase, float progression = 0.0f, int lignes = 0)
{
    chef.etatAffiche = {};
    chef.etatAffiche.phase = phase;
    chef.etatAffiche.progression = progression;
    for (int i = 0; i < lignes; ++i)
    {
        ChefMix::Ligne l;
        l.piste = i;
        l.nom = "Piste " + juce::String(i);
        l.plugin = "fader";
        l.gain = i % 2 == 0 ? -1.5 : 2.0;
        l.raison = "Plus bas";
        chef.etatAffiche.lignes.push_back(l);
    }
}
} // namespace

TEST_F(PageMixAuto, PointDEtatEtLigneChoisie)
{
    auto& p = *panneau;
    p.rafraichir();
    const auto point = panneau_essai::pointCompagnon(p);
    EXPECT_TRUE(pixels::teinte(image().getPixelAt(point.x, point.y), C::texte3, CARTE)) << "no companion: dim dot";

    pairs::FrereScripte a("Nuvorel", "Kick", { { "g", "Gain", 0.0, 1.0, 0.5, 0 } });
    pairs::FrereScripte b("Resquin", "", { { "r", "Force", 0.0, 1.0, 0.5, 0 } });
    ASSERT_TRUE(a.connecter(port()));
    ASSERT_TRUE(essai::attendreQue([&] { return p.numeroChoisi > 0; }));
    ASSERT_TRUE(b.connecter(port()));
    ASSERT_TRUE(essai::attendreQue([&] { return p.zonesPlugins.size() == 2; }));

    const auto img = image();
    const auto fondChoisi = CARTE.overlaidWith(juce::Colour(0x1a22d3eeu));
    const auto choisie = p.zonesPlugins[0].first.reduced(4);
    const auto autre = p.zonesPlugins[1].first.reduced(4);
    EXPECT_EQ(p.zonesPlugins[0].second, p.numeroChoisi);
    const int aires = choisie.getWidth() * choisie.getHeight();
    EXPECT_GT(fabrique::compter(img, choisie, fondChoisi, 3), aires / 2);
    EXPECT_LT(fabrique::compter(img, autre, fondChoisi, 3), aires / 50);
    // The selected sibling's track name is written in cyan.
    EXPECT_GT(pixels::compter(img, choisie, quendril::cyan, fondChoisi), 10);
}

TEST_F(PageMixAuto, BarreDeProgressionPendantLEcouteEtTableauDeLaProposition)
{
    auto& p = *panneau;
    auto& chef = *banc.processeur.chefMix;
    forcer(chef, Phase::EcoutePiste, 0.5f, 4);
    p.rafraichir();
    ASSERT_TRUE(p.vueProposition) << "listening forces the proposal view";

    // The bar sits below title, summary and status: at content y + 14 + 30 + 6 + 30 + 8 + 34.
    const int y = p.zoneContenu.getY() + 122 + 5;
    const int x0 = p.zoneContenu.getX() + 20, W = p.zoneContenu.getWidth() - 40;
    auto img = image();
    const auto gauche = img.getPixelAt(x0 + W / 4, y);
    const auto droite = img.getPixelAt(x0 + W * 3 / 4, y);
    EXPECT_TRUE(fabrique::proche(droite, quendril::traitControle)) << "the unfilled part is the track";
    EXPECT_FALSE(fabrique::proche(gauche, quendril::traitControle));
    EXPECT_GT(gauche.getBlue(), 150) << "the filled part carries the accent";
    // No table while listening, even with rows.
    EXPECT_EQ(pixels::compter(img, p.zoneContenu.withTrimmedTop(180).withTrimmedBottom(60), C::warn, CARTE), 0);

    forcer(chef, Phase::PropositionPrete, 0.0f, 4);
    p.rafraichir();
    img = image();
    EXPECT_FALSE(fabrique::proche(img.getPixelAt(x0 + W * 3 / 4, y), quendril::traitControle));
    // The changes: amber for the cuts, green for the raises.
    EXPECT_GT(pixels::compter(img, p.zoneContenu, C::warn, CARTE), 10);
    EXPECT_GT(pixels::compter(img, p.zoneContenu, C::ok, CARTE), 10);
    chef.etatAffiche = {};
}

TEST_F(PageMixAuto, EchecEnRougeEtNoticeDApplication)
{
    auto& p = *panneau;
    auto& chef = *banc.processeur.chefMix;
    forcer(chef, Phase::Repos);
    chef.etatAffiche.echoue = true;
    chef.etatAffiche.texteEtat = quendril::utf8("Échec : Tirvane Mix ne répond pas.");
    p.vueProposition = true;
    p.rafraichir();
    const auto statut = panneau_essai::zoneStatut(p).withWidth(300);
    EXPECT_GT(pixels::compter(image(), statut, C::bad, CARTE), 20);

    forcer(chef, Phase::Equilibre);
    p.rafraichir();
    const auto notice = statut.translated(0, 34);
    const auto img = image();
    EXPECT_GT(pixels::compter(img, notice, C::texte3, CARTE), 20) << "the application notice";
    EXPECT_TRUE(p.boutonArreter.isVisible());
    chef.etatAffiche = {};
}

namespace
{
int pixelsDifferents(const juce::Image& a, const juce::Image& b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            n += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    return n;
}

struct Changement
{
    const char* nom;
    std::function<void(ChefMix::Etat&)> avant, apres;
};

void lignes(ChefMix::Etat& e, Phase phase, int n)
{
    for (int i = 0; i < n; ++i)
    {
        ChefMix::Ligne l;
        l.piste = i;
        l.nom = "Piste " + juce::String(i);
        l.plugin = "fader";
        l.gain = 1.5;
        l.raison = "Plus haut";
        e.lignes.push_back(l);
    }
    e.phase = phase;
    e.texteEtat = quendril::utf8("Proposition prête, écoute-la avant de la garder ou de l'oublier.");
}
} // namespace

// The page keeps its picture between paints and redraws only the calls that
// changed: after each change it must be exactly the picture drawn from nothing.
TEST_F(PageMixAuto, LImageGardeeEstCelleDessineeDeRien)
{
    auto& p = *panneau;
    auto& chef = *banc.processeur.chefMix;
    // A picture of another size is drawn whole: one there and back is drawn from nothing.
    const auto deRien = [&] {
        p.setSize(p.getWidth() + 1, p.getHeight());
        image();
        p.setSize(p.getWidth() - 1, p.getHeight());
        return image();
    };
    const Changement changements[] = {
        { "la barre avance", [](auto& e) { e.phase = Phase::EcoutePiste; e.progression = 0.3f; },
          [](auto& e) { e.progression = 0.7f; } },
        { "une hausse devient une baisse", [](auto& e) { lignes(e, Phase::PropositionPrete, 4); },
          [](auto& e) { e.lignes[1].gain = -3.0; e.lignes[1].apres = -3.0; } },
        { "le statut raccourcit", [](auto& e) { lignes(e, Phase::PropositionPrete, 4); },
          [](auto& e) { e.texteEtat = "Fini."; } },
        { "l'échec passe en rouge", [](auto& e) { lignes(e, Phase::PropositionPrete, 4); },
          [](auto& e) { e.echoue = true; } },
        { "des notes apparaissent", [](auto& e) { lignes(e, Phase::PropositionPrete, 4); },
          [](auto& e) { e.journal.add("Deux voix en concurrence."); } },
        { "une ligne de moins", [](auto& e) { lignes(e, Phase::PropositionPrete, 4); },
          [](auto& e) { e.lignes.pop_back(); } },
    };
    for (const auto& c : changements)
    {
        SCOPED_TRACE(c.nom);
        chef.etatAffiche = {};
        c.avant(chef.etatAffiche);
        p.vueProposition = true;
        p.rafraichir();
        const auto initiale = image();
        c.apres(chef.etatAffiche);
        p.rafraichir();
        const auto gardee = image();
        EXPECT_GT(pixelsDifferents(initiale, gardee), 0) << "the change shows";
        EXPECT_EQ(pixelsDifferents(gardee, deRien()), 0);
    }
    chef.etatAffiche = {};

    // A sibling renamed over the network: its row and the settings card's title.
    p.vueProposition = false;
    pairs::FrereScripte frere("Nuvorel", "Kick", { { "g", "Gain", 0.0, 1.0, 0.5, 0 } });
    ASSERT_TRUE(frere.connecter(port()));
    ASSERT_TRUE(essai::attendreQue([&] { return p.zonesPlugins.size() == 1; }));
    p.rafraichir();
    const auto initiale = image();
    ASSERT_TRUE(frere.envoyerPiste("Caisse claire"));
    ASSERT_TRUE(essai::attendreQue([&] { return p.instances.size() == 1 && p.instances[0].piste == "Caisse claire"; }));
    const auto gardee = image();
    EXPECT_GT(pixelsDifferents(initiale, gardee), 0);
    EXPECT_EQ(pixelsDifferents(gardee, deRien()), 0);
}

// In the window: a refresh that changes nothing paints nothing, a changed row
// paints about that row, a new view the whole page.
TEST_F(PageMixAuto, UnRafraichissementNeRepeintQueCeQuiChange)
{
    auto& p = *panneau;
    auto& chef = *banc.processeur.chefMix;
    chef.etatAffiche = {};
    lignes(chef.etatAffiche, Phase::PropositionPrete, 4);
    p.vueProposition = true;
    p.rafraichir();
    // The window paints from its own loop; a refresh's repaint shows as one more paint.
    const auto repeinte = [&](int delaiMs) {
        const int avant = p.peintures;
        return essai::attendreQue([&] { return p.peintures > avant; }, delaiMs);
    };
    // Showing the window paints it once or twice, late when the machine is busy.
    for (int i = 0; i < 8 && repeinte(i == 0 ? 2000 : 300); ++i)
        ;

    // The page's and the window's timers run; nothing changed, so the page
    // asks for no repaint (a late paint of the window's showing, on a busy
    // machine, is not the page's).
    const int demandes = p.repeintsDemandes;
    const int rafraichissements = p.rafraichissements;
    EXPECT_TRUE(essai::attendreQue([&] { return p.rafraichissements > rafraichissements; }, 3000))
        << "the page's timer refreshes it at least once a second";
    EXPECT_EQ(p.repeintsDemandes, demandes) << "nothing changed, while the page's and the window's timers ran";

    chef.etatAffiche.lignes[2].gain = -4.0;
    p.rafraichir();
    ASSERT_TRUE(repeinte(2000));
    EXPECT_LT(p.zonePeinte.getHeight(), 3 * 21) << "about one row: " << p.zonePeinte.toString();
    EXPECT_TRUE(p.zoneContenu.contains(p.zonePeinte)) << p.zonePeinte.toString();

    p.vueProposition = false;
    p.rafraichir();
    ASSERT_TRUE(repeinte(2000));
    EXPECT_EQ(p.zonePeinte, p.getLocalBounds());
    chef.etatAffiche = {};
}

// At the window's default size every choice's label, the longest "−12,5 LUFS"
// and "−11,5 LUFS" included, is drawn whole inside its pill, clear of the
// outline, whether the pill is lit or not: the label's ink (the pixels that
// change when the label is taken away) lies within the pill's shape drawn
// 3 px smaller.
TEST_F(PageMixAuto, LesLibellesDesChoixTiennentDansLeursPilules)
{
    auto& p = *panneau;
    ASSERT_EQ(editeur->getWidth(), 960);
    ASSERT_EQ(editeur->getHeight(), 660);
    banc.processeur.chefMix->etatAffiche = {};
    p.vueProposition = true;
    p.rafraichir();
    // Each pill, and whether it sits in the row of style and loudness choices.
    std::vector<std::pair<Pilule*, bool>> pilules;
    for (auto& b : p.boutonsIntensite)
        pilules.emplace_back(&b, false);
    for (auto& b : p.boutonsGenre)
        pilules.emplace_back(&b, true);
    for (auto& b : p.boutonsCible)
        pilules.emplace_back(&b, true);
    for (const auto& [b, dansLaRangee] : pilules)
    {
        ASSERT_TRUE(b->isVisible()) << b->libelle;
        const auto r = b->getBounds();
        if (dansLaRangee)
        {
            EXPECT_TRUE(p.zoneChoix.contains(r)) << b->libelle << " hors de sa rangée";
        }
        const float marge = 3.5f;
        juce::Path interieur;
        interieur.addRoundedRectangle(juce::Rectangle<float>(0.0f, 0.0f, (float) r.getWidth(), (float) r.getHeight())
                                          .reduced(marge),
                                      (float) r.getHeight() / 2.0f - marge);
        const juce::String libelle = b->libelle;
        for (const bool accent : { false, true })
        {
            b->accent = accent;
            b->libelle = libelle;
            const auto avec = p.createComponentSnapshot(r, true, 1.0f);
            b->libelle = {};
            const auto sans = p.createComponentSnapshot(r, true, 1.0f);
            int encre = 0, dehors = 0;
            for (int y = 0; y < r.getHeight(); ++y)
                for (int x = 0; x < r.getWidth(); ++x)
                    if (avec.getPixelAt(x, y) != sans.getPixelAt(x, y))
                    {
                        ++encre;
                        dehors += interieur.contains((float) x + 0.5f, (float) y + 0.5f) ? 0 : 1;
                    }
            EXPECT_GT(encre, 50) << libelle;
            EXPECT_EQ(dehors, 0) << libelle << (accent ? " (allumée)" : "") << " : " << r.getWidth() << " px de large";
        }
        b->libelle = libelle;
    }
    p.placerBoutons();
}

// The page in the comparison once the companion has left, rendered and read
// back: the companion card says it is gone, a switch says why nothing moved
// (and the way out is still offered), and "Annuler" ends the run with a
// status that says where the faders stayed. Each status is checked against
// the text itself, drawn alone in the same place, font and colour.

#include "Panneau.h"
#include "studio/Page.h"
#include "vue/Apparence.h"
#include "vue/Pixels.h"

#include <gtest/gtest.h>

namespace
{
using panneau_essai::CARTE;
using Phase = ChefMix::Phase;
using quendril::utf8;

constexpr double DELAI_MS = 10 * 60 * 1000.0;

// Pixels of `zone` that differ from `texte` drawn alone there, as the
// proposal card draws its status: fitted top-left on two lines.
int ecartsAuTexte(const juce::Image& page, juce::Rectangle<int> zone, const juce::String& texte, juce::Colour couleur,
                  bool gras)
{
    juce::Image seul(juce::Image::ARGB, zone.getWidth(), zone.getHeight(), true);
    {
        juce::Graphics g(seul);
        g.fillAll(CARTE);
        g.setColour(couleur);
        g.setFont(police(12.5f, gras));
        g.drawFittedText(texte, seul.getBounds(), juce::Justification::topLeft, 2, 1.0f);
    }
    int n = 0;
    for (int y = 0; y < zone.getHeight(); ++y)
        for (int x = 0; x < zone.getWidth(); ++x)
        {
            const auto a = page.getPixelAt(zone.getX() + x, zone.getY() + y), b = seul.getPixelAt(x, y);
            n += std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen())
                             + std::abs(a.getBlue() - b.getBlue())
                         > 24
                     ? 1
                     : 0;
        }
    return n;
}

// Pixels of the text's colour in `zone`: a status that is there at all.
int encre(const juce::Image& page, juce::Rectangle<int> zone, juce::Colour couleur)
{
    return pixels::compter(page, zone, couleur, CARTE);
}
} // namespace

TEST(PageSansCompagnon, LaComparaisonPuisLAnnulationDisentOuSontLesFaders)
{
    studio::Studio s(studio::Studio::Options { 1000.0, 50.0, 10.0, 77u });
    const int kick = s.ajouterPiste("Kick", studio::Instrument::Kick, -4.0).id;
    s.ajouterPiste("Bass", studio::Instrument::Basse, -14.0); // no sibling: its fader row
    const int voix = s.ajouterPiste("Lead Vocal", studio::Instrument::Voix, -2.0).id;
    s.ajouterFrere("Nuvorel", kick);
    s.ajouterFrere("Nuvorel", voix);
    for (const char* produit : { "Nuvorel", "Glorvin", "Crestok" })
        s.ajouterFrere(produit, 0);
    s.brancherCompagnon();
    s.avancer(100.0);
    studio::Page page(s);
    auto& p = page.panneau;
    const auto& e = p.etat;
    const auto repos = [&](Phase phase) { return e.phase == phase && ! e.attenteReponse; };

    ASSERT_TRUE(page.avancerJusqua([&] { return p.boutonEcouter.isVisible(); }, DELAI_MS));
    p.boutonEcouter.surClic();
    ASSERT_TRUE(page.avancerJusqua([&] { return repos(Phase::PropositionPrete); }, DELAI_MS)) << e.texteEtat;
    p.boutonApres.surClic();
    ASSERT_TRUE(page.avancerJusqua([&] { return repos(Phase::Fini); }, DELAI_MS)) << e.texteEtat;
    ASSERT_TRUE(std::any_of(e.lignes.begin(), e.lignes.end(), [](const ChefMix::Ligne& l) { return l.plugin == "fader"; }));

    s.debrancher(s.compagnon);
    ASSERT_TRUE(page.avancerJusqua(
        [&] {
            return std::none_of(p.instances.begin(), p.instances.end(),
                                [](const tirvane::reseau::Instance& i) { return i.role == "table"; });
        },
        1000.0));
    const auto statut = panneau_essai::zoneStatut(p);
    auto image = page.image();
    const auto point = panneau_essai::pointCompagnon(p);
    EXPECT_TRUE(pixels::teinte(image.getPixelAt(point.x, point.y), C::texte3, CARTE)) << "the companion's dot is dim";

    // "Avant": nothing can move, the status says so in red, and the way out
    // stays on the page.
    ASSERT_TRUE(p.boutonAvant.isVisible());
    p.boutonAvant.surClic();
    image = page.image();
    const auto texteBascule = utf8("Tirvane Mix n'est plus branché : tes faders ne peuvent plus bouger, rien n'a changé. "
                                   "Relance-le pour comparer, ou garde / annule (tes faders resteront où ils sont).");
    EXPECT_EQ(e.texteEtat, texteBascule);
    EXPECT_GT(encre(image, statut, C::bad), 50);
    EXPECT_EQ(ecartsAuTexte(image, statut, texteBascule, C::bad, true), 0);
    EXPECT_EQ(e.phase, Phase::Fini);
    EXPECT_TRUE(p.boutonGarder.isVisible());
    EXPECT_TRUE(p.boutonAnnuler.isVisible());

    // "Annuler": the run is over, the table gone, and the status says where
    // the fader stayed.
    p.boutonAnnuler.surClic();
    page.pas();
    image = page.image();
    const auto texteAnnule = utf8("Annulé, mais pas tout à fait comme avant. Attention : 1 fader est resté où il est, "
                                  "Tirvane Mix n'est plus branché (Cmd+Z dans ton logiciel pour le remettre).");
    EXPECT_EQ(e.phase, Phase::Repos);
    EXPECT_EQ(e.texteEtat, texteAnnule);
    EXPECT_GT(encre(image, statut, C::texte2), 50);
    EXPECT_EQ(ecartsAuTexte(image, statut, texteAnnule, C::texte2, false), 0);
    EXPECT_FALSE(p.boutonGarder.isVisible());
    EXPECT_FALSE(p.boutonAnnuler.isVisible());
    EXPECT_EQ(encre(image, p.zoneContenu.withTrimmedTop(130).withTrimmedBottom(60), quendril::cyan), 0) << "no table";
}

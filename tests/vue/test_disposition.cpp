// Where the page's areas and the header's controls sit, and what the
// refresh keeps in step with the processor.

#include "Fabrique.h"
#include "vue/Disposition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using R = juce::Rectangle<int>;

std::vector<R> controlesEntete(const VirlondeEditor& e)
{
    return { e.boutonMixAuto.getBounds(), e.selecteurVoix.getBounds(), e.selecteurVue.getBounds(),
             e.boutonRemiseAZero.getBounds() };
}
} // namespace

TEST(Disposition, TailleParDefaut)
{
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    EXPECT_EQ(e.getWidth(), 960);
    EXPECT_EQ(e.getHeight(), 660);
    EXPECT_EQ(e.zoneEntete, R(16, 16, 928, 44));
    EXPECT_EQ(e.zoneReference, R(16, 70, 928, 46));
    EXPECT_EQ(e.zoneCartes, R(16, 128, 928, 84));
    EXPECT_EQ(e.zoneEquilibre, R(16, 224, 501, 388));
    EXPECT_EQ(e.zoneControles, R(529, 224, 415, 176));
    EXPECT_EQ(e.zoneDiagnostic, R(529, 412, 415, 200));
    EXPECT_EQ(e.zoneStatut, R(16, 622, 928, 22));
    EXPECT_EQ(e.panneauMixAuto.getBounds(), R(16, 70, 928, 574));
    EXPECT_EQ(e.vueDiagnostic.getBounds(), R(545, 456, 383, 142));
    EXPECT_EQ(e.boutonRemiseAZero.getBounds(), R(794, 22, 150, 32));
    EXPECT_EQ(e.boutonMixAuto.getBounds(), R(178, 22, 120, 32));
    EXPECT_EQ(e.selecteurVue.getRight(), 784);
    EXPECT_EQ(e.selecteurVoix.getRight(), e.selecteurVue.getX() - 10);
    EXPECT_EQ(e.listeVerdicts.getWidth(), 373);
    EXPECT_FALSE(e.panneauMixAuto.isVisible());
    // Labels are read as UTF-8: one character each for the arrow and the accents.
    EXPECT_EQ(e.boutonRemiseAZero.libelle.length(), 16);
    EXPECT_EQ(e.boutonRemiseAZero.libelle[0], (juce::juce_wchar) 0x21ba);
}

TEST(Disposition, InstrumentalRaccourcitLesControles)
{
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    banc.processeur.modeVoix.store(false); // as a state load would
    e.rafraichir();
    EXPECT_EQ(e.selecteurVoix.choix, 1);
    EXPECT_EQ(e.zoneControles, R(529, 224, 415, 138));
    EXPECT_EQ(e.zoneDiagnostic, R(529, 374, 415, 238));
    banc.processeur.vueDirect.store(true);
    e.rafraichir();
    EXPECT_EQ(e.selecteurVue.choix, 1);
}

TEST(Disposition, AuxLimites)
{
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    auto* limites = e.getConstrainer();
    ASSERT_NE(limites, nullptr);
    EXPECT_EQ(limites->getMaximumWidth(), 1800);
    EXPECT_EQ(limites->getMinimumHeight(), 620);
    EXPECT_EQ(limites->getMaximumHeight(), 1200);

    e.setSize(1800, 1200);
    EXPECT_EQ(e.zoneEquilibre, R(16, 224, 954, 928));
    EXPECT_EQ(e.zoneControles, R(982, 224, 802, 176));
    EXPECT_EQ(e.zoneStatut, R(16, 1162, 1768, 22));
    e.setSize(limites->getMinimumWidth(), 620);
    EXPECT_EQ(e.zoneDiagnostic.getHeight(), 160);
    EXPECT_EQ(e.zoneStatut, R(16, 582, limites->getMinimumWidth() - 32, 22));
}

// The page switch sits at a fixed place while the switches follow the right
// edge: the window may not get narrow enough for them to meet.
TEST(Disposition, EnteteSansChevauchement)
{
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    const int minimum = e.getConstrainer()->getMinimumWidth();
    EXPECT_GT(minimum, 900); // with the installed faces, 900 is too narrow
    for (int largeur = minimum; largeur <= 1800; ++largeur)
    {
        e.setSize(largeur, 660);
        const auto c = controlesEntete(e);
        for (size_t i = 0; i < c.size(); ++i)
            for (size_t j = i + 1; j < c.size(); ++j)
                ASSERT_FALSE(c[i].intersects(c[j])) << "largeur " << largeur << " : " << i << " et " << j;
    }
    // At the narrowest the two keep the header's usual 10 px gap.
    e.setSize(minimum, 660);
    EXPECT_EQ(e.selecteurVoix.getX() - e.boutonMixAuto.getRight(), 10);
}

TEST(Disposition, DiagnosticsDuMorceauApresTroisSecondes)
{
    fabrique::Banc banc;
    VirlondeEditor e(banc.processeur);
    banc.processeur.vueDirect.store(true);
    VirlondeProcessor::Publication p;
    p.morceauPublie = fabrique::mesures(2.9);
    p.directPublie = fabrique::mesures(2.9);
    banc.publier(p);
    e.rafraichir();
    EXPECT_TRUE(e.listeVerdicts.elements.empty());
    EXPECT_TRUE(e.listeVerdicts.message.startsWith("Lance la lecture dans ton logiciel"));

    p.morceauPublie.secondes = 3.0;
    p.directPublie.valide = false; // the live view has nothing: the list judges the whole piece
    banc.publier(p);
    e.rafraichir();
    EXPECT_FALSE(e.listeVerdicts.elements.empty());
    EXPECT_TRUE(e.listeVerdicts.message.isEmpty());
    EXPECT_EQ(e.listeVerdicts.getWidth(), 373);
    EXPECT_EQ(e.listeVerdicts.largeurCalculee, 373);
    EXPECT_EQ(e.listeVerdicts.getHeight(), std::max(40, (int) std::ceil(e.listeVerdicts.hauteurTotale)));
    EXPECT_GT(e.listeVerdicts.getHeight(), 40);
}

#pragma once

// The automatic-mix page in a real window on the display (Xvfb under
// scripts/test.sh), shown through the window's own page switch, with
// scripted peers joining the processor's server over TCP.

#include "commun/Essai.h"
#include "vue/Fabrique.h"

#include <gtest/gtest.h>

namespace panneau_essai
{

// The fill of the page's cards, under whatever a check reads on them.
inline const juce::Colour CARTE { 0xff141414u };

// Where the proposal card writes its status: under title and summary, two
// lines high, across the content.
inline juce::Rectangle<int> zoneStatut(const PanneauMixAuto& p)
{
    return { p.zoneContenu.getX() + 20, p.zoneContenu.getY() + 88, p.zoneContenu.getWidth() - 40, 34 };
}

// The middle of the companion's status dot.
inline juce::Point<int> pointCompagnon(const PanneauMixAuto& p) { return { p.zoneTable.getX() + 25, p.zoneTable.getY() + 22 }; }

struct PageMixAuto : ::testing::Test
{
    fabrique::Banc banc;
    VirlondeEditor* editeur = nullptr;
    PanneauMixAuto* panneau = nullptr;
    juce::int64 temps = 1000;

    void SetUp() override
    {
        ASSERT_TRUE(juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty())
            << "ces essais ouvrent une fenêtre : lancer scripts/test.sh (Xvfb)";
        ASSERT_GT(banc.processeur.serveur->port, 0);
        editeur = dynamic_cast<VirlondeEditor*>(banc.processeur.createEditorIfNeeded());
        ASSERT_NE(editeur, nullptr);
        editeur->setTopLeftPosition(40, 40);
        editeur->addToDesktop(0);
        editeur->setVisible(true);
        ASSERT_TRUE(essai::attendreQue([this] { return editeur->isShowing() && editeur->getPeer() != nullptr; }));
        clic(editeur->boutonMixAuto.getBounds().getCentre());
        panneau = &editeur->panneauMixAuto;
        ASSERT_TRUE(panneau->isShowing());
    }

    void TearDown() override
    {
        if (editeur == nullptr)
            return;
        banc.processeur.editorBeingDeleted(editeur);
        delete editeur;
    }

    int port() const { return banc.processeur.serveur->port; }

    void clic(juce::Point<int> p)
    {
        fabrique::clic(*editeur, p, temps);
    }

    // A point of the panel, in editor coordinates.
    juce::Point<int> dansEditeur(juce::Point<int> p) const { return p + panneau->getPosition(); }

    juce::Image image()
    {
        return panneau->createComponentSnapshot(panneau->getLocalBounds(), true, 1.0f);
    }
};

} // namespace panneau_essai

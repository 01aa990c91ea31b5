#pragma once

// The automatic-mix page in a real window on the display (Xvfb under
// scripts/test.sh), shown through the window's own page switch, with
// scripted peers joining the processor's server over TCP.

#include "commun/Essai.h"
#include "vue/Fabrique.h"

#include <gtest/gtest.h>

namespace panneau_essai
{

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

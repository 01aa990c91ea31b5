#pragma once

// Where everything sits on the analysis page, from the window's size alone:
// areas are integer strips cut from the content area, top, bottom and left.

#include <juce_graphics/juce_graphics.h>

namespace quendril
{
constexpr int LARGEUR_MAX = 1800;
constexpr int HAUTEUR_MIN = 620;
constexpr int HAUTEUR_MAX = 1200;

struct Disposition
{
    juce::Rectangle<int> entete, reference, cartes, equilibre, controles, diagnostic, statut;
    juce::Rectangle<int> remiseAZero, vue, voix, mixAuto, panneau, liste;
};

// Width of a two-option switch: room for its wider label twice, plus margins.
int largeurSelecteur(const juce::String& gauche, const juce::String& droite);

Disposition disposer(int largeur, int hauteur, bool modeVoix, int largeurVoix, int largeurVue);

// The narrowest window whose header controls sit side by side without
// overlapping (never below 900).
int largeurMinimale(int largeurVoix, int largeurVue);
} // namespace quendril

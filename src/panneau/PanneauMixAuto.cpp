#include "panneau/PanneauMixAuto.h"

#include "processeur/VirlondeProcessor.h"
#include "vue/Apparence.h"

PanneauMixAuto::PanneauMixAuto(VirlondeProcessor& p) : processeur(p) {}

PanneauMixAuto::~PanneauMixAuto() = default;

void PanneauMixAuto::paint(juce::Graphics& g)
{
    g.fillAll(quendril::fondPage);
}

void PanneauMixAuto::rafraichir()
{
    repaint();
}

#pragma once

// The automatic-mix page of the window. It holds no controls yet: the page
// switch already shows and hides it above the analysis page.

#include <juce_gui_basics/juce_gui_basics.h>

class VirlondeProcessor;

class PanneauMixAuto : public juce::Component
{
public:
    explicit PanneauMixAuto(VirlondeProcessor& processeur);
    ~PanneauMixAuto() override;
    void paint(juce::Graphics&) override;

    void rafraichir();

private:
    VirlondeProcessor& processeur;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PanneauMixAuto)
};

#pragma once

// The look shared by the two pages of the window: palette, fonts, number
// texts and the two widgets drawn entirely by hand.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace C
{
inline const juce::Colour texte { 0xffe8e4dcu };
inline const juce::Colour texte2 { 0xffc8c4bcu };
inline const juce::Colour texte3 { 0x8ce8e4dcu };
inline const juce::Colour ok { 0xff22c55eu };
inline const juce::Colour warn { 0xfff59e0bu };
inline const juce::Colour bad { 0xffe11d48u };
} // namespace C

namespace quendril
{
inline const juce::Colour cyan { 0xff22d3eeu };

// Neutral colours of the controls and of both pages.
inline const juce::Colour fondPage { 0xff0a0a0au };
inline const juce::Colour fondControle { 0xff141414u };
inline const juce::Colour traitControle { 0xff2a2a2au };
inline const juce::Colour traitCarte { 0xff1e1e1eu };

// The accent gradient from `de` to `a` (top-left to bottom-right of a shape).
juce::ColourGradient degradeAccent(juce::Point<float> de, juce::Point<float> a);
juce::ColourGradient degradeAccent(juce::Rectangle<float> forme);

// Colour of a rating shared by cards, gauges and diagnoses: 0 good, 1 warning,
// 2 problem; any other value takes `sinon`.
juce::Colour couleurNote(int note, juce::Colour sinon);

// A card: filled, with its 1 px outline, corners of `rayon`.
void dessinerCarte(juce::Graphics& g, juce::Rectangle<int> carte, float rayon);

// Text literal written in UTF-8 in the source.
inline juce::String utf8(const char* texte) { return juce::String::fromUTF8(texte); }
} // namespace quendril

juce::Font police(float taille, bool gras);
juce::Font mono(float taille, bool gras);

// "42 s", "1 min 15 s", "10 min 05 s".
juce::String duree(double secondes);

// The engine's number text with a typographic minus; "—" when not finite.
juce::String texteNombre(double x, int decimales);

// Pill-shaped push button; acts on release inside.
class Pilule : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit Pilule(juce::String libelle);
    ~Pilule() override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    // The width that shows the label whole at this height, lit (the larger
    // font) or not, with the text kept off the rounded ends.
    int largeurPourLibelle(int hauteur) const;

    std::function<void()> surClic;
    bool accent = false;
    juce::String libelle;
    bool survol = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Pilule)
};

// Two-option switch; acts on press.
class Selecteur : public juce::Component
{
public:
    Selecteur(juce::String gauche, juce::String droite);
    ~Selecteur() override;
    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    std::function<void(int)> surChoix;
    int choix = 0;
    juce::String libelleGauche;
    juce::String libelleDroite;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Selecteur)
};

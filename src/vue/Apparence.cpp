/*
 * Supplies the drawing and formatting helpers used when painting pages, plus two mouse-driven
 * widgets painted from a few fields. The helpers keep no state: colours and fonts are chosen on
 * each call, and numbers become French-style text here. In the widgets, a mouse event updates the
 * field, asks for a repaint and, for an action, calls the callback if one is set; paint only reads
 * these fields. Code that changes a public field such as accent or choix directly must request the
 * repaint itself.
 */
#include "vue/Apparence.h"

#include "analyse/Mesures.h"

#include <cmath>

namespace quendril
{
juce::ColourGradient degradeAccent(juce::Point<float> de, juce::Point<float> a)
{
    // The final false makes the gradient linear rather than radial; the middle stop sits halfway
    // between the two end points.
    juce::ColourGradient degrade(juce::Colour(0xff0891b2u), de, juce::Colour(0xff2563ebu), a, false);
    degrade.addColour(0.5, juce::Colour(0xff0284c7u));
    return degrade;
}

juce::ColourGradient degradeAccent(juce::Rectangle<float> forme)
{
    return degradeAccent(forme.getTopLeft(), forme.getBottomRight());
}

juce::Colour couleurNote(int note, juce::Colour sinon)
{
    switch (note)
    {
        case 0: return C::ok;
        case 1: return C::warn;
        case 2: return C::bad;
        default: return sinon;
    }
}

void dessinerCarte(juce::Graphics& g, juce::Rectangle<int> carte, float rayon)
{
    g.setColour(fondControle);
    g.fillRoundedRectangle(carte.toFloat(), rayon);
    g.setColour(traitCarte);
    // A 1 px stroke is centred on its path, so the half-pixel offset and the size reduced by 1
    // keep it inside the card on whole pixels. The clamps stop an empty card from giving a
    // negative size.
    g.drawRoundedRectangle(static_cast<float>(carte.getX()) + 0.5f, static_cast<float>(carte.getY()) + 0.5f,
                           juce::jmax(0.0f, carte.getWidth() - 1.0f), juce::jmax(0.0f, carte.getHeight() - 1.0f),
                           rayon, 1.0f);
}
} // namespace quendril

juce::String duree(double secondes)
{
    // The cast drops the fraction, so 59.9 gives "59 s". A caller that wants the nearest second
    // must round before calling.
    const int n = static_cast<int>(secondes);
    if (n < 60)
        return juce::String(n) + " s";
    // 605 gives 10 and 5, padded to "10 min 05 s". Hours are not split off: 3725 gives "62 min 05
    // s".
    return juce::String(n / 60) + " min " + juce::String(n % 60).paddedLeft('0', 2) + " s";
}

juce::String texteNombre(double x, int decimales)
{
    if (!std::isfinite(x))
        return quendril::utf8("\xe2\x80\x94");
    return juce::String(tirvane::nombre(x, decimales)).replace("-", quendril::utf8("\xe2\x88\x92"));
}

// ---- Pilule

namespace
{
juce::Font policePilule(bool accent) { return police(accent ? 13.5f : 12.5f, true); }
} // namespace

Pilule::Pilule(juce::String texte) : libelle(std::move(texte))
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

Pilule::~Pilule() = default;

void Pilule::mouseEnter(const juce::MouseEvent&)
{
    survol = true;
    repaint();
}

void Pilule::mouseExit(const juce::MouseEvent&)
{
    survol = false;
    repaint();
}

void Pilule::mouseUp(const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, even if the pointer has left it.
    // The bounds test therefore lets the user cancel by dragging away.
    if (getLocalBounds().contains(e.getPosition()) && surClic)
        surClic();
}

void Pilule::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const juce::Rectangle<float> pilule(0.5f, 0.5f, juce::jmax(0.0f, w - 1.0f), juce::jmax(0.0f, h - 1.0f));
    const float rayon = (h - 1.0f) / 2.0f;

    if (accent)
    {
        g.setGradientFill(quendril::degradeAccent({ 0.5f, 0.5f }, { w - 0.5f, h - 0.5f }));
        g.fillRoundedRectangle(pilule, rayon);
        if (survol)
        {
            // White at alpha 31 of 255, about 12 %, lightens the gradient under the pointer
            // without a second set of colours.
            g.setColour(juce::Colour(0x1fffffffu));
            g.fillRoundedRectangle(pilule, rayon);
        }
        g.setColour(juce::Colours::white);
        g.setFont(policePilule(true));
    }
    else
    {
        g.setColour(survol ? quendril::traitControle : quendril::fondControle);
        g.fillRoundedRectangle(pilule, rayon);
        g.setColour(survol ? quendril::cyan : quendril::traitControle);
        g.drawRoundedRectangle(pilule, rayon, 1.0f);
        g.setColour(survol ? C::texte : C::texte2);
        g.setFont(policePilule(false));
    }
    g.drawText(libelle, getLocalBounds(), juce::Justification::centred, true);
}

// Measures with the accent font whatever the current state, so toggling accent needs no new
// layout. A label 80.2 px wide at height 32 needs 81 + 16 = 97 px.
int Pilule::largeurPourLibelle(int hauteur) const
{
    // A quarter of the height at each end: where the text's height meets the
    // curve, plus a little air.
    return static_cast<int>(std::ceil(policePilule(true).getStringWidthFloat(libelle))) + hauteur / 2;
}

// ---- Selecteur

Selecteur::Selecteur(juce::String gauche, juce::String droite)
    : libelleGauche(std::move(gauche)), libelleDroite(std::move(droite))
{
}

Selecteur::~Selecteur() = default;

void Selecteur::mouseDown(const juce::MouseEvent& e)
{
    const int nouveau = e.getPosition().x >= getWidth() / 2 ? 1 : 0;
    if (nouveau == choix)
        return;
    // The choice is stored before the callback runs, so a callback that reads choix sees the new
    // value. Pressing the half already chosen has returned above and notifies nobody.
    choix = nouveau;
    repaint();
    if (surChoix)
        surChoix(nouveau);
}

void Selecteur::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    g.setColour(quendril::fondControle);
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, h / 2.0f);
    g.setColour(quendril::traitControle);
    g.drawRoundedRectangle(0.5f, 0.5f, juce::jmax(0.0f, w - 1.0f), juce::jmax(0.0f, h - 1.0f), h / 2.0f, 1.0f);

    g.setFont(police(12.5f, true));
    for (int i = 0; i < 2; ++i)
    {
        // Each half is inset by 3 px on all sides. At 200 by 32, the two areas start at x 3 and
        // 103 and measure 94 by 26, with a radius of 13.
        const juce::Rectangle<float> interieur(3.0f + static_cast<float>(i) * w / 2.0f, 3.0f,
                                               juce::jmax(0.0f, w / 2.0f - 6.0f), juce::jmax(0.0f, h - 6.0f));
        if (i == choix)
        {
            g.setGradientFill(quendril::degradeAccent(interieur));
            g.fillRoundedRectangle(interieur, (h - 6.0f) / 2.0f);
            g.setColour(juce::Colours::white);
        }
        else
        {
            g.setColour(C::texte3);
        }
        g.drawText(i == 0 ? libelleGauche : libelleDroite, interieur, juce::Justification::centred, true);
    }
}

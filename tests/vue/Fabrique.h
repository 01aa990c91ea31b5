#pragma once

// Helpers of the window tests: a processor whose published blocks the test
// writes itself, records to publish, and pixel counts on rendered images.

#include "analyse/Horloge.h"
#include "processeur/VirlondeProcessor.h"
#include "vue/VirlondeEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace fabrique
{
// A valid stereo record with every group measured.
inline tirvane::Mesures mesures(double secondes = 30.0)
{
    tirvane::Mesures m;
    m.valide = true;
    m.secondes = secondes;
    m.stereo = true;
    m.lufs = -14.0;
    m.courtTerme = -13.0;
    m.momentane = -12.5;
    m.crete = -1.5;
    m.facteurCrete = 10.0;
    m.lra = 6.0;
    m.largeur = -12.0;
    m.correlation = 0.6;
    m.bandesValides = true;
    const double parts[6] = { -5.0, -5.0, -9.0, -9.0, -18.0, -19.0 };
    for (int i = 0; i < 6; ++i)
        m.bandes[i] = parts[i];
    m.spectreValide = true;
    m.basseLaterale = -20.0;
    m.basMedium = -10.0;
    m.hautMedium = -14.0;
    return m;
}

// The processor with its analysis thread stopped, so what a test publishes stays.
struct Banc
{
    tirvane::HorlogeManuelle horloge;
    VirlondeProcessor processeur { horloge, false };

    void publier(const VirlondeProcessor::Publication& p)
    {
        const juce::SpinLock::ScopedLockType verrou(processeur.verrouPublication);
        processeur.publication = p;
    }

    void reference(int etat, const juce::String& chemin = {}, float progression = 0.0f,
                   const tirvane::Mesures& m = {}, const juce::String& message = {})
    {
        const juce::ScopedLock verrou(processeur.verrouReference);
        processeur.etatReference = etat;
        processeur.cheminReference = chemin;
        processeur.progressionReference = progression;
        processeur.mesuresReference = m;
        processeur.messageReference = message;
    }
};

inline juce::Image rendu(VirlondeEditor& e)
{
    e.rafraichir();
    return e.createComponentSnapshot(e.getLocalBounds(), true, 1.0f);
}

// A press and release through the window's peer at a point of `fenetre`;
// `temps` is the test's event clock, moved on by each event.
inline void clic(juce::Component& fenetre, juce::Point<int> p, juce::int64& temps)
{
    auto* peer = fenetre.getPeer();
    const auto pos = p.toFloat();
    const auto souris = juce::MouseInputSource::InputSourceType::mouse;
    peer->handleMouseEvent(souris, pos, {}, 0.0f, 0.0f, temps += 50);
    peer->handleMouseEvent(souris, pos, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                           temps += 50);
    peer->handleMouseEvent(souris, pos, {}, 0.0f, 0.0f, temps += 50);
}

inline bool proche(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
        && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// Pixels of `zone` whose colour is within `tolerance` of `couleur` (opaque).
inline int compter(const juce::Image& image, juce::Rectangle<int> zone, juce::Colour couleur, int tolerance = 2)
{
    int n = 0;
    for (int y = zone.getY(); y < zone.getBottom(); ++y)
        for (int x = zone.getX(); x < zone.getRight(); ++x)
            if (proche(image.getPixelAt(x, y), couleur, tolerance))
                ++n;
    return n;
}

// What a colour with alpha looks like once painted over an opaque one.
inline juce::Colour sur(juce::Colour fond, juce::Colour dessus)
{
    return fond.overlaidWith(dessus);
}
} // namespace fabrique

#pragma once

// The brush the panel paints with. The same painting code runs twice: once
// without a graphics context, which only records each drawing call as the
// area it covers and a fingerprint of its arguments, and once into the
// panel's cached picture when the recording differs from the picture's,
// then only over the areas of the calls that differ. A page whose texts did
// not change is one image copy instead of a thousand glyphs; a changed value
// redraws its own line.

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <vector>

namespace panneau
{
class Pinceau
{
public:
    struct Trace
    {
        juce::Rectangle<int> zone; // what the call may touch
        juce::uint64 empreinte;
    };

    Pinceau() = default; // records only
    // Draws; with `zones`, only the calls that may touch them (the context
    // should be clipped to them).
    explicit Pinceau(juce::Graphics& contexte, const juce::RectangleList<int>* zones = nullptr)
        : g(&contexte), filtre(zones)
    {
    }

    // Of the whole page: every call and every count.
    juce::uint64 empreinte() const { return total; }
    const std::vector<Trace>& traces() const { return releve; }
    // Adds something that changes the whole picture without being a drawing call.
    template <typename T>
    void compter(const T& valeur)
    {
        melanger(&valeur, sizeof(T));
        total = (total ^ somme) * 0x100000001b3ull;
        somme = DEPART;
    }
    // The areas where two recordings of a page differ; false when they do
    // not have the same calls and cannot be compared call by call.
    static bool differences(const std::vector<Trace>& avant, const std::vector<Trace>& apres,
                            juce::RectangleList<int>& zones);

    // The page filled with `c`, except inside the given cards (drawn next
    // with `carte` and the same radius), which cover it anyway.
    void fond(juce::Rectangle<int> page, juce::Colour c, std::initializer_list<juce::Rectangle<int>> cartes, float rayon);
    // A card: filled, with its 1 px outline, corners of `rayon`.
    void carte(juce::Rectangle<int> zone, float rayon);
    // One line, cut with an ellipsis when too long.
    void ligne(const juce::String& t, juce::Rectangle<int> zone, juce::Colour c, const juce::Font& f,
               juce::Justification j = juce::Justification::centredLeft);
    // One line that may be narrowed down to `serrage` of its width before it
    // is cut with an ellipsis: for the footer, whose sentence must read whole
    // at the window's default size with this system's fonts.
    void ligneSerree(const juce::String& t, juce::Rectangle<int> zone, juce::Colour c, const juce::Font& f, float serrage);
    // Fitted top-left on at most `lignes` lines, never squeezed.
    void ajuste(const juce::String& t, juce::Rectangle<int> zone, juce::Colour c, const juce::Font& f, int lignes);
    void rond(juce::Rectangle<float> zone, juce::Colour c);
    void arrondi(juce::Rectangle<float> zone, float rayon, juce::Colour c);
    void arrondi(juce::Rectangle<float> zone, float rayon, const juce::ColourGradient& degrade);
    void contour(juce::Rectangle<float> zone, float rayon, juce::Colour c, float epaisseur);

private:
    static constexpr juce::uint64 DEPART = 0xcbf29ce484222325ull;
    juce::Graphics* g = nullptr;
    const juce::RectangleList<int>* filtre = nullptr;
    juce::uint64 somme = DEPART; // of the call under way
    juce::uint64 total = DEPART;
    std::vector<Trace> releve;

    // Ends a call that may touch `zone`: true when it is to be drawn.
    bool finir(juce::Rectangle<int> zone);

    void melanger(const void* octets, size_t n);
    template <typename T>
    void valeur(const T& v)
    {
        melanger(&v, sizeof(T));
    }
    void melanger(const juce::String& t) { melanger(t.toRawUTF8(), t.getNumBytesAsUTF8()); }
    void melanger(juce::Rectangle<int> r);
    void melanger(juce::Rectangle<float> r);
    void melanger(const juce::Font& f);
    void melanger(juce::Colour c) { valeur(c.getARGB()); }
};
} // namespace panneau

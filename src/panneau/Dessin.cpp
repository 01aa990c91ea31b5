/*
 * Drawing primitives that can also run without drawing. Each call hashes its kind and parameters
 * into somme, then finir closes the operation: without a Graphics it records a Trace, and with one
 * it says whether the zone needs painting. Running the same page code in recording mode before and
 * after a change gives two lists, and differences turns them into the zones to repaint. A
 * parameter that changes pixels must therefore be hashed before finir, or its change goes
 * unnoticed.
 */
#include "panneau/Dessin.h"

#include "vue/Apparence.h"

#include <cmath>

namespace panneau
{
namespace
{
// Hashed first in each operation, so two kinds of drawing with identical parameters still get
// different fingerprints.
enum Operation : int
{
    FOND = 1,
    CARTE,
    LIGNE,
    AJUSTE,
    SERREE,
    ROND,
    ARRONDI,
    DEGRADE,
    CONTOUR
};

// Side of a corner square of a card: the radius, plus the half pixel by
// which the inset outline's curve reaches past it.
int coin(float rayon) { return (int) std::ceil(rayon) + 1; }

// How far text may reach past its rectangle (accents, descenders, the
// ellipsis) and antialiasing past a shape's.
constexpr int DEBORD = 4;

// Rounds outward to whole pixels before adding the margin, so a shape at fractional coordinates
// stays inside its recorded zone.
juce::Rectangle<int> autour(juce::Rectangle<float> r) { return r.getSmallestIntegerContainer().expanded(DEBORD); }

// Large cards are drawn as plain rectangles plus four small corners: a
// rounded path the size of the card costs an edge table as tall as the
// card, and the page is full of them.
bool enMorceaux(juce::Rectangle<int> carte, float rayon)
{
    // With a radius of 12 the corner is 13 px, so a card under 26 px in either direction is drawn
    // whole: its corner squares would overlap.
    const int cote = 2 * coin(rayon);
    return rayon >= 0.0f && carte.getWidth() >= cote && carte.getHeight() >= cote;
}
} // namespace

// Reads raw memory, so pass values without padding: padding bytes are unspecified and would make
// equal values hash differently.
void Pinceau::melanger(const void* octets, size_t n)
{
    // FNV-1a
    const auto* o = static_cast<const unsigned char*>(octets);
    for (size_t i = 0; i < n; ++i)
        somme = (somme ^ o[i]) * 0x100000001b3ull;
}

// Ends every operation, and must be called once per operation after all its parameters are hashed.
bool Pinceau::finir(juce::Rectangle<int> zone)
{
    // Folding each sum in turn makes total depend on the order of the operations as well as on
    // their content.
    total = (total ^ somme) * 0x100000001b3ull;
    if (g == nullptr)
        releve.push_back({ zone, somme });
    // Restarting here keeps a fingerprint independent of the operations before it, so one change
    // does not mark the rest of the page as changed.
    somme = DEPART;
    // A null filtre means the whole page is painted.
    return g != nullptr && (filtre == nullptr || filtre->intersectsRectangle(zone));
}

bool Pinceau::differences(const std::vector<Trace>& avant, const std::vector<Trace>& apres,
                          juce::RectangleList<int>& zones)
{
    // With different counts, entries no longer pair up by index. False tells the caller that zones
    // says nothing; true with no zone added means nothing changed.
    if (avant.size() != apres.size())
        return false;
    for (size_t i = 0; i < avant.size(); ++i)
        if (avant[i].empreinte != apres[i].empreinte)
        {
            // Both zones are needed: something that moved must be erased where it was and drawn
            // where it is.
            zones.add(avant[i].zone);
            zones.add(apres[i].zone);
        }
    return true;
}

void Pinceau::melanger(juce::Rectangle<int> r)
{
    // Copied into a plain array so the hash does not depend on how the rectangle is laid out in
    // memory.
    const int v[4] = { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
    melanger(v, sizeof(v));
}

void Pinceau::melanger(juce::Rectangle<float> r)
{
    const float v[4] = { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
    melanger(v, sizeof(v));
}

void Pinceau::melanger(const juce::Font& f)
{
    valeur(f.getHeight());
    valeur(f.getStyleFlags());
    melanger(f.getTypefaceName());
}

// Fills the page except under the cards, which are painted by carte. A rectangle listed in cartes
// but not drawn afterwards would keep an unpainted interior.
void Pinceau::fond(juce::Rectangle<int> page, juce::Colour c, std::initializer_list<juce::Rectangle<int>> cartes,
                   float rayon)
{
    valeur(FOND);
    melanger(page);
    melanger(c);
    if (! finir(page))
        return;
    juce::Graphics::ScopedSaveState etat(*g);
    const int k = coin(rayon);
    for (const auto& carte : cartes)
        if (enMorceaux(carte, rayon))
        {
            // The two strips form a cross that leaves the four corner squares to be filled, since
            // the page shows outside the curve. For a 200 by 100 card and k = 13 they are 200 by
            // 74 and 174 by 100.
            g->excludeClipRegion(carte.reduced(0, k));
            g->excludeClipRegion(carte.reduced(k, 0));
        }
    g->setColour(c);
    g->fillRect(page);
}

void Pinceau::carte(juce::Rectangle<int> zone, float rayon)
{
    valeur(CARTE);
    melanger(zone);
    valeur(rayon);
    if (! finir(zone))
        return;
    if (! enMorceaux(zone, rayon))
    {
        quendril::dessinerCarte(*g, zone, rayon);
        return;
    }
    const int k = coin(rayon), x = zone.getX(), y = zone.getY(), w = zone.getWidth(), h = zone.getHeight();
    g->setColour(quendril::fondControle);
    // Three bands that do not overlap, so a translucent colour would not be blended twice.
    g->fillRect(x, y + k, w, h - 2 * k);
    g->fillRect(x + k, y, w - 2 * k, k);
    g->fillRect(x + k, y + h - k, w - 2 * k, k);
    // The outline is 1 px wide on pixel edges: along the straight sides it covers whole pixels.
    g->setColour(quendril::traitCarte);
    g->fillRect(x, y + k, 1, h - 2 * k);
    g->fillRect(x + w - 1, y + k, 1, h - 2 * k);
    g->fillRect(x + k, y, w - 2 * k, 1);
    g->fillRect(x + k, y + h - 1, w - 2 * k, 1);
    // Each corner is the corner of a card two corner squares wide, which has the same curve.
    const int cote = 2 * k;
    for (const bool droite : { false, true })
        for (const bool bas : { false, true })
        {
            // Restores the clip on each pass; otherwise the second corner's clip would intersect
            // the first one's and be empty.
            juce::Graphics::ScopedSaveState etat(*g);
            // For a 200 px card and k = 13, the right corner is clipped from x + 187, while the
            // small card runs from x + 174 to x + 200, so their outer edges coincide.
            g->reduceClipRegion(droite ? x + w - k : x, bas ? y + h - k : y, k, k);
            quendril::dessinerCarte(*g, { droite ? x + w - cote : x, bas ? y + h - cote : y, cote, cote }, rayon);
        }
}

void Pinceau::ligne(const juce::String& t, juce::Rectangle<int> zone, juce::Colour c, const juce::Font& f,
                    juce::Justification j)
{
    valeur(LIGNE);
    melanger(t);
    melanger(zone);
    melanger(c);
    melanger(f);
    valeur(j.getFlags());
    if (! finir(zone.expanded(DEBORD)))
        return;
    g->setColour(c);
    g->setFont(f);
    // The final true lets JUCE end text that is too long with an ellipsis.
    g->drawText(t, zone, j, true);
}

void Pinceau::ligneSerree(const juce::String& t, juce::Rectangle<int> zone, juce::Colour c, const juce::Font& f,
                          float serrage)
{
    valeur(SERREE);
    melanger(t);
    melanger(zone);
    melanger(c);
    melanger(f);
    valeur(serrage);
    if (! finir(zone.expanded(DEBORD)))
        return;
    g->setColour(c);
    g->setFont(f);
    // Stays on one line: JUCE may squeeze the text horizontally, down to the factor serrage.
    g->drawFittedText(t, zone, juce::Justification::centredLeft, 1, serrage);
}

void Pinceau::ajuste(const juce::String& t, juce::Rectangle<int> zone, juce::Colour c, const juce::Font& f, int lignes)
{
    valeur(AJUSTE);
    melanger(t);
    melanger(zone);
    melanger(c);
    melanger(f);
    valeur(lignes);
    if (! finir(zone.expanded(DEBORD)))
        return;
    g->setColour(c);
    g->setFont(f);
    // The scale of 1.0 rules out horizontal squeezing, so long text wraps over at most lignes
    // lines.
    g->drawFittedText(t, zone, juce::Justification::topLeft, lignes, 1.0f);
}

void Pinceau::rond(juce::Rectangle<float> zone, juce::Colour c)
{
    valeur(ROND);
    melanger(zone);
    melanger(c);
    if (! finir(autour(zone)))
        return;
    g->setColour(c);
    g->fillEllipse(zone);
}

void Pinceau::arrondi(juce::Rectangle<float> zone, float rayon, juce::Colour c)
{
    valeur(ARRONDI);
    melanger(zone);
    valeur(rayon);
    melanger(c);
    if (! finir(autour(zone)))
        return;
    g->setColour(c);
    g->fillRoundedRectangle(zone, rayon);
}

void Pinceau::arrondi(juce::Rectangle<float> zone, float rayon, const juce::ColourGradient& degrade)
{
    valeur(DEGRADE);
    melanger(zone);
    valeur(rayon);
    // A gradient has no single value to hash, so its end points, its type and every stop go in.
    valeur(degrade.point1);
    valeur(degrade.point2);
    valeur(degrade.isRadial);
    for (int i = 0; i < degrade.getNumColours(); ++i)
    {
        valeur(degrade.getColourPosition(i));
        melanger(degrade.getColour(i));
    }
    if (! finir(autour(zone)))
        return;
    g->setGradientFill(degrade);
    g->fillRoundedRectangle(zone, rayon);
}

void Pinceau::contour(juce::Rectangle<float> zone, float rayon, juce::Colour c, float epaisseur)
{
    valeur(CONTOUR);
    melanger(zone);
    valeur(rayon);
    melanger(c);
    valeur(epaisseur);
    // The stroke is centred on the edge, so half of epaisseur falls outside zone; the 4 px margin
    // from autour has to cover it.
    if (! finir(autour(zone)))
        return;
    g->setColour(c);
    g->drawRoundedRectangle(zone, rayon, epaisseur);
}
} // namespace panneau

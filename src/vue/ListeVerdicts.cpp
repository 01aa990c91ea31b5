/*
 * Shows a list of sentences with a cached text layout. definir stores new content and marks the
 * layout stale, paint rebuilds it through calculer when needed, then draws each dot and text at
 * its stored position. The elements, layouts and positions share one index, so they must stay the
 * same length whenever the drawing loop runs.
 */
#include "vue/ListeVerdicts.h"

#include "analyse/Jauges.h"
#include "vue/Apparence.h"

namespace
{
constexpr float HAUT_PREMIERE_LIGNE = 2.0f;
constexpr float ESPACE_ENTRE_DIAGNOSTICS = 10.0f;
constexpr int RETRAIT_TEXTE = 20;   // the dot's column
constexpr int MARGE_TEXTE = 24;     // dot column and a little air on the right
constexpr int LARGEUR_TEXTE_MIN = 60;
} // namespace

ListeVerdicts::ListeVerdicts() = default;
ListeVerdicts::~ListeVerdicts() = default;

void ListeVerdicts::definir(const std::vector<tirvane::Verdict>& liste, const juce::String& texte)
{
    // Each part carries its length, so two different lists can never share one
    // signature (one sentence ending in a digit against two sentences).
    juce::String nouvelle;
    nouvelle << texte.length() << ':' << texte;
    for (const auto& verdict : liste)
    {
        const auto phrase = juce::String::fromUTF8(verdict.texte.c_str(), static_cast<int>(verdict.texte.size()));
        // The level is part of the signature because it sets the colours even when the sentence is
        // unchanged.
        nouvelle << '|' << verdict.niveau << ':' << phrase.length() << ':' << phrase;
    }
    if (nouvelle == signature)
        return;

    signature = nouvelle;
    elements = liste;
    message = texte;
    // No component width equals −1, so the next paint with a non-empty list rebuilds the layouts
    // before indexing the new elements.
    largeurCalculee = -1;
    repaint();
}

// Stacks the sentences from the top: if the first is 30 px high, it sits at 2 and the next at 2 +
// 30 + 10 = 42. hauteurTotale includes the gap after the last sentence; with an empty list it is
// just 2.
void ListeVerdicts::calculer(int largeur)
{
    miseEnPage.clear();
    positionsY.clear();
    float y = HAUT_PREMIERE_LIGNE;
    if (!elements.empty())
    {
        // The floor keeps a very narrow component from wrapping into a tiny or negative width.
        const int largeurTexte = juce::jmax(LARGEUR_TEXTE_MIN, largeur - MARGE_TEXTE);
        for (const auto& verdict : elements)
        {
            // Warnings and problems stand out in the main text colour.
            const bool aRegarder = verdict.niveau == tirvane::NOTE_ATTENTION || verdict.niveau == tirvane::NOTE_PROBLEME;
            juce::AttributedString texte;
            texte.append(juce::String::fromUTF8(verdict.texte.c_str(), static_cast<int>(verdict.texte.size())),
                         police(12.5f, false), aRegarder ? C::texte : C::texte2);
            texte.setLineSpacing(2.0f);
            texte.setJustification(juce::Justification::left);
            texte.setWordWrap(juce::AttributedString::byWord);

            juce::TextLayout miseEnForme;
            miseEnForme.createLayout(texte, static_cast<float>(largeurTexte));
            positionsY.push_back(y);
            y += miseEnForme.getHeight() + ESPACE_ENTRE_DIAGNOSTICS;
            miseEnPage.push_back(std::move(miseEnForme));
        }
    }
    hauteurTotale = y;
    largeurCalculee = largeur;
}

void ListeVerdicts::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The waiting message needs no layout, so this path leaves the cache alone.
    if (elements.empty())
    {
        g.setColour(C::texte3);
        g.setFont(police(12.5f, false));
        g.drawFittedText(message, 2, 2, juce::jmax(0, w - 4), juce::jmax(0, h - 4), juce::Justification::topLeft, 3);
        return;
    }

    // The cache depends on width alone; a change of height costs no new layout.
    if (w != largeurCalculee)
        calculer(w);
    for (size_t i = 0; i < miseEnPage.size(); ++i)
    {
        const float y = positionsY[i];
        g.setColour(quendril::couleurNote(elements[i].niveau, C::texte2));
        // The 5 px drop sets the dot beside the sentence's first line, however many lines follow.
        g.fillEllipse(3.0f, y + 5.0f, 7.0f, 7.0f);
        miseEnPage[i].draw(g, { static_cast<float>(RETRAIT_TEXTE), y, static_cast<float>(w - MARGE_TEXTE),
                                miseEnPage[i].getHeight() });
    }
}

/*
 * Computes the page's rectangles by cutting strips from a shrinking remainder, so the order of the
 * cuts decides who gets space first. The header and the status line are taken before the two
 * columns, and the diagnosis receives what is left. The switch widths passed to disposer must be
 * the ones given to largeurMinimale, or the header controls may overlap.
 */
#include "vue/Disposition.h"

#include "vue/Apparence.h"

#include <cmath>

namespace quendril
{
namespace
{
constexpr int MARGE = 16;
constexpr int ECART_ENTETE = 10;
constexpr int LARGEUR_REMISE = 150;
constexpr int DECALAGE_MIX_AUTO = 162;
constexpr int LARGEUR_MIX_AUTO = 120;
constexpr int HAUTEUR_BOUTON = 32;
} // namespace

int largeurSelecteur(const juce::String& gauche, const juce::String& droite)
{
    const auto f = police(12.5f, true);
    const float plusLarge = juce::jmax(f.getStringWidthFloat(gauche), f.getStringWidthFloat(droite));
    // Both halves get the wider label's width plus 30 px: a widest label of 50.3 px gives 2 × 51 +
    // 60 = 162.
    return 2 * (int) std::ceil(plusLarge) + 60;
}

Disposition disposer(int largeur, int hauteur, bool modeVoix, int largeurVoix, int largeurVue)
{
    Disposition d;
    const int W = juce::jmax(0, largeur - 2 * MARGE), H = juce::jmax(0, hauteur - 2 * MARGE);
    juce::Rectangle<int> reste(MARGE, MARGE, W, H);

    d.entete = reste.removeFromTop(44);
    // Cuts are made on a copy, so d.entete keeps the full header width.
    auto entete = d.entete;
    d.remiseAZero = entete.removeFromRight(LARGEUR_REMISE).withSizeKeepingCentre(LARGEUR_REMISE, HAUTEUR_BOUTON);
    entete.removeFromRight(ECART_ENTETE);
    d.vue = entete.removeFromRight(largeurVue).withSizeKeepingCentre(largeurVue, HAUTEUR_BOUTON);
    entete.removeFromRight(ECART_ENTETE);
    d.voix = entete.removeFromRight(largeurVoix).withSizeKeepingCentre(largeurVoix, HAUTEUR_BOUTON);
    // Placed from the left at a fixed offset, not cut from the strip, so only a sufficient window
    // width keeps it clear of the switches.
    d.mixAuto = { d.entete.getX() + DECALAGE_MIX_AUTO, d.entete.getY() + (d.entete.getHeight() - HAUTEUR_BOUTON) / 2,
                  LARGEUR_MIX_AUTO, HAUTEUR_BOUTON };

    reste.removeFromTop(10);
    d.reference = reste.removeFromTop(46);
    reste.removeFromTop(12);
    d.cartes = reste.removeFromTop(84);

    d.statut = reste.removeFromBottom(22);
    reste.removeFromBottom(10);

    reste.removeFromTop(12);
    // The fraction is truncated: at a window width of 900, W is 868, leaving 468 for this column,
    // 12 for the gap and 388 for the right one.
    d.equilibre = reste.removeFromLeft((int) (W * 0.54));
    reste.removeFromLeft(12);
    d.controles = reste.removeFromTop(modeVoix ? 176 : 138);
    reste.removeFromTop(12);
    d.diagnostic = reste;

    // Starts where the reference strip does (16 + 44 + 10 = 70) and ends at the bottom margin: 70
    // + 16 = 86.
    d.panneau = { MARGE, 70, juce::jmax(0, largeur - 2 * MARGE), juce::jmax(0, hauteur - 86) };
    d.liste = { d.diagnostic.getX() + 16, d.diagnostic.getY() + 44, juce::jmax(0, d.diagnostic.getWidth() - 32),
                juce::jmax(0, d.diagnostic.getHeight() - 58) };
    return d;
}

int largeurMinimale(int largeurVoix, int largeurVue)
{
    const int finMixAuto = MARGE + DECALAGE_MIX_AUTO + LARGEUR_MIX_AUTO;
    const int controlesADroite = largeurVoix + ECART_ENTETE + largeurVue + ECART_ENTETE + LARGEUR_REMISE;
    // The fixed parts add up to 494, so switches of 220 px each need 934, while two of 200 px fall
    // back to 900.
    return juce::jmax(900, finMixAuto + ECART_ENTETE + controlesADroite + MARGE);
}
} // namespace quendril

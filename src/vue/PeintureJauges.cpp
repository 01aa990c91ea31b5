/*
 * Turns measures into rows of gauges on a 0 to 200 scale whose middle, 100, is the centre of the
 * bar. Each card gets its inner area from dessinerCadre and then cuts the title, the subtitle and
 * the rows off it in turn, so the order of the cuts is the layout. Targets, positions, notes and
 * labels come from the tirvane functions, while pixel sizes and wording are settled here. As a row
 * is drawn, its tooltip area goes into the list given by the context, in the ZoneInfo form that
 * VirlondeEditor::getTooltip searches.
 */
#include "analyse/Jauges.h"
#include "vue/VirlondeEditor.h"

#include <cmath>
#include <cstring>

// The gauge rows and the two cards that hold them: the frequency balance of
// the six zones and the finer mix controls.

namespace
{
constexpr int HAUTEUR_BARRE = 14;
constexpr int LARGEUR_VALEUR = 88;
constexpr int ECART_VALEUR = 12;
// The label, gap and value widths of a zone row add up to 120 + 12 + 88 = 220. dessinerEquilibre
// uses that sum as a literal to size the legend, so changing one of the three means changing it
// too.
constexpr int LIBELLE_ZONE = 120;
constexpr int LIBELLE_CONTROLE = 150;

// The leading byte is the alpha. The track is opaque, and the green band at 0x33 of 0xff tints it
// by a fifth.
const juce::Colour FOND_BARRE { 0xff0a0a0au };
const juce::Colour BANDE_JUSTE { 0x3322c55eu };
const juce::Colour REPERE_MILIEU { 0x80e8e4dcu };
const juce::Colour OMBRE_CURSEUR { 0x73000000u };

// Card frame shared by both cards; gives back the inner area.
juce::Rectangle<int> dessinerCadre(juce::Graphics& g, juce::Rectangle<int> carte)
{
    quendril::dessinerCarte(g, carte, 12.0f);
    // Margins are 18 at the sides and 14 above and below: a 400 by 300 card leaves 364 by 272.
    // dessinerEquilibre repeats the 36 of total side margin for its legend. A card smaller than
    // its margins gives an empty area, not a negative size.
    return { carte.getX() + 18, carte.getY() + 14, juce::jmax(0, carte.getWidth() - 36),
             juce::jmax(0, carte.getHeight() - 28) };
}

void dessinerTitre(juce::Graphics& g, juce::Rectangle<int> ligne, const juce::String& titre)
{
    g.setColour(C::texte);
    g.setFont(police(15.5f, true));
    g.drawText(titre, ligne, juce::Justification::centredLeft, true);
}

// Appends without clearing, so whoever owns the list must empty it before a new painting. A null
// list means the cards are drawn without tooltips.
void ajouterBulle(const VirlondeEditor::ContexteJauges& contexte, juce::Rectangle<int> zone, const juce::String& bulle)
{
    if (contexte.infos != nullptr)
        contexte.infos->push_back({ zone, bulle });
}

// The pointer leads into the context itself and must not outlive it. Null tells cibleZone that
// there is no reference to aim at.
const tirvane::Mesures* referenceDe(const VirlondeEditor::ContexteJauges& contexte)
{
    return contexte.referencePrete ? &contexte.reference : nullptr;
}

// With a reference ready the text ends on the reference's own level and cible is not used.
// Otherwise it ends on the target range, so the tooltip shows the same target the gauge was
// computed from.
juce::String bulleZone(int i, const tirvane::Mesures& m, const VirlondeEditor::ContexteJauges& contexte,
                       tirvane::Zone cible)
{
    const auto& bande = tirvane::BANDES[i];
    juce::String bulle = quendril::utf8(bande.nom) + " (" + juce::String(static_cast<int>(bande.min))
                         + quendril::utf8("–") + juce::String(static_cast<int>(bande.max)) + " Hz)";
    if (m.bandesValides)
        bulle << " : " << texteNombre(m.bandes[i], 1) << " dB du total";
    if (contexte.referencePrete)
        return bulle + quendril::utf8(" · référence : ") + texteNombre(contexte.reference.bandes[i], 1) + " dB";
    bulle << quendril::utf8(" · fourchette ") << texteNombre(cible.min, 1) << quendril::utf8(" à ")
          << texteNombre(cible.max, 1) << " dB";
    // The low zones of the vocal profile make room for the voice.
    if (contexte.modeVoix && i < 2)
        bulle << " (avec voix)";
    return bulle;
}

void dessinerLegende(juce::Graphics& g, juce::Rectangle<int> ligne)
{
    g.setColour(C::texte3);
    g.setFont(police(10.5f, false));
    g.drawText("pas assez", ligne, juce::Justification::centredLeft, true);
    g.drawText(quendril::utf8("100 % — juste"), ligne, juce::Justification::centred, true);
    g.drawText("trop", ligne, juce::Justification::centredRight, true);
}

void dessinerResume(juce::Graphics& g, juce::Rectangle<int> ligne, int score,
                    const VirlondeEditor::ContexteJauges& contexte)
{
    const juce::String libelle = contexte.referencePrete ? quendril::utf8("Correspondance avec ta référence : ")
                                                         : quendril::utf8("Équilibre général : ");
    const juce::Font fonteLibelle = police(12.5f, true);
    g.setColour(C::texte2);
    g.setFont(fonteLibelle);
    g.drawText(libelle, ligne, juce::Justification::centredLeft, true);

    // The score is drawn separately in another font and colour, so its start is measured with the
    // very font of the label, plus 4 pixels of space.
    const int decalage = static_cast<int>(fonteLibelle.getStringWidthFloat(libelle)) + 4;
    g.setColour(quendril::couleurNote(tirvane::noteScore(score), C::bad));
    g.setFont(mono(13.0f, true));
    g.drawText(juce::String(score) + " %", ligne.withTrimmedLeft(decalage), juce::Justification::centredLeft, true);

    if (contexte.modeVoix && !contexte.referencePrete)
    {
        g.setColour(C::texte3);
        g.setFont(police(10.5f, false));
        g.drawText(quendril::utf8("avec voix : sub et basses ajustés à la place de la voix"), ligne,
                   juce::Justification::centredRight, true);
    }
}
} // namespace

// Splits the row from left to right into label, bar, gap and value column, then draws back to
// front: track, good band, middle mark, coloured fill, cursor.
void VirlondeEditor::dessinerJauge(juce::Graphics& g, juce::Rectangle<int> zone, const juce::String& libelle,
                                   int position, bool valide, int largeurLibelle)
{
    const int x = zone.getX(), y = zone.getY(), w = zone.getWidth(), h = zone.getHeight();
    // Each width is limited to what the earlier ones leave, so the bar never gets a negative
    // width. A 500 pixel row with a 120 label leaves 500 - 120 - 88 - 12 = 280 for the bar; a 200
    // pixel row gives the value 80 and leaves nothing for the gap or the bar.
    const int lw = juce::jmin(largeurLibelle, w);
    const int rw = juce::jmin(LARGEUR_VALEUR, w - lw);
    const int ecart = juce::jmin(ECART_VALEUR, w - lw - rw);
    const float bw = static_cast<float>(w - lw - rw - ecart);
    const float debut = static_cast<float>(x + lw);
    const int by = y + (h - HAUTEUR_BARRE) / 2;
    const float fy = static_cast<float>(by), fh = static_cast<float>(HAUTEUR_BARRE);

    g.setColour(C::texte2);
    g.setFont(police(13.0f, false));
    g.drawText(libelle, x, y, lw, h, juce::Justification::centredLeft, true);

    g.setColour(FOND_BARRE);
    g.fillRoundedRectangle(debut, fy, bw, fh, 3.0f);
    // Positions 80 to 120: the good band.
    g.setColour(BANDE_JUSTE);
    g.fillRoundedRectangle(debut + 0.4f * bw, fy, juce::jmax(0.0f, 0.2f * bw), fh, 2.0f);
    g.setColour(REPERE_MILIEU);
    g.fillRect(juce::Rectangle<float>(debut + 0.5f * bw - 0.5f, fy - 3.0f, 1.0f, 20.0f));

    const juce::Rectangle<int> colonne(x + w - rw, y, rw, h);
    // Without a valid measure the row keeps its empty track and marks and shows a dash; position
    // is not read at all.
    if (!valide)
    {
        g.setColour(C::texte3);
        g.setFont(mono(13.0f, true));
        g.drawText(quendril::utf8("—"), colonne, juce::Justification::centredRight, true);
        return;
    }

    const juce::Colour couleur = quendril::couleurNote(tirvane::noteJauge(position), C::bad);
    // 200 positions span the bar. With a 280 pixel bar, position 130 puts the cursor at 182 and
    // the centre is at 140, so the fill starts at 140 and is 42 wide. Below 100 the cursor lies
    // left of the centre, which is why the fill takes the smaller of the two as its start.
    const float px = debut + static_cast<float>(position) * bw / 200.0f;
    const float cx = debut + bw / 2.0f;
    g.setColour(couleur);
    g.fillRoundedRectangle(juce::jmin(cx, px), fy, std::abs(px - cx), fh, 2.0f);
    // One pixel wider than the cursor on each side and drawn first, so that it shows as a dark rim
    // around it.
    g.setColour(OMBRE_CURSEUR);
    g.fillRoundedRectangle(px - 2.5f, fy - 4.0f, 5.0f, 22.0f, 2.0f);
    g.setColour(C::texte);
    g.fillRoundedRectangle(px - 1.5f, fy - 3.0f, 3.0f, 20.0f, 1.5f);

    const juce::String pourcentage = juce::String(position) + " %";
    g.setColour(couleur);
    g.setFont(mono(13.5f, true));
    const char* etiquette = tirvane::etiquetteJauge(position);
    // An empty label leaves the percentage alone, centred on the height of the row.
    if (*etiquette == '\0')
    {
        g.drawText(pourcentage, colonne, juce::Justification::centredRight, true);
        return;
    }
    auto reste = colonne;
    // The percentage takes slightly more than half and the label what is left: 22 and 16 pixels in
    // a row of 38. The limit to h matters in very low rows, where h / 2 + 3 would exceed the
    // height.
    g.drawText(pourcentage, reste.removeFromTop(juce::jmin(h, h / 2 + 3)), juce::Justification::bottomRight, true);
    g.setColour(C::texte2);
    g.setFont(police(10.5f, false));
    g.drawText(etiquette, reste, juce::Justification::topRight, true);
}

void VirlondeEditor::dessinerEquilibre(juce::Graphics& g, juce::Rectangle<int> zone, const tirvane::Mesures& m,
                                       const ContexteJauges& contexte)
{
    auto interieur = dessinerCadre(g, zone);
    const int xi = interieur.getX();

    dessinerTitre(g, interieur.removeFromTop(22), quendril::utf8("Équilibre des fréquences"));
    g.setColour(C::texte3);
    g.setFont(police(11.5f, false));
    g.drawFittedText(
        contexte.referencePrete
            ? quendril::utf8("100 % = même équilibre que ta référence (±1 dB). Ce n'est pas une quantité : inutile "
                             "de pousser une bande pour remplir la barre.")
            : quendril::utf8("100 % = dans la fourchette des productions commerciales (rap / urbain). Au-dessus de "
                             "la fourchette, la jauge redescend."),
        interieur.removeFromTop(32), juce::Justification::topLeft, 2, 1.0f);
    interieur.removeFromTop(4);
    // Both footer lines are cut off before the row height is computed, so the rows share only what
    // remains. The summary is taken first and therefore ends up below the legend.
    const auto resume = interieur.removeFromBottom(24);
    const auto legende = interieur.removeFromBottom(18);

    // Integer division keeps the rows within the card, and the cap of 44 stops them from spreading
    // in a tall one.
    const int hauteurLigne = juce::jmin(interieur.getHeight() / tirvane::NB_BANDES, 44);
    int positions[tirvane::NB_BANDES];
    for (int i = 0; i < tirvane::NB_BANDES; ++i)
    {
        // The one target feeds both the position and the tooltip. All positions are kept because
        // the overall score needs the full set after the loop.
        const tirvane::Zone cible = tirvane::cibleZone(i, contexte.modeVoix, referenceDe(contexte));
        positions[i] = tirvane::positionJauge(m.bandes[i], cible);
        const auto ligne = interieur.removeFromTop(hauteurLigne);
        dessinerJauge(g, ligne, quendril::utf8(tirvane::BANDES[i].nom), positions[i], m.bandesValides,
                      LIBELLE_ZONE);
        ajouterBulle(contexte, ligne, bulleZone(i, m, contexte, cible));
    }

    // The legend lies exactly over the bars of the rows above.
    dessinerLegende(g, { xi + LIBELLE_ZONE, legende.getY(),
                         juce::jmax(220, zone.getWidth() - 36) - 220, legende.getHeight() });
    // The positions are filled in even when the bands are not valid, so the score is shown only
    // when they rest on a real measure.
    if (m.bandesValides)
        dessinerResume(g, resume, tirvane::scoreEquilibre(positions), contexte);
}

void VirlondeEditor::dessinerControles(juce::Graphics& g, juce::Rectangle<int> zone, const tirvane::Mesures& m,
                                       const ContexteJauges& contexte)
{
    auto interieur = dessinerCadre(g, zone);
    dessinerTitre(g, interieur.removeFromTop(22), quendril::utf8("Contrôles de mixage"));
    g.setColour(C::texte3);
    g.setFont(police(11.5f, false));
    g.drawText(quendril::utf8("Défauts fréquents que les grandes bandes ne montrent pas."),
               interieur.removeFromTop(20), juce::Justification::centredLeft, true);
    interieur.removeFromTop(4);

    // A skipped control is left before any height is cut, so the next one moves up and no gap
    // appears. Rows are a fixed 38 high here; in a card that is too short, the last ones shrink
    // down to nothing.
    for (const auto& controle : tirvane::CONTROLES)
    {
        // Vocal presence means nothing on an instrumental.
        if (std::strcmp(controle.cle, "durete") == 0 && !contexte.modeVoix)
            continue;
        // Computed before validity is known; the flag passed to dessinerJauge and the test around
        // the tooltip's measure keep an invalid value off the screen.
        const double v = tirvane::valeurControle(controle, m);
        const auto ligne = interieur.removeFromTop(38);
        dessinerJauge(g, ligne, quendril::utf8(controle.nom), tirvane::positionControle(controle, v), m.spectreValide,
                      LIBELLE_CONTROLE);
        juce::String bulle = quendril::utf8(controle.explication);
        if (m.spectreValide)
            bulle << " Mesure : " << texteNombre(v, 1) << " dB.";
        ajouterBulle(contexte, ligne, bulle);
    }
}

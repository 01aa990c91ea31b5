/*
 * Paints the proposal card from the state held in etat, working down a single rectangle: each
 * block slices its height off the top, so the order of the statements is the layout. Title,
 * settings line and status are always drawn; a listening phase then shows its progress bar and
 * stops, while other phases go on to the table of settings and the journal. The buttons are not
 * drawn here: placerBoutons positions them, and the margins and heights of both must agree.
 */
#include "panneau/PanneauMixAuto.h"
#include "panneau/Dessin.h"
#include "panneau/Textes.h"

using quendril::utf8;
using Phase = ChefMix::Phase;

namespace
{
constexpr int HAUTEUR_RANGEE = 21;

// Columns are cut from the left of r, a local copy. A row without a track skips the level and gain
// columns, so its reason starts at 140 px instead of 342.
void rangee(panneau::Pinceau& g, juce::Rectangle<int> r, const ChefMix::Ligne& l)
{
    g.ligne(l.nom, r.removeFromLeft(76), l.estMaster ? C::texte2 : quendril::cyan, police(12.5f, true));
    g.ligne(l.plugin, r.removeFromLeft(64), C::texte3, police(10.5f, false));
    if (l.piste >= 0)
    {
        g.ligne(panneau::texteNiveau(l.avant) + utf8(" → ") + panneau::texteNiveau(l.apres) + " dB", r.removeFromLeft(140),
                C::texte2, mono(11.5f, false));
        const auto gain = panneau::texteGain(l.gain);
        // A label of "EQ" means there is no gain to colour, so it stays neutral; otherwise cuts
        // and boosts get different colours.
        const auto couleur = gain == "EQ" ? C::texte3 : (l.gain < 0 ? C::warn : C::ok);
        g.ligne(gain, r.removeFromLeft(50), couleur, mono(12.0f, true), juce::Justification::centredRight);
        r.removeFromLeft(12);
    }
    g.ligne(l.raison, r, C::texte3, police(11.5f, false));
}
} // namespace

void PanneauMixAuto::dessinerProposition(panneau::Pinceau& g)
{
    g.carte(zoneContenu, RAYON_CARTE);
    const int W = juce::jmax(0, zoneContenu.getWidth() - 40);
    // Leaves 14 px above and below plus 44 px for the 36 px action row and a gap. A 400 px card
    // keeps 328 px. The jmax calls stop a tiny panel from producing negative sizes.
    juce::Rectangle<int> zone(zoneContenu.getX() + 20, zoneContenu.getY() + 14, W,
                              juce::jmax(0, juce::jmax(0, zoneContenu.getHeight() - 28) - 44));
    const auto p = etat.phase;

    juce::String titre = "Proposition de mix";
    if (etat.avecReference)
        titre << utf8("  ·  d'après ta référence");
    g.ligne(titre, zone.removeFromTop(30), C::texte, police(15.0f, true));
    zone.removeFromTop(6);
    // Starts 14 + 30 + 6 = 50 px down, the same offset placerBoutons gives zoneChoix. It is taken
    // even when the buttons fill it, so what follows does not move.
    const auto seconde = zone.removeFromTop(30);
    if (boutonsGenre[0].isVisible())
    {
        g.ligne("Style", zoneLibelleStyle, C::texte3, police(12.5f, false));
        g.ligne("Volume final", zoneLibelleVolume.withTrimmedLeft(6), C::texte3, police(12.5f, false));
    }
    else
        g.ligne(panneau::resume(etat, reglages.styleMix.load(), reglages.cibleLufs.load()), seconde, C::texte3,
                police(12.5f, false));

    zone.removeFromTop(8);
    const auto statut = etat.texteEtat.isNotEmpty()
                            ? etat.texteEtat
                            : utf8("Mets le cycle sur ton refrain ou ton drop, enlève tes solos, puis clique sur « Écouter "
                                   "et proposer ».");
    // A failure outranks the phase. Once finished, the colour tells whether the proposal is in
    // place or the earlier mix is playing.
    const auto couleurStatut = etat.echoue ? C::bad
                               : p == Phase::Fini ? (etat.propositionEnPlace ? quendril::cyan : C::warn)
                                                  : C::texte2;
    g.ajuste(statut, zone.removeFromTop(34), couleurStatut, police(12.5f, p == Phase::Fini), 2);

    // Relies on the declaration order of Phase, as does the application test below.
    if (p >= Phase::AttenteLecture && p <= Phase::AttenteEcoutesPlugins)
    {
        const auto piste = zone.removeFromTop(10).toFloat();
        g.arrondi(piste, 5.0f, quendril::traitControle);
        // The fill is at least 10 px, twice the corner radius, and never wider than the track. The
        // gradient spans the full track, so colours stay put while the bar grows.
        g.arrondi(piste.withWidth(juce::jmin(piste.getWidth(), juce::jmax(10.0f, (float) W * etat.progression))), 5.0f,
                  quendril::degradeAccent(piste.getTopLeft(), piste.getBottomRight()));
        zone.removeFromTop(10);
        g.ajuste(utf8("Tirvane Mix met chaque piste en solo, Quendril l'écoute ~3 s (Glorvin et Crestok au repos le temps de "
                      "l'écoute, tes Resquin déjà réglés ; Pitrov, Hushven et Gatrel écoutent leur piste). Ne touche pas à "
                      "ton logiciel pendant ce temps."),
                 zone.removeFromTop(34), C::texte3, police(12.0f, false), 2);
        return;
    }
    if (p >= Phase::EcouteApres && p <= Phase::Verification)
    {
        g.ajuste(utf8("Quendril règle tes plugins en écoutant le résultat (le niveau qui arrive au master, Splinor, la colle "
                      "de Glorvin, puis le volume final de Crestok) : une demi-minute, laisse la lecture tourner."),
                 zone.removeFromTop(34), C::texte3, police(12.0f, false), 2);
        zone.removeFromTop(4);
    }

    zone.removeFromTop(4);
    juce::Rectangle<int> notes;
    // Reserved before counting rows, so the table cannot run over the journal. It takes at most a
    // third of the remaining height.
    if (! etat.journal.isEmpty())
        notes = zone.removeFromBottom(juce::jmin(64, zone.getHeight() / 3));
    const int total = (int) etat.lignes.size();
    const int R = zone.getHeight() / HAUTEUR_RANGEE;
    for (int i = 0; i < total && i < R; ++i)
    {
        const auto r = zone.removeFromTop(HAUTEUR_RANGEE);
        // When rows overflow, the last slot announces the rest. With 10 settings and room for 4,
        // three are drawn and the line counts 10 - 4 + 1 = 7.
        if (R < total && i == R - 1)
        {
            g.ligne(panneau::autresReglages(total - R + 1), r, C::texte3, police(12.0f, false));
            break;
        }
        rangee(g, r, etat.lignes[(size_t) i]);
    }
    if (! etat.journal.isEmpty())
    {
        notes.removeFromTop(4);
        g.ajuste(etat.journal.joinIntoString(utf8("  ·  ")), notes, C::texte3, police(11.5f, false),
                 juce::jmax(1, notes.getHeight() / 15));
    }
}

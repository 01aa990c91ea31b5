#include "panneau/PanneauMixAuto.h"
#include "panneau/Dessin.h"
#include "panneau/Textes.h"

using quendril::utf8;
using Phase = ChefMix::Phase;
using panneau::ajuste;
using panneau::ligne;

namespace
{
constexpr int HAUTEUR_RANGEE = 21;

void rangee(juce::Graphics& g, juce::Rectangle<int> r, const ChefMix::Ligne& l)
{
    ligne(g, l.nom, r.removeFromLeft(76), l.estMaster ? C::texte2 : quendril::cyan, police(12.5f, true));
    ligne(g, l.plugin, r.removeFromLeft(64), C::texte3, police(10.5f, false));
    if (l.piste >= 0)
    {
        ligne(g, panneau::texteNiveau(l.avant) + utf8(" → ") + panneau::texteNiveau(l.apres) + " dB", r.removeFromLeft(140),
              C::texte2, mono(11.5f, false));
        const auto gain = panneau::texteGain(l.gain);
        const auto couleur = gain == "EQ" ? C::texte3 : (l.gain < 0 ? C::warn : C::ok);
        ligne(g, gain, r.removeFromLeft(50), couleur, mono(12.0f, true), juce::Justification::centredRight);
        r.removeFromLeft(12);
    }
    ligne(g, l.raison, r, C::texte3, police(11.5f, false));
}
} // namespace

void PanneauMixAuto::dessinerProposition(juce::Graphics& g)
{
    quendril::dessinerCarte(g, zoneContenu, 12.0f);
    const int W = juce::jmax(0, zoneContenu.getWidth() - 40);
    juce::Rectangle<int> zone(zoneContenu.getX() + 20, zoneContenu.getY() + 14, W,
                              juce::jmax(0, juce::jmax(0, zoneContenu.getHeight() - 28) - 44));
    const auto p = etat.phase;

    juce::String titre = "Proposition de mix";
    if (etat.avecReference)
        titre << utf8("  ·  d'après ta référence");
    ligne(g, titre, zone.removeFromTop(30), C::texte, police(15.0f, true));
    zone.removeFromTop(6);
    const auto seconde = zone.removeFromTop(30);
    if (boutonsGenre[0].isVisible())
    {
        ligne(g, "Style", zoneLibelleStyle, C::texte3, police(12.5f, false));
        ligne(g, "Volume final", zoneLibelleVolume.withTrimmedLeft(6), C::texte3, police(12.5f, false));
    }
    else
        ligne(g, panneau::resume(etat, reglages.styleMix.load(), reglages.cibleLufs.load()), seconde, C::texte3,
              police(12.5f, false));

    zone.removeFromTop(8);
    const auto statut = etat.texteEtat.isNotEmpty()
                            ? etat.texteEtat
                            : utf8("Mets le cycle sur ton refrain ou ton drop, enlève tes solos, puis clique sur « Écouter "
                                   "et proposer ».");
    const auto couleurStatut = etat.echoue ? C::bad
                               : p == Phase::Fini ? (etat.propositionEnPlace ? quendril::cyan : C::warn)
                                                  : C::texte2;
    ajuste(g, statut, zone.removeFromTop(34), couleurStatut, police(12.5f, p == Phase::Fini), 2);

    if (p >= Phase::AttenteLecture && p <= Phase::AttenteEcoutesPlugins)
    {
        const auto piste = zone.removeFromTop(10).toFloat();
        g.setColour(quendril::traitControle);
        g.fillRoundedRectangle(piste, 5.0f);
        g.setGradientFill(quendril::degradeAccent(piste.getTopLeft(), piste.getBottomRight()));
        g.fillRoundedRectangle(piste.withWidth(juce::jmin(piste.getWidth(), juce::jmax(10.0f, (float) W * etat.progression))),
                               5.0f);
        zone.removeFromTop(10);
        ajuste(g,
               utf8("Tirvane Mix met chaque piste en solo, Quendril l'écoute ~3 s (Glorvin et Crestok au repos le temps de "
                    "l'écoute, tes Resquin déjà réglés ; Pitrov, Hushven et Gatrel écoutent leur piste). Ne touche pas à "
                    "ton logiciel pendant ce temps."),
               zone.removeFromTop(34), C::texte3, police(12.0f, false), 2);
        return;
    }
    if (p >= Phase::EcouteApres && p <= Phase::Verification)
    {
        ajuste(g,
               utf8("Quendril règle tes plugins en écoutant le résultat (le niveau qui arrive au master, Splinor, la colle "
                    "de Glorvin, puis le volume final de Crestok) : une demi-minute, laisse la lecture tourner."),
               zone.removeFromTop(34), C::texte3, police(12.0f, false), 2);
        zone.removeFromTop(4);
    }

    zone.removeFromTop(4);
    juce::Rectangle<int> notes;
    if (! etat.journal.isEmpty())
        notes = zone.removeFromBottom(juce::jmin(64, zone.getHeight() / 3));
    const int total = (int) etat.lignes.size();
    const int R = zone.getHeight() / HAUTEUR_RANGEE;
    for (int i = 0; i < total && i < R; ++i)
    {
        const auto r = zone.removeFromTop(HAUTEUR_RANGEE);
        if (R < total && i == R - 1)
        {
            ligne(g, panneau::autresReglages(total - R + 1), r, C::texte3, police(12.0f, false));
            break;
        }
        rangee(g, r, etat.lignes[(size_t) i]);
    }
    if (! etat.journal.isEmpty())
    {
        notes.removeFromTop(4);
        ajuste(g, etat.journal.joinIntoString(utf8("  ·  ")), notes, C::texte3, police(11.5f, false),
               juce::jmax(1, notes.getHeight() / 15));
    }
}

/*
 * Wires the panel's buttons to their actions and decides which of them show, where, and with which
 * label. initialiserBoutons sets the callbacks, which go through clic for actions or choisir for
 * settings; both end in rafraichir. placerBoutons derives visibility from the phase, the
 * pending-reply flag and the current view. It lays hidden buttons out too wherever neighbours
 * share a row, and stores the label zones that dessinerProposition reads.
 */
#include "panneau/PanneauMixAuto.h"
#include "panneau/Textes.h"

using quendril::utf8;
using Phase = ChefMix::Phase;

namespace
{
// In LUFS and in the order of boutonsCible. Neighbours are at least 1 apart, which the lighting
// test in placerBoutons depends on.
constexpr float CIBLES[3] = { -14.0f, -12.5f, -11.5f };
// Slot widths; each pill is 6 px narrower, which makes the gap.
constexpr int SLOTS_GENRE[6] = { 68, 58, 78, 98, 58, 64 };

// These ranges follow the declaration order of Phase: a phase inserted between the bounds joins
// the group without any change here.
bool ecoute(Phase p) { return p >= Phase::AttenteLecture && p <= Phase::AttenteEcoutesPlugins; }
bool application(Phase p) { return p >= Phase::EcouteApres && p <= Phase::Verification; }
bool repos(Phase p) { return p == Phase::Repos || p == Phase::PropositionPrete; }

// A button of `largeur` × `hauteur` centred in the next `slot` taken from the
// left (or the right) of `rangee`; the slot shrinks to what remains.
void poser(Pilule& b, juce::Rectangle<int>& rangee, int slot, int largeur, int hauteur, bool depuisDroite = false)
{
    const auto place = depuisDroite ? rangee.removeFromRight(slot) : rangee.removeFromLeft(slot);
    b.setBounds(place.withSizeKeepingCentre(largeur, hauteur));
}

// Does nothing when the state already matches, so placerBoutons can call it at every layout
// without causing repaints.
void montrer(Pilule& b, bool visible, const juce::String& libelle, bool accent)
{
    if (b.isVisible() != visible || b.libelle != libelle || b.accent != accent)
    {
        b.libelle = libelle;
        b.accent = accent;
        b.setVisible(visible);
        b.repaint();
    }
}

void montrer(Pilule& b, bool visible, bool accent) { montrer(b, visible, b.libelle, accent); }
} // namespace

// The action may be an empty std::function, in which case the click just refreshes.
void PanneauMixAuto::clic(const std::function<void()>& action)
{
    if (action)
        action();
    rafraichir();
}

// Changes a setting, then recomputes a ready proposal from the measurements already taken, so no
// new listening is needed. Ignored while the panel is busy. choix must be callable, since it is
// invoked without a test.
void PanneauMixAuto::choisir(const std::function<void()>& choix)
{
    if (occupe())
        return;
    choix();
    const auto& e = chefMix.etatAffiche;
    if (e.phase == Phase::PropositionPrete && ! chefMix.mesuresPistes.empty() && actions.calculer)
        actions.calculer();
    rafraichir();
}

void PanneauMixAuto::initialiserBoutons()
{
    boutonEcouter.accent = true;
    boutonEcouter.setTooltip(utf8("Mets le cycle sur ton refrain ou ton drop, enlève tes solos, puis clique : chaque piste "
                                  "est écoutée seule ~3 s, puis Quendril propose."));
    // Switches to the proposal view before starting, so the progress is what the user sees.
    boutonEcouter.surClic = [this] { clic([this] { vueProposition = true; if (actions.lancer) actions.lancer(); }); };
    boutonArreter.surClic = [this] { clic(actions.arreter); };
    boutonApres.surClic = [this] { clic(actions.ecouterApres); };
    // Checks the state at click time: going back makes sense only once finished, with the proposal
    // in place and no reply pending. A second click therefore sends nothing once the state shows
    // the earlier mix.
    boutonAvant.surClic = [this] {
        clic([this] {
            const auto& e = chefMix.etatAffiche;
            if (! e.attenteReponse && e.phase == Phase::Fini && e.propositionEnPlace && actions.placer)
                actions.placer(false);
        });
    };
    boutonGarder.surClic = [this] { clic(actions.garder); };
    boutonAnnuler.surClic = [this] { clic(actions.annuler); };
    boutonVoir.surClic = [this] {
        vueProposition = ! vueProposition;
        signatureReglages.clear();
        rafraichir();
    };

    const char* const bullesIntensite[3] = {
        "Léger : Quendril ne corrige que ce qui sort franchement du cadre.",
        "Normal : chaque piste vers sa place habituelle dans un mix (kick, basse, caisse claire, voix…).",
        "Fort : un équilibre plus serré, plus de faders bougent.",
    };
    for (int i = 0; i < 3; ++i)
    {
        boutonsIntensite[(size_t) i].setTooltip(utf8(bullesIntensite[i]));
        boutonsIntensite[(size_t) i].surClic = [this, i] {
            // The button index is cast straight to Intensite, so the buttons must follow the order
            // of its values.
            choisir([this, i] { chefMix.etatAffiche.intensite = (tirvane::mixauto::Intensite) juce::jlimit(0, 2, i); });
        };
    }
    boutonsGenre[0].setTooltip(utf8("Auto : l'équilibre appris sur des mix pros (caisse claire −10 dB du kick, charleys "
                                    "−16, basse −3, voix −7, musique −9). Rien à charger."));
    for (int i = 0; i < 6; ++i)
        boutonsGenre[(size_t) i].surClic = [this, i] {
            choisir([this, i] { reglages.styleMix.store(juce::jlimit(0, 5, i)); });
        };
    const char* const bullesCible[3] = {
        "−14 LUFS : le volume des plateformes de streaming, le plus de dynamique.",
        "−12,5 LUFS : fort, avec de la dynamique.",
        "−11,5 LUFS : le plus fort qui reste au vert dans Quendril (au-delà, sa carte Loudness passe à l'orange).",
    };
    for (int i = 0; i < 3; ++i)
    {
        boutonsCible[(size_t) i].setTooltip(utf8(bullesCible[i]));
        boutonsCible[(size_t) i].surClic = [this, i] {
            // The three targets lie inside the limits, so the clamp leaves them unchanged.
            choisir([this, i] { reglages.cibleLufs.store(juce::jlimit(-20.0f, -6.0f, CIBLES[i])); });
        };
    }
}

// Slots are cut in sequence from shared rectangles, so moving a poser call shifts the buttons
// after it.
void PanneauMixAuto::placerBoutons()
{
    const auto p = etat.phase;
    const bool occupePanneau = etat.attenteReponse;
    const auto interieur = zoneContenu.reduced(20, 14);

    // Start and view switch, on the right of the companion card.
    auto bandeTable = zoneTable.reduced(16, 0);
    montrer(boutonEcouter, panneau::compagnonAvecPistes(instances) && repos(p) && ! occupePanneau,
            etat.lignes.empty() ? utf8("Écouter et proposer") : utf8("Réécouter"), true);
    // Takes its slot even when hidden, so boutonVoir stays in place when this button comes and
    // goes.
    poser(boutonEcouter, bandeTable, 190, 190, 34, true);
    // Hidden while listening or applying, and at rest when there is neither a row nor a status to
    // show.
    const bool voir = ! ecoute(p) && ! application(p)
                      && ! (p == Phase::Repos && etat.lignes.empty() && etat.texteEtat.isEmpty());
    montrer(boutonVoir, voir, vueProposition ? "Voir les plugins" : "Voir la proposition", false);
    poser(boutonVoir, bandeTable, 170, 160, 34, true);

    // The choices.
    const bool choix = vueProposition && repos(p) && ! occupePanneau;
    auto rangeeIntensite = interieur.withHeight(juce::jmin(30, interieur.getHeight()));
    // Runs backwards because slots come off the right edge; on screen the order is still 0, 1, 2.
    for (int i = 2; i >= 0; --i)
    {
        auto& b = boutonsIntensite[(size_t) i];
        montrer(b, choix, (int) etat.intensite == i);
        poser(b, rangeeIntensite, 96, 88, 28, true);
    }
    // Starts 50 px down the card and keeps 14 px at the bottom, hence 64: a card 80 px high leaves
    // 16 px for this row.
    zoneChoix = { interieur.getX(), zoneContenu.getY() + 50, interieur.getWidth(),
                  juce::jlimit(0, 30, zoneContenu.getHeight() - 64) };
    auto rangee = zoneChoix;
    // The label takes 46 px, the six style slots 424, the gap 10 and the next label 88, so the
    // volume pills start 568 px in.
    zoneLibelleStyle = rangee.removeFromLeft(46);
    const int style = reglages.styleMix.load();
    for (int i = 0; i < 6; ++i)
    {
        auto& b = boutonsGenre[(size_t) i];
        montrer(b, choix, style == i);
        poser(b, rangee, SLOTS_GENRE[i], SLOTS_GENRE[i] - 6, 28);
    }
    rangee.removeFromLeft(10);
    zoneLibelleVolume = rangee.removeFromLeft(88);
    const float cible = reglages.cibleLufs.load();
    for (int i = 0; i < 3; ++i)
    {
        auto& b = boutonsCible[(size_t) i];
        // At most one pill lights up. A target of -12 is exactly 0.5 from two of them and lights
        // neither.
        montrer(b, choix, std::abs(cible - CIBLES[i]) < 0.5f);
        // "−12,5 LUFS" in the lit font is wider than the other choices' pills.
        const int largeur = juce::jmax(78, b.largeurPourLibelle(28));
        poser(b, rangee, largeur + 6, largeur, 28);
    }

    // The action row at the bottom of the proposal card.
    auto action = interieur.withTop(juce::jmax(interieur.getY(), interieur.getBottom() - 36));
    const bool dansProposition = vueProposition;
    // All start hidden, with their present labels, so a button outside the current phase is not
    // relabelled for nothing.
    bool arreter = false, apres = false, avant = false, garder = false, annuler = false;
    juce::String libelleArreter = boutonArreter.libelle, libelleApres = boutonApres.libelle,
                 libelleAnnuler = boutonAnnuler.libelle;
    if (dansProposition && (ecoute(p) || application(p)))
    {
        arreter = true;
        libelleArreter = ecoute(p) ? utf8("Arrêter l'écoute") : utf8("Arrêter");
        poser(boutonArreter, action, 170, 160, 34);
    }
    else if (dansProposition && p == Phase::Fini)
    {
        // While a reply is pending the four disappear together, which prevents a second order, but
        // they keep their places.
        avant = apres = garder = annuler = ! occupePanneau;
        libelleApres = utf8("Après");
        libelleAnnuler = "Annuler";
        poser(boutonAvant, action, 100, 90, 34);
        poser(boutonApres, action, 100, 90, 34);
        action.removeFromLeft(20);
        poser(boutonGarder, action, 110, 100, 34);
        poser(boutonAnnuler, action, 110, 100, 34);
    }
    else if (dansProposition && p == Phase::PropositionPrete && ! etat.lignes.empty())
    {
        apres = annuler = ! occupePanneau;
        // The same two buttons as in the finished phase, relabelled; their callbacks do not
        // change.
        libelleApres = utf8("Écouter l'après");
        libelleAnnuler = "Oublier";
        poser(boutonApres, action, 170, 160, 34);
        poser(boutonAnnuler, action, 110, 100, 34);
    }
    montrer(boutonArreter, arreter, libelleArreter, false);
    // Once finished, exactly one of this pair is lit: the version now in place.
    montrer(boutonAvant, avant, p == Phase::Fini && ! etat.propositionEnPlace);
    montrer(boutonApres, apres, libelleApres, p != Phase::Fini || etat.propositionEnPlace);
    montrer(boutonGarder, garder, false);
    montrer(boutonAnnuler, annuler, libelleAnnuler, false);
}

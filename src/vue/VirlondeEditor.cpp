/*
 * Keeps the window in step with the processor. User actions write to the processor or ask it for
 * work, and rafraichir then copies its state back, corrects the switches, refills the diagnosis
 * list and repaints; the timer runs the same path for changes that come from elsewhere. The
 * processor's modeVoix and vueDirect flags are the reference, and the switches only mirror them.
 * resized takes the whole layout from quendril::disposer and keeps the rectangles that the mouse
 * handlers test.
 */
#include "vue/VirlondeEditor.h"

#include "analyse/Verdicts.h"
#include "vue/Disposition.h"

namespace
{
// The same ten extensions twice: bare for the test on dropped files, as wildcards for the file
// chooser. A format added to one must be added to the other.
const char* const EXTENSIONS = "wav;wave;aif;aiff;mp3;m4a;aac;flac;caf;ogg";
const char* const MOTIFS = "*.wav;*.wave;*.aif;*.aiff;*.mp3;*.m4a;*.aac;*.flac;*.caf;*.ogg";
constexpr int EPAISSEUR_BARRE = 8;

int largeurSelecteur(const Selecteur& s)
{
    return quendril::largeurSelecteur(s.libelleGauche, s.libelleDroite);
}

bool extensionAcceptee(const juce::String& chemin)
{
    // Looks only at the name, without regard to case, and does not check that the file exists.
    return juce::File::createFileWithoutCheckingPath(chemin).hasFileExtension(EXTENSIONS);
}
} // namespace

VirlondeEditor::VirlondeEditor(VirlondeProcessor& p)
    : juce::AudioProcessorEditor(p),
      processeur(p),
      selecteurVoix("Avec voix", "Instrumental"),
      selecteurVue("Morceau entier", "En direct"),
      boutonRemiseAZero(quendril::utf8("↺  Remise à zéro")),
      boutonMixAuto("Mix auto"),
      panneauMixAuto(*p.serveur, *p.chefMix, { p.styleMix, p.cibleLufs }),
      fenetreBulles(this, 450)
{
    addAndMakeVisible(selecteurVoix);
    addAndMakeVisible(selecteurVue);
    addAndMakeVisible(boutonRemiseAZero);
    // The two switches count in opposite directions: index 0 means voice on, but index 1 means
    // live view on. choixVoix, choixMode and rafraichir rely on the same order.
    selecteurVoix.choix = processeur.modeVoix.load() ? 0 : 1;
    selecteurVue.choix = processeur.vueDirect.load() ? 1 : 0;
    // Must be set before setSize below, because resized lays the page out from this copy and not
    // from the processor's flag.
    dernierModeVoix = processeur.modeVoix.load();

    selecteurVoix.surChoix = [this](int indice) { choixVoix(indice); };
    selecteurVue.surChoix = [this](int indice) { choixMode(indice); };
    boutonRemiseAZero.surClic = [this] { clicRemiseAZero(); };
    boutonMixAuto.surClic = [this] { clicMixAuto(); };
    boutonRemiseAZero.setTooltip(quendril::utf8("Remet l'analyse à zéro. Elle repart aussi toute seule quand tu relances "
                                              "la lecture depuis le début."));
    boutonMixAuto.setTooltip(quendril::utf8(
        "Mix auto : tous les plugins Tirvane de ton projet, piste par piste, et Tirvane Mix (les faders de ton logiciel)."));
    addAndMakeVisible(boutonMixAuto);
    // Added hidden, unlike the other children; clicMixAuto shows it.
    addChildComponent(panneauMixAuto);
    panneauMixAuto.actions = ActionsMix::de(*processeur.chefMix);

    // The false leaves ownership with this class. listeVerdicts is a member, so a viewport that
    // deleted it would destroy it twice.
    vueDiagnostic.setViewedComponent(&listeVerdicts, false);
    vueDiagnostic.setScrollBarsShown(true, false);
    vueDiagnostic.setScrollBarThickness(EPAISSEUR_BARRE);
    vueDiagnostic.getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId, quendril::traitControle);
    addAndMakeVisible(vueDiagnostic);
    // Promises JUCE that paint covers every pixel, so nothing behind the window is drawn first.
    setOpaque(true);

    // The header's controls need this much room side by side; below it the
    // page switch would cover the voice switch and take its clicks.
    setResizable(true, true);
    setResizeLimits(quendril::largeurMinimale(largeurSelecteur(selecteurVoix), largeurSelecteur(selecteurVue)),
                    quendril::HAUTEUR_MIN, quendril::LARGEUR_MAX, quendril::HAUTEUR_MAX);
    // Runs resized, so the diagnosis view already has its width when rafraichir sizes the list
    // from it.
    setSize(960, 660);

    rafraichir();
    // About twelve refreshes a second, started only once the first one has filled the fields.
    startTimer(83);
}

VirlondeEditor::~VirlondeEditor()
{
    // Members are destroyed before the Timer base class, so a tick must no longer be able to reach
    // rafraichir from here on.
    stopTimer();
}

// ---- Refresh

void VirlondeEditor::rafraichir()
{
    publication = processeur.copierPublication();
    {
        // One copy supplies all five fields, so state, path, progress and measures belong to the
        // same moment.
        const auto copie = processeur.copierReference();
        etatReference = copie.etat;
        cheminReference = copie.chemin.isEmpty() ? juce::File() : juce::File::createFileWithoutCheckingPath(copie.chemin);
        progressionReference = copie.progression;
        mesuresReference = copie.mesures;
        messageReference = copie.message;
    }

    const bool modeVoix = processeur.modeVoix.load();
    const bool vueDirect = processeur.vueDirect.load();
    // Assigned and repainted only on a difference, which happens when the flag was changed by
    // something other than this switch.
    if (selecteurVoix.choix != (modeVoix ? 0 : 1))
    {
        selecteurVoix.choix = modeVoix ? 0 : 1;
        selecteurVoix.repaint();
    }
    if (selecteurVue.choix != (vueDirect ? 1 : 0))
    {
        selecteurVue.choix = vueDirect ? 1 : 0;
        selecteurVue.repaint();
    }
    if (modeVoix != dernierModeVoix)
    {
        // The layout depends on the voice mode. The copy is updated first because resized reads
        // it; otherwise the old layout would be applied again at each tick.
        dernierModeVoix = modeVoix;
        resized();
    }

    // The diagnosis rests on the whole-track record even in live view, and needs at least three
    // seconds of it. The reference is passed only once it is ready; in any other state its
    // measures are not used.
    const auto& morceau = publication.morceauPublie;
    if (morceau.valide && morceau.secondes >= 3.0)
        listeVerdicts.definir(tirvane::verdicts(morceau, etatReference == prete ? &mesuresReference : nullptr, modeVoix),
                              {});
    else
        listeVerdicts.definir({}, quendril::utf8("Lance la lecture dans ton logiciel : le diagnostic s'écrit après "
                                                 "quelques secondes d'écoute."));

    // Same width as in resized: a 300 pixel view less 8 for the bar and 2 of margin gives 290. The
    // test keeps the list at least one pixel wide.
    const int w = vueDiagnostic.getWidth() - EPAISSEUR_BARRE;
    if (w >= 3)
        dimensionnerListe(w - 2);
    // The automatic-mix page repaints itself, and only what changed on it.
    if (panneauMixAuto.isVisible())
    {
        // Taking the panel out of the window's bounds leaves the strips around it, and only those
        // are repainted.
        juce::RectangleList<int> autour(getLocalBounds());
        autour.subtract(panneauMixAuto.getBounds());
        for (const auto& zone : autour)
            repaint(zone);
    }
    else
        repaint();
}

// Recomputes the text layout only when the width differs from the one it was computed for. The
// height is rounded up so that the last line is not cut, and never falls below 40, which is also
// the height used when the list has no elements.
void VirlondeEditor::dimensionnerListe(int largeur)
{
    int hauteur = 40;
    if (! listeVerdicts.elements.empty())
    {
        if (largeur != listeVerdicts.largeurCalculee)
            listeVerdicts.calculer(largeur);
        hauteur = juce::jmax(40, (int) std::ceil(listeVerdicts.hauteurTotale));
    }
    listeVerdicts.setSize(largeur, hauteur);
}

// ---- Layout

void VirlondeEditor::resized()
{
    const auto d = quendril::disposer(getWidth(), getHeight(), dernierModeVoix, largeurSelecteur(selecteurVoix),
                                      largeurSelecteur(selecteurVue));
    zoneEntete = d.entete;
    zoneReference = d.reference;
    zoneCartes = d.cartes;
    zoneEquilibre = d.equilibre;
    zoneControles = d.controles;
    zoneDiagnostic = d.diagnostic;
    zoneStatut = d.statut;
    boutonRemiseAZero.setBounds(d.remiseAZero);
    selecteurVue.setBounds(d.vue);
    selecteurVoix.setBounds(d.voix);
    boutonMixAuto.setBounds(d.mixAuto);
    panneauMixAuto.setBounds(d.panneau);
    vueDiagnostic.setBounds(d.liste);
    dimensionnerListe(juce::jmax(0, vueDiagnostic.getWidth() - EPAISSEUR_BARRE - 2));
}

// ---- Mouse

void VirlondeEditor::mouseMove(const juce::MouseEvent& e)
{
    setMouseCursor(zoneReference.contains(e.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                           : juce::MouseCursor::NormalCursor);
}

void VirlondeEditor::mouseUp(const juce::MouseEvent& e)
{
    const auto point = e.getPosition();
    // Tested before the reference area, so where the two overlap a click removes the reference
    // instead of opening the chooser. While a reference is loading, the second branch ignores
    // clicks.
    if (! zoneRetirer.isEmpty() && zoneRetirer.contains(point))
    {
        processeur.oublierReference();
        rafraichir();
    }
    else if (zoneReference.contains(point) && etatReference != chargement)
    {
        choisirReference();
    }
}

// ---- Drag and drop

bool VirlondeEditor::isInterestedInFileDrag(const juce::StringArray& fichiers)
{
    // One accepted file is enough to take the drag; filesDropped then picks it out.
    for (const auto& chemin : fichiers)
        if (extensionAcceptee(chemin))
            return true;
    return false;
}

void VirlondeEditor::fileDragEnter(const juce::StringArray&, int, int)
{
    survolFichier = true;
    repaint();
}

void VirlondeEditor::fileDragExit(const juce::StringArray&)
{
    survolFichier = false;
    repaint();
}

void VirlondeEditor::filesDropped(const juce::StringArray& fichiers, int, int)
{
    // A drop ends the hover as well, so the flag is cleared here just as in fileDragExit.
    survolFichier = false;
    for (const auto& chemin : fichiers)
        if (extensionAcceptee(chemin))
        {
            // Only the first accepted file counts: dropping notes.txt, a.wav and b.mp3 loads
            // a.wav.
            processeur.chargerReference(juce::File::createFileWithoutCheckingPath(chemin));
            break;
        }
    rafraichir();
}

// ---- Chooser

void VirlondeEditor::choisirReference()
{
    // Held as a member because launchAsync returns at once and the chooser must stay alive until
    // the user answers.
    selecteurFichier = std::make_unique<juce::FileChooser>(
        quendril::utf8("Choisis un morceau de référence"),
        juce::File::getSpecialLocation(juce::File::userMusicDirectory), MOTIFS, true);
    // The window may be closed while the chooser is open; the safe pointer then turns null and the
    // answer is dropped.
    juce::Component::SafePointer<VirlondeEditor> moi(this);
    selecteurFichier->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                  [moi](const juce::FileChooser& selecteur)
                                  {
                                      if (moi != nullptr)
                                          moi->surFichierChoisi(selecteur);
                                  });
}

void VirlondeEditor::surFichierChoisi(const juce::FileChooser& selecteur)
{
    const auto resultats = selecteur.getResults();
    // Cancelling gives no result, and the current reference stays.
    if (resultats.isEmpty())
        return;
    const auto& fichier = resultats.getReference(0);
    if (! fichier.existsAsFile())
        return;
    processeur.chargerReference(fichier);
    rafraichir();
}

// ---- Switches and buttons

void VirlondeEditor::choixVoix(int indice)
{
    processeur.modeVoix.store(indice == 0);
    // The refresh notices the changed mode and redoes the layout, so nothing else is needed here.
    rafraichir();
}

void VirlondeEditor::choixMode(int indice)
{
    processeur.vueDirect.store(indice == 1);
    rafraichir();
}

void VirlondeEditor::clicRemiseAZero()
{
    // Only a request; the window shows its effect at a later timer tick.
    processeur.demanderRemiseAZero();
}

// The one place where the panel's buttons meet the conductor's operations.
void VirlondeEditor::clicMixAuto()
{
    const bool montrer = ! panneauMixAuto.isVisible();
    panneauMixAuto.setVisible(montrer);
    panneauMixAuto.toFront(false);
    boutonMixAuto.accent = montrer;
    boutonMixAuto.libelle = montrer ? quendril::utf8("← Analyse") : juce::String("Mix auto");
    boutonMixAuto.repaint();
    // Refreshed at once, so the panel does not open on old content.
    panneauMixAuto.rafraichir();
}

// ---- Tooltips

juce::String VirlondeEditor::getTooltip()
{
    // The mouse position is in screen coordinates, while the areas are stored in the editor's own.
    // The first area that contains the point wins, and an empty string means no tooltip.
    const auto point = getLocalPoint(nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition())
                           .roundToInt();
    for (const auto& info : zonesInfo)
        if (info.zone.contains(point))
            return info.bulle;
    return {};
}

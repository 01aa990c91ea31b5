#pragma once

// The plug-in's window: the analysis page and, hidden behind the page switch,
// the automatic-mix panel. Message thread only; it works on copies of the
// processor's published blocks taken under short locks every 83 ms.

#include "panneau/PanneauMixAuto.h"
#include "processeur/VirlondeProcessor.h"
#include "vue/Apparence.h"
#include "vue/ListeVerdicts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class VirlondeEditor : public juce::AudioProcessorEditor,
                       public juce::FileDragAndDropTarget,
                       public juce::TooltipClient,
                       public juce::Timer
{
public:
    explicit VirlondeEditor(VirlondeProcessor&);
    ~VirlondeEditor() override;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    bool isInterestedInFileDrag(const juce::StringArray& fichiers) override;
    void fileDragEnter(const juce::StringArray&, int, int) override;
    void fileDragExit(const juce::StringArray&) override;
    void filesDropped(const juce::StringArray& fichiers, int, int) override;
    juce::String getTooltip() override;
    void timerCallback() override { rafraichir(); }

    void rafraichir();
    void choisirReference();
    // The status line under the diagnoses, from the last copied publication.
    juce::String texteStatut() const;

    // A tooltip area of the painted page, in editor coordinates.
    struct ZoneInfo
    {
        juce::Rectangle<int> zone;
        juce::String bulle;
    };

    // What the two gauge cards need to know besides the record shown.
    struct ContexteJauges
    {
        bool modeVoix = true;
        bool referencePrete = false;
        tirvane::Mesures reference;
        std::vector<ZoneInfo>* infos = nullptr; // tooltip rows are appended here when set
    };

    // One gauge row; `position` on the 0..200 scale.
    static void dessinerJauge(juce::Graphics& g, juce::Rectangle<int> zone, const juce::String& libelle, int position,
                              bool valide, int largeurLibelle);
    // The frequency balance card and the mix controls card.
    static void dessinerEquilibre(juce::Graphics& g, juce::Rectangle<int> zone, const tirvane::Mesures& m,
                                  const ContexteJauges& contexte);
    static void dessinerControles(juce::Graphics& g, juce::Rectangle<int> zone, const tirvane::Mesures& m,
                                  const ContexteJauges& contexte);

    VirlondeProcessor& processeur;
    VirlondeProcessor::Publication publication;
    int etatReference = aucune;
    juce::File cheminReference;
    float progressionReference = 0.0f;
    tirvane::Mesures mesuresReference;
    juce::String messageReference;

    Selecteur selecteurVoix;
    Selecteur selecteurVue;
    Pilule boutonRemiseAZero;
    Pilule boutonMixAuto;
    PanneauMixAuto panneauMixAuto;
    juce::Viewport vueDiagnostic;
    ListeVerdicts listeVerdicts;
    juce::TooltipWindow fenetreBulles;
    std::unique_ptr<juce::FileChooser> selecteurFichier;

    juce::Rectangle<int> zoneEntete, zoneReference, zoneRetirer, zoneCartes, zoneEquilibre, zoneControles,
        zoneDiagnostic, zoneStatut;
    std::vector<ZoneInfo> zonesInfo;
    bool survolFichier = false;
    bool dernierModeVoix = true;

private:
    void choixVoix(int indice);
    void choixMode(int indice);
    void clicRemiseAZero();
    void clicMixAuto();
    void surFichierChoisi(const juce::FileChooser& selecteur);
    void dimensionnerListe(int largeur);

    void peindreFond(juce::Graphics& g);
    void dessinerKpis(juce::Graphics& g, const tirvane::Mesures& m, bool direct);
    void dessinerReference(juce::Graphics& g);
    void dessinerCadreDiagnostic(juce::Graphics& g);
    void dessinerStatut(juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VirlondeEditor)
};

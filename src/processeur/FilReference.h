#pragma once

#include "processeur/OuvertureReference.h"
#include "processeur/VirlondeProcessor.h"

// Decodes a reference file and measures it with an engine of its own; the
// result goes into the processor's reference state, under its lock.
class VirlondeProcessor::FilReference : public juce::Thread
{
public:
    // The file's bytes come from `source` when one is given, else from the
    // file itself.
    FilReference(VirlondeProcessor& processeur, const juce::File& fichier, OuvertureReference::Source source = {});
    // Waits for the thread to end: the owner asks it to stop first.
    ~FilReference() override;
    void run() override;

    static constexpr int TAILLE_BLOC = 65536;

    // The only reports of the loader.
    static constexpr const char* TEXTE_FORMAT = "Format non reconnu. Essaie un WAV, AIFF, MP3 ou M4A.";
    static constexpr const char* TEXTE_LECTURE = "Lecture du fichier interrompue.";
    static constexpr const char* TEXTE_TROP_COURT = "Morceau trop court ou silencieux pour servir de référence.";

    // Why an opened file cannot be read: one of the texts above, or null
    // when it can.
    static const char* refus(const OuvertureReference& ouverture);

private:
    // Stores the outcome, unless the user has chosen another file since.
    void conclure(const tirvane::Mesures* resultat, const char* texte);

    VirlondeProcessor* processeur;
    const juce::File fichier;
    const OuvertureReference::Source source;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilReference)
};

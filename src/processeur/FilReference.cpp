/*
 * Loads a reference track in the background: the message thread resets the shared reference state
 * and starts a loader, which opens the file, measures it block by block and stores either the
 * measurements or an error text. Both sides touch that state under verrouReference. The previous
 * loader is stopped before each reset, so that its late progress does not overwrite the new
 * values.
 */
#include "processeur/FilReference.h"

#include "analyse/Virlonde.h"
#include "processeur/Echantillons.h"

#include <algorithm>

VirlondeProcessor::FilReference::FilReference(VirlondeProcessor& p, const juce::File& f, OuvertureReference::Source s)
    : juce::Thread("TIRVANE reference"), processeur(&p), fichier(f), source(std::move(s))
{
}

const char* VirlondeProcessor::FilReference::refus(const OuvertureReference& ouverture)
{
    // A cut reading is tested first, so it is reported as interrupted even when the file also
    // counts as unreadable, rather than blamed on its format.
    if (ouverture.coupe())
        return TEXTE_LECTURE;
    return ouverture.lisible() ? nullptr : TEXTE_FORMAT;
}

VirlondeProcessor::FilReference::~FilReference()
{
    // Never killed: a thread stopped by force would leave the reference
    // lock held and the decoder half torn down.
    signalThreadShouldExit();
    waitForThreadToExit(-1);
}

void VirlondeProcessor::FilReference::run()
{
    OuvertureReference ouverture(fichier, source);
    // A stop request cuts the opening short: that failure is not the
    // file's, and a stopped loader stores nothing.
    if (threadShouldExit())
        return;
    if (const auto* texte = refus(ouverture))
        return conclure(nullptr, texte);
    auto* lecteur = ouverture.lecteur();

    const juce::int64 longueur = lecteur->lengthInSamples;
    const int canaux = (int) std::min(lecteur->numChannels, 2u);
    tirvane::Virlonde moteur;
    if (! moteur.preparer(lecteur->sampleRate, canaux))
        return conclure(nullptr, TEXTE_FORMAT);
    juce::AudioBuffer<float> tampon(canaux, TAILLE_BLOC);

    // With 100000 samples the blocks hold 65536 then 34464, and progress goes to about 0.66 then
    // 1. An empty file skips the loop and is judged on an engine that was fed nothing.
    for (juce::int64 p = 0; p < longueur;)
    {
        if (threadShouldExit())
            return;
        const int n = (int) std::min<juce::int64>(TAILLE_BLOC, longueur - p);
        const bool lu = lecteur->read(&tampon, 0, n, p, true, canaux == 2);
        // Checked again before the result is judged: a stop during the read must not be stored as
        // a failure of the file.
        if (threadShouldExit())
            return;
        if (! lu || ouverture.donneesTronquees(p + n))
            return conclure(nullptr, TEXTE_LECTURE);
        for (int c = 0; c < canaux; ++c)
            remplacerNonFinis(tampon.getWritePointer(c), n);
        moteur.ajouter(tampon.getReadPointer(0), canaux == 2 ? tampon.getReadPointer(1) : nullptr, n);
        p += n;

        const juce::ScopedLock verrou(processeur->verrouReference);
        processeur->progressionReference = (float) ((double) p / (double) longueur);
    }

    const auto r = moteur.morceau();
    if (r.valide && r.bandesValides)
        conclure(&r, nullptr);
    else
        conclure(nullptr, TEXTE_TROP_COURT);
}

void VirlondeProcessor::FilReference::conclure(const tirvane::Mesures* resultat, const char* texte)
{
    auto& p = *processeur;
    const juce::ScopedLock verrou(p.verrouReference);
    // A path changed by a later load, or emptied by oublierReference, discards this outcome. The
    // state, measurements and text change under one lock, so copierReference never sees prete with
    // older measurements.
    if (! p.cheminReference.equalsIgnoreCase(fichier.getFullPathName()))
        return;
    p.mesuresReference = resultat != nullptr ? *resultat : tirvane::Mesures {};
    p.messageReference = texte != nullptr ? juce::String::fromUTF8(texte) : juce::String();
    p.progressionReference = 1.0f;
    p.etatReference = resultat != nullptr ? prete : echec;
}

// ---------------------------------------------------------------------------
// Processor side, message thread

void VirlondeProcessor::chargerReference(const juce::File& fichier)
{
    arreterFil(filReference.get());
    {
        // The lock ends with this block, before filReference is replaced: that destroys the old
        // loader, whose destructor waits without limit, and a loader itself waiting for this lock
        // would never finish.
        const juce::ScopedLock verrou(verrouReference);
        etatReference = chargement;
        cheminReference = fichier.getFullPathName();
        progressionReference = 0.0f;
        mesuresReference = {};
        messageReference = {};
    }
    filReference = std::make_unique<FilReference>(*this, fichier);
    filReference->startThread();
}

void VirlondeProcessor::oublierReference()
{
    arreterFil(filReference.get());
    const juce::ScopedLock verrou(verrouReference);
    etatReference = aucune;
    cheminReference = {};
    progressionReference = 0.0f;
    mesuresReference = {};
    messageReference = {};
}

/*
 * Turns each host block into two results: a copy for measurement and a gain-ramped output.
 * processBlock reads the transport, lets ecrireDansFifo copy the input into the ring while the
 * song plays, then applies the output gain, so the ring holds the sound before that gain. The
 * running count echantillonsEcrits is the shared time scale: restart requests, preparations and
 * overflows are all marked as positions on it. Settings and marks cross threads as atomics, while
 * the reference state is copied under its lock.
 */
#include "processeur/VirlondeProcessor.h"

#include "chefmix/ChefMix.h"
#include "processeur/EtatSauve.h"
#include "processeur/FilAnalyse.h"
#include "processeur/FilReference.h"
#include "processeur/HoteChef.h"
#include "reseau/Chef.h"
#include "vue/VirlondeEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

VirlondeProcessor::VirlondeProcessor(tirvane::Horloge& h, bool lancerAnalyse)
    : AudioProcessor(BusesProperties()
                         .withInput("Entree", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Sortie", juce::AudioChannelSet::stereo(), true)),
      horloge(h)
{
    serveur = std::make_unique<tirvane::reseau::Chef>(horloge);
    serveur->demarrer();

    // The ring must exist before the analysis thread starts, since that thread reads from it.
    fifoGauche.reset(new float[(size_t) TAILLE_FIFO]);
    fifoDroite.reset(new float[(size_t) TAILLE_FIFO]);
    std::fill_n(fifoGauche.get(), TAILLE_FIFO, 0.0f);
    std::fill_n(fifoDroite.get(), TAILLE_FIFO, 0.0f);

    filAnalyse = std::make_unique<FilAnalyse>(*this);
    if (lancerAnalyse)
        filAnalyse->startThread();

    hoteChef = std::make_unique<HoteProcesseur>(*this);
    reseauChef = std::make_unique<ReseauChef>(*serveur);
    chefMix = std::make_unique<ChefMix>(*hoteChef, *reseauChef);
}

VirlondeProcessor::~VirlondeProcessor()
{
    // Conductor first (its timer stops, nothing is sent); then the workers,
    // each asked to stop and waited for until it has stopped: a thread is
    // never killed while it runs.
    chefMix.reset();
    // Reverse order of creation: ChefMix was built on references to both helpers, and ReseauChef
    // on one to the server, so each goes before what it refers to.
    reseauChef.reset();
    hoteChef.reset();
    arreterFil(filReference.get());
    arreterFil(filAnalyse.get());
    filReference.reset();
    filAnalyse.reset();
    serveur.reset();
}

void VirlondeProcessor::arreterFil(juce::Thread* fil)
{
    // filReference is null here unless a reference worker was created, as the constructor makes
    // none.
    if (fil == nullptr)
        return;
    // The flag alone would not wake a thread sleeping in wait(); notify does, so it can see the
    // flag at once. A wait of -1 has no time limit.
    fil->signalThreadShouldExit();
    fil->notify();
    if (! fil->waitForThreadToExit(4000))
        fil->waitForThreadToExit(-1);
}

VirlondeProcessor::FilAnalyse& VirlondeProcessor::analyse()
{
    return *filAnalyse;
}

void VirlondeProcessor::prepareToPlay(double sampleRate, int)
{
    frequenceEchantillonnage.store(sampleRate);
    nombreCanaux.store(std::max(1, getTotalNumInputChannels()));
    // The mark is stored before the counter is raised, so a thread that sees the new count also
    // finds the rate, channel count and mark that belong to it.
    marquePreparation.store(echantillonsEcrits.load());
    compteurPreparation.fetch_add(1);
    // Makes the first playing block after a preparation count as a start of playback.
    lecturePrecedente = false;
}

bool VirlondeProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    // Input and output must match, mono or stereo, because the block is processed in place.
    const auto sortie = layouts.getMainOutputChannelSet();
    return (sortie == juce::AudioChannelSet::mono() || sortie == juce::AudioChannelSet::stereo())
        && layouts.getMainInputChannelSet() == sortie;
}

void VirlondeProcessor::processBlock(juce::AudioBuffer<float>& tampon, juce::MidiBuffer&)
{
    const int n = tampon.getNumSamples();
    const int c = std::min(getTotalNumInputChannels(), tampon.getNumChannels());

    // A Standalone has no transport: its audio player's play head gives a
    // position on every block that never says playing.
    bool joue = true;
    double morceau = std::numeric_limits<double>::quiet_NaN();
    if (wrapperType != wrapperType_Standalone)
        if (auto* tete = getPlayHead())
            if (const auto position = tete->getPosition())
            {
                joue = position->getIsPlaying() || position->getIsRecording();
                if (const auto temps = position->getTimeInSeconds())
                {
                    // Only a change from stopped to playing within the first half second of the
                    // song asks for a restart; a loop jumping back to 0 while playing does not.
                    // The mark is taken before this block is written, so it falls on the block's
                    // first sample.
                    if (joue && ! lecturePrecedente && *temps < 0.5)
                        demandeRemiseAZero.store(echantillonsEcrits.load());
                    if (joue)
                        morceau = *temps;
                }
            }
    lecturePrecedente = joue;
    enLecture.store(joue);
    positionMorceau.store(morceau);

    if (joue && n > 0 && c > 0)
        ecrireDansFifo(tampon.getReadPointer(0), tampon.getReadPointer(c >= 2 ? 1 : 0), n, isNonRealtime());

    appliquerGainSortie(tampon);
}

void VirlondeProcessor::ecrireDansFifo(const float* gauche, const float* droite, int n, bool horsLigne)
{
    int ecrits = 0;
    juce::uint32 debutAttente = 0;
    bool attente = false;
    while (ecrits < n)
    {
        const int libre = FifoEchantillons.getFreeSpace();
        const int aEcrire = std::min(libre, n - ecrits);
        if (aEcrire > 0)
        {
            // The free space may wrap round the end of the ring: 512 samples with 300 places left
            // go as 300 at debut1 and 212 at debut2.
            int debut1, taille1, debut2, taille2;
            FifoEchantillons.prepareToWrite(aEcrire, debut1, taille1, debut2, taille2);
            std::memcpy(fifoGauche.get() + debut1, gauche + ecrits, sizeof(float) * (size_t) taille1);
            std::memcpy(fifoDroite.get() + debut1, droite + ecrits, sizeof(float) * (size_t) taille1);
            if (taille2 > 0)
            {
                std::memcpy(fifoGauche.get() + debut2, gauche + ecrits + taille1, sizeof(float) * (size_t) taille2);
                std::memcpy(fifoDroite.get() + debut2, droite + ecrits + taille1, sizeof(float) * (size_t) taille2);
            }
            // Called after the copies, because it is what makes the samples visible to the reader.
            // The count then grows by what was stored, so lost samples never enter it.
            FifoEchantillons.finishedWrite(taille1 + taille2);
            ecrits += taille1 + taille2;
            echantillonsEcrits.fetch_add(taille1 + taille2);
        }
        if (ecrits >= n)
            break;

        // Full ring. Offline, the host waits for us: give the analysis
        // thread up to about 5 s to drain it. Live, the rest is lost.
        if (horsLigne)
        {
            const auto maintenant = juce::Time::getMillisecondCounter();
            // The wait is timed once for the whole call, not anew after each partial write. The
            // unsigned subtraction stays right when the millisecond counter wraps: from 4294967290
            // to 10 gives 16.
            if (! attente)
            {
                attente = true;
                debutAttente = maintenant;
            }
            if (maintenant - debutAttente < 5001)
            {
                if (filAnalyse != nullptr)
                    filAnalyse->notify();
                juce::Thread::sleep(1);
                continue;
            }
        }
        // The exchange succeeds only while the mark is -1, so the position of the first overflow
        // is kept and later ones do not overwrite it.
        juce::int64 aucune = -1;
        marqueDebordement.compare_exchange_strong(aucune, echantillonsEcrits.load());
        return;
    }
}

void VirlondeProcessor::appliquerGainSortie(juce::AudioBuffer<float>& tampon)
{
    const int n = tampon.getNumSamples();
    const float g = juce::jlimit(-24.0f, 6.0f, gainSortieDb.load());
    const float cible = std::pow(10.0f, g / 20.0f);
    // At 0 dB with the ramp finished, the samples are left bit for bit as they came.
    if (std::abs(cible - 1.0f) <= 1e-6f && std::abs(gainCourant - 1.0f) <= 1e-6f)
        return;

    const double frequence = std::max(1.0, frequenceEchantillonnage.load());
    // Each block covers a share of the remaining gap, n over 50 ms of samples, at most all of it.
    // With 480 samples at 48 kHz the share is 0.2: going from 1.0 towards 0.501 (-6 dB), the gain
    // ends at about 0.900, then 0.820. The floor of 1 Hz avoids a division by zero before any
    // prepare.
    const float pas = (float) std::min(1.0, n / (0.05 * frequence));
    const float nouveau = gainCourant + (cible - gainCourant) * pas;
    if (tampon.getNumChannels() > 0 && n > 0 && ! tampon.hasBeenCleared())
        for (int canal = 0; canal < tampon.getNumChannels(); ++canal)
            tampon.applyGainRamp(canal, 0, n, gainCourant, nouveau);
    // Moves on even for a cleared buffer, and the next ramp starts exactly here, so the gain has
    // no jump between blocks.
    gainCourant = nouveau;
    // The approach only nears its target, so it is snapped to exactly 1, which lets the early
    // return above take over.
    if (std::abs(cible - 1.0f) <= 1e-6f && std::abs(nouveau - 1.0f) <= 1e-5f)
        gainCourant = 1.0f;
}

juce::AudioProcessorEditor* VirlondeProcessor::createEditor()
{
    return new VirlondeEditor(*this);
}

// ---------------------------------------------------------------------------
// Saved state

void VirlondeProcessor::getStateInformation(juce::MemoryBlock& destination)
{
    juce::ValueTree arbre(etatsauve::TYPE_ETAT);
    arbre.setProperty("version", 1, nullptr);
    arbre.setProperty("modeVoix", modeVoix.load(), nullptr);
    arbre.setProperty("vueDirect", vueDirect.load(), nullptr);
    arbre.setProperty("styleMix", styleMix.load(), nullptr);
    arbre.setProperty("cibleLufs", (double) cibleLufs.load(), nullptr);
    {
        const juce::ScopedLock verrou(verrouReference);
        // A reference still loading or failed is saved too, so its path is tried again on
        // reopening.
        if (etatReference != aucune)
            arbre.setProperty("reference", cheminReference, nullptr);
    }
    // With false, the stream replaces what the block held instead of appending to it.
    juce::MemoryOutputStream flux(destination, false);
    arbre.writeToStream(flux);
}

void VirlondeProcessor::setStateInformation(const void* donnees, int taille)
{
    const auto arbre = etatsauve::lireEtat(donnees, taille);
    // Unreadable data leaves the current settings as they are; in a readable state, a missing
    // property takes its default.
    if (! arbre.isValid())
        return;

    modeVoix.store((bool) arbre.getProperty("modeVoix", true));
    vueDirect.store((bool) arbre.getProperty("vueDirect", false));
    const int style = (int) arbre.getProperty("styleMix", 0);
    styleMix.store(style >= 0 && style <= 5 ? style : 0);

    // A damaged value (not a number, below the panel's range) takes the default too.
    const double lue = arbre.getProperty("cibleLufs", -11.5);
    const bool plausible = std::isfinite(lue) && lue >= -20.0 && lue <= 0.0;
    float cible = plausible ? (float) lue : -11.5f;
    // Targets above -11.4 also fall back to -11.5: -9 becomes -11.5, while -14 is kept.
    if (cible > -11.4f)
        cible = -11.5f;
    cibleLufs.store(cible);

    // The framework counts "~/x" and "~user/x" as absolute and expands them:
    // a saved path names a file only when it is absolute as it stands.
    const auto chemin = arbre.getProperty("reference", juce::String()).toString();
    if (juce::File::isAbsolutePath(chemin) && ! chemin.startsWithChar('~'))
    {
        const juce::File fichier(chemin);
        if (fichier.existsAsFile())
            chargerReference(fichier);
    }
}

VirlondeProcessor::EtatReferenceCopie VirlondeProcessor::copierReference() const
{
    const juce::ScopedLock verrou(verrouReference);
    // The values follow the member order of EtatReferenceCopie, and the copy is complete before
    // the lock is released.
    return { etatReference, cheminReference, progressionReference, mesuresReference, messageReference };
}

// Entry point the JUCE wrappers call for each instance; the defaults give it the system clock and
// a running analysis thread.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VirlondeProcessor();
}

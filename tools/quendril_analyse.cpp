// Command-line analysis: sends an audio file (or a generated test signal)
// through the plug-in's processor as a host rendering offline would, then
// prints the published whole-piece measurements. With a reference track,
// the processor's own loader measures it and the diagnoses compare with it.

#include "analyse/Mesures.h"
#include "analyse/Verdicts.h"
#include "outils/Image.h"
#include "outils/Rapport.h"
#include "processeur/FilReference.h"
#include "processeur/VirlondeProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>

namespace
{
struct TeteHorsLigne : juce::AudioPlayHead
{
    double secondes = 0.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(true);
        info.setTimeInSeconds(secondes);
        return info;
    }
};

// Ten seconds of a stereo test mix: a kick-like low pulse, a bass line, a
// chord and noise in the highs, each panned a little differently.
juce::AudioBuffer<float> signalDeTest(double frequence)
{
    const int n = (int) (10.0 * frequence);
    juce::AudioBuffer<float> tampon(2, n);
    juce::Random hasard(1234);
    const double deuxPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / frequence;
        const double temps = std::fmod(t, 0.5);
        const double kick = std::exp(-temps * 18.0) * std::sin(deuxPi * (50.0 + 80.0 * std::exp(-temps * 30.0)) * temps);
        const double basse = 0.25 * std::sin(deuxPi * 55.0 * t) * (0.6 + 0.4 * std::sin(deuxPi * 0.5 * t));
        const double charley = (std::fmod(t, 0.25) < 0.03 ? 0.05 : 0.004) * (hasard.nextDouble() * 2.0 - 1.0);
        const double accord = 0.08 * (std::sin(deuxPi * 440.0 * t) + std::sin(deuxPi * 554.37 * t) + std::sin(deuxPi * 659.25 * t));
        const double souffle = 0.02 * (hasard.nextDouble() * 2.0 - 1.0);
        const double mid = 0.5 * kick + basse + charley;
        tampon.setSample(0, i, (float) (mid + accord * 1.2 + souffle));
        tampon.setSample(1, i, (float) (mid + accord * 0.8 - souffle));
    }
    return tampon;
}

// Where the audio comes from: a file, read block by block as a host streams
// it (a long file never sits whole in memory), or the generated test mix.
// The file is opened as the reference loader opens a reference, with the
// same checks and the same texts.
struct Source
{
    std::unique_ptr<OuvertureReference> ouverture;
    juce::AudioFormatReader* lecteur = nullptr;
    juce::AudioBuffer<float> signal;
    double frequence = 48000.0;
    int canaux = 2;
    juce::int64 longueur = 0;

    // Null once open, else the loader's text that says why not.
    const char* ouvrir(const juce::File& fichier)
    {
        ouverture = std::make_unique<OuvertureReference>(fichier);
        if (const auto* texte = VirlondeProcessor::FilReference::refus(*ouverture))
            return texte;
        lecteur = ouverture->lecteur();
        frequence = lecteur->sampleRate;
        canaux = (int) juce::jmin(2u, lecteur->numChannels);
        longueur = lecteur->lengthInSamples;
        return nullptr;
    }

    void generer()
    {
        signal = signalDeTest(frequence);
        longueur = signal.getNumSamples();
    }

    // The block's own size is the number of samples wanted from `debut`.
    bool lire(juce::AudioBuffer<float>& bloc, juce::int64 debut)
    {
        const int n = bloc.getNumSamples();
        if (lecteur != nullptr)
            return lecteur->read(&bloc, 0, n, debut, true, canaux > 1) && ! ouverture->donneesTronquees(debut + n);
        for (int c = 0; c < canaux; ++c)
            bloc.copyFrom(c, 0, signal, c, (int) debut, n);
        return true;
    }
};

// Waits for the reference loader's end: the reference state once it has
// left `chargement` (or still in it when the loader has not finished in time).
VirlondeProcessor::EtatReferenceCopie attendreReference(VirlondeProcessor& processeur)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + 600000.0;
    auto etat = processeur.copierReference();
    while (etat.etat == chargement && juce::Time::getMillisecondCounterHiRes() < fin)
    {
        juce::Thread::sleep(5);
        etat = processeur.copierReference();
    }
    return etat;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::String chemin, cheminReference;
    bool json = false;
    juce::String image; // --image FICHIER.png: a picture of the window after the analysis
    bool direct = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg = juce::String::fromUTF8(argv[i]);
        if (arg == "--json")
            json = true;
        else if (arg == "--image" && i + 1 < argc)
            image = juce::String::fromUTF8(argv[++i]);
        else if (arg == "--direct")
            direct = true;
        else if (arg == "--reference" && i + 1 < argc)
            cheminReference = juce::String::fromUTF8(argv[++i]);
        else if (arg == "--aide" || arg == "--help" || arg == "-h" || arg == "--reference")
        {
            std::cout << "Usage : quendril_analyse [--json] [--image FICHIER.png [--direct]] [fichier audio] "
                         "[--reference fichier]\n";
            return arg == "--reference" ? 1 : 0;
        }
        else
            chemin = arg;
    }

    Source source;
    if (chemin.isNotEmpty())
    {
        if (const auto* texte = source.ouvrir(juce::File::getCurrentWorkingDirectory().getChildFile(chemin)))
        {
            std::cerr << texte << std::endl;
            return 2;
        }
    }
    else
        source.generer();
    const double frequence = source.frequence;

    VirlondeProcessor processeur;
    // The reference loads as the window loads it, while the audio plays.
    if (cheminReference.isNotEmpty())
        processeur.chargerReference(juce::File::getCurrentWorkingDirectory().getChildFile(cheminReference));
    VirlondeProcessor::BusesLayout disposition;
    const auto canaux = source.canaux == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    disposition.inputBuses.add(canaux);
    disposition.outputBuses.add(canaux);
    processeur.setBusesLayout(disposition);
    TeteHorsLigne tete;
    processeur.setPlayHead(&tete);
    processeur.setNonRealtime(true);
    constexpr int BLOC = 512;
    processeur.prepareToPlay(frequence, BLOC);

    juce::AudioBuffer<float> bloc(source.canaux, BLOC);
    juce::MidiBuffer midi;
    for (juce::int64 pos = 0; pos < source.longueur; pos += BLOC)
    {
        const int n = (int) juce::jmin((juce::int64) BLOC, source.longueur - pos);
        bloc.setSize(source.canaux, n, false, false, true);
        if (! source.lire(bloc, pos))
        {
            std::cerr << VirlondeProcessor::FilReference::TEXTE_LECTURE << std::endl;
            processeur.setPlayHead(nullptr);
            return 2;
        }
        processeur.processBlock(bloc, midi);
        tete.secondes += n / frequence;
    }

    // Wait for the analysis thread to publish everything that was written.
    const double attendu = (double) source.longueur / frequence;
    const auto fin = juce::Time::getMillisecondCounterHiRes() + 30000.0;
    auto publication = processeur.copierPublication();
    while (juce::Time::getMillisecondCounterHiRes() < fin
           && (publication.frequencePubliee <= 0.0 || publication.dureeAnalysee < attendu - 0.05))
    {
        juce::Thread::sleep(5);
        publication = processeur.copierPublication();
    }
    processeur.setPlayHead(nullptr);

    const auto& m = publication.morceauPublie;
    VirlondeProcessor::EtatReferenceCopie reference;
    if (cheminReference.isNotEmpty())
    {
        reference = attendreReference(processeur);
        if (reference.etat != prete)
        {
            std::cerr << (reference.etat == echec ? reference.message : juce::String("Chargement de la référence trop long."))
                      << std::endl;
            return 2;
        }
    }
    // The window passes the reference to the diagnoses only once it is ready.
    const auto* mesuresReference = reference.etat == prete ? &reference.mesures : nullptr;

    if (json)
        std::cout << outils::enJson(m, mesuresReference) << std::endl;
    else
    {
        std::cout << "Quendril — analyse de " << (chemin.isEmpty() ? juce::String("signal de test (10 s)") : chemin) << "\n\n";
        std::cout << outils::enTexte(m);
        if (mesuresReference != nullptr)
            std::cout << "\nRéférence — " << cheminReference << "\n\n" << outils::enTexte(*mesuresReference);
        // The window lists the diagnoses once the whole piece covers 3 s.
        if (m.valide && m.secondes >= 3.0)
            std::cout << "\nDiagnostics" << (mesuresReference != nullptr ? " (avec la référence)" : "") << "\n"
                      << tirvane::texteVerdicts(tirvane::verdicts(m, mesuresReference, processeur.modeVoix.load()));
    }
    if (image.isNotEmpty())
    {
        juce::String erreur;
        if (! outils::ecrireImage(processeur, juce::File::getCurrentWorkingDirectory().getChildFile(image), direct, erreur))
        {
            std::cerr << erreur << std::endl;
            return 1;
        }
    }
    return 0;
}

// Command-line analysis: sends an audio file (or a generated test signal)
// through the plug-in's processor as a host rendering offline would, then
// prints the published whole-piece measurements.

#include "analyse/Mesures.h"
#include "analyse/Verdicts.h"
#include "outils/Rapport.h"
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

bool lireFichier(const juce::File& fichier, juce::AudioBuffer<float>& tampon, double& frequence, juce::String& erreur)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> lecteur(formats.createReaderFor(fichier));
    if (lecteur == nullptr || lecteur->sampleRate < 1000.0 || lecteur->sampleRate > 768000.0
        || lecteur->lengthInSamples <= 0 || lecteur->lengthInSamples > (juce::int64) 768000 * 3600 * 4)
    {
        erreur = "Format non reconnu : " + fichier.getFullPathName();
        return false;
    }
    frequence = lecteur->sampleRate;
    const int canaux = (int) juce::jmin(2u, lecteur->numChannels);
    tampon.setSize(canaux, (int) lecteur->lengthInSamples);
    if (! lecteur->read(&tampon, 0, (int) lecteur->lengthInSamples, 0, true, canaux > 1))
    {
        erreur = "Lecture du fichier interrompue.";
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::String chemin;
    bool json = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg = juce::String::fromUTF8(argv[i]);
        if (arg == "--json")
            json = true;
        else if (arg == "--aide" || arg == "--help" || arg == "-h")
        {
            std::cout << "Usage : quendril_analyse [--json] [fichier audio]\n";
            return 0;
        }
        else
            chemin = arg;
    }

    juce::AudioBuffer<float> audio;
    double frequence = 48000.0;
    if (chemin.isNotEmpty())
    {
        juce::String erreur;
        if (! lireFichier(juce::File::getCurrentWorkingDirectory().getChildFile(chemin), audio, frequence, erreur))
        {
            std::cerr << erreur << std::endl;
            return 1;
        }
    }
    else
        audio = signalDeTest(frequence);

    VirlondeProcessor processeur;
    VirlondeProcessor::BusesLayout disposition;
    const auto canaux = audio.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    disposition.inputBuses.add(canaux);
    disposition.outputBuses.add(canaux);
    processeur.setBusesLayout(disposition);
    TeteHorsLigne tete;
    processeur.setPlayHead(&tete);
    processeur.setNonRealtime(true);
    constexpr int BLOC = 512;
    processeur.prepareToPlay(frequence, BLOC);

    juce::AudioBuffer<float> bloc(audio.getNumChannels(), BLOC);
    juce::MidiBuffer midi;
    for (int pos = 0; pos < audio.getNumSamples(); pos += BLOC)
    {
        const int n = juce::jmin(BLOC, audio.getNumSamples() - pos);
        bloc.setSize(audio.getNumChannels(), n, false, false, true);
        for (int c = 0; c < audio.getNumChannels(); ++c)
            bloc.copyFrom(c, 0, audio, c, pos, n);
        processeur.processBlock(bloc, midi);
        tete.secondes += n / frequence;
    }

    // Wait for the analysis thread to publish everything that was written.
    const double attendu = audio.getNumSamples() / frequence;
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
    if (json)
        std::cout << outils::enJson(m) << std::endl;
    else
    {
        std::cout << "Quendril — analyse de " << (chemin.isEmpty() ? juce::String("signal de test (10 s)") : chemin) << "\n\n";
        std::cout << outils::enTexte(m);
        // The window lists the diagnoses once the whole piece covers 3 s.
        if (m.valide && m.secondes >= 3.0)
            std::cout << "\nDiagnostics\n" << tirvane::texteVerdicts(tirvane::verdicts(m, nullptr, processeur.modeVoix.load()));
    }
    return 0;
}

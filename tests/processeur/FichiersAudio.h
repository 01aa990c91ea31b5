#pragma once

// Audio files for the reference tests: written by the framework's writers,
// or encoded by the command-line encoders when a test needs MP3 or M4A.

#include "commun/Essai.h"
#include "processeur/VirlondeProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace essai
{

// `secondes` of a mix with energy in every zone: noise, a bass tone and a
// chord, the two sides partly different. Channels past the second carry
// other material, so that reading the wrong ones shows.
juce::AudioBuffer<float> melange(double frequence, double secondes, int canaux = 2, float gain = 0.25f,
                                 int graine = 7);

// Writes the buffer with one of the framework's formats ("wav", "aiff",
// "flac", "ogg"); false on failure.
bool ecrire(const juce::File& fichier, const juce::AudioBuffer<float>& tampon, double frequence, int bits = 24);

// Runs an encoder ("ffmpeg" or "lame") with its arguments; empty when it
// worked, else what went wrong (a missing encoder says so).
juce::String encoder(const juce::StringArray& commande);
bool encodeurPresent(const juce::String& nom);

// A named pipe, which a reader that waits on it would never leave: with
// `ecrivain`, the test holds it open for writing and never writes.
class Tube
{
public:
    Tube(const juce::File& fichier, bool ecrivain);
    ~Tube();

    // Runs `action`. Should it last beyond `delaiMs`, whatever waits on the
    // pipe is let go (the writer closes, and the pipe is opened for writing
    // and closed again and again until the action ends), so that a reader
    // stuck on it shows as a failure instead of a hung test. True when the
    // action ended in time by itself.
    bool finitATemps(const std::function<void()>& action, int delaiMs = 10000);

    const juce::File fichier;

private:
    int ecrivain = -1;
    JUCE_DECLARE_NON_COPYABLE(Tube)
};

// Loads the file as the reference and waits until the loader has finished.
bool chargerEtAttendre(VirlondeProcessor& p, const juce::File& fichier, int delaiMs = 30000);

} // namespace essai

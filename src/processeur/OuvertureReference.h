#pragma once

// Opens an audio file (a reference track, or the analysis command's input)
// with the first format, in a fixed order, that accepts its extension and
// can read it: WAV, AIFF, FLAC, Ogg Vorbis, the system's own decoders, then,
// where those are the platform's audio file services, the framework's MP3
// decoder. Only a regular file is opened, and every reader reads the one
// descriptor that was checked.

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

class OuvertureReference
{
public:
    // A new stream over the file's bytes from the first, each time it is
    // called; null when they cannot be read.
    using Source = std::function<std::unique_ptr<juce::InputStream>()>;

    // Without a source, the file itself, opened only when it is a regular
    // file. The file's name chooses the formats tried in either case.
    explicit OuvertureReference(const juce::File& fichier, Source source = {});
    ~OuvertureReference();

    // Null when no format could read the file.
    juce::AudioFormatReader* lecteur() const { return lecteurObtenu.get(); }

    // True when the file ends before what its own headers state (no reader
    // is then opened): a cut file, not an unknown format.
    bool coupe() const { return fichierCoupe; }

    // A reader the loader can drive safely: a rate the engine measures and
    // a frame layout the framework's uncompressed readers can step through
    // (some header values make them divide by zero or never advance), with
    // samples of a size they copy.
    bool lisible() const;

    // True once the reader met the end of the file before the length its
    // header announced (uncompressed data, FLAC frames or Ogg pages missing),
    // where the framework's readers would quietly fill the rest with silence.
    // `lus`: the samples read so far.
    bool donneesTronquees(juce::int64 lus) const;

private:
    class FluxSurveille;
    juce::OwnedArray<juce::AudioFormat> formats;
    FluxSurveille* flux = nullptr; // owned by the reader
    enum Surveillance
    {
        Aucune,
        LectureCourte,
        AuDelaDeLaFin,
        FinAvantLaLongueur
    } surveillance = Aucune;
    bool fichierCoupe = false;
    std::unique_ptr<juce::AudioFormatReader> lecteurObtenu;

    JUCE_DECLARE_NON_COPYABLE(OuvertureReference)
};

#pragma once

// Opens a reference file with the first format, in a fixed order, that
// accepts its extension and can read it: WAV, AIFF, FLAC, Ogg Vorbis, the
// system's own decoders, MP3.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

class OuvertureReference
{
public:
    explicit OuvertureReference(const juce::File& fichier);
    ~OuvertureReference();

    // Null when no format could read the file.
    juce::AudioFormatReader* lecteur() const { return lecteurObtenu.get(); }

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
    std::unique_ptr<juce::AudioFormatReader> lecteurObtenu;

    JUCE_DECLARE_NON_COPYABLE(OuvertureReference)
};

#pragma once

// A reader backed by FFmpeg's demuxers and decoders (the system decoders
// where the platform offers no audio file services of its own). It reads
// only through the stream it is given, decodes to float, and reports the
// stream's own rate and channel count, and the sample size the file states. The length is the container's when
// the container states it, else counted by decoding the file once.
// A file that ends well before that length fails the read that reaches the
// gap, instead of passing silence off as audio.

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

class LecteurFfmpeg : public juce::AudioFormatReader
{
public:
    // Null when the stream holds no audio these decoders can read; the
    // stream is then deleted only when `effacerFluxEnCasDEchec` is true.
    static std::unique_ptr<LecteurFfmpeg> ouvrir(juce::InputStream* flux, bool effacerFluxEnCasDEchec);
    ~LecteurFfmpeg() override;

    bool readSamples(int* const* destinations, int nbDestinations, int debutDestination, juce::int64 debutFichier,
                     int nb) override;

    // Missing samples tolerated at the end of a stream: encoders' padding
    // and containers' rounding, never a real gap.
    static constexpr juce::int64 TOLERANCE_FIN = 16384;

private:
    struct Session;
    explicit LecteurFfmpeg(juce::InputStream* flux);
    bool ouvrirSession();
    bool allerA(juce::int64 cible);
    // Decodes the next frame into the reserve: 1 when it holds samples, 0 at
    // the end of the stream, -1 on an error or a stop request.
    int remplirReserve();
    juce::int64 compterEchantillons();

    std::unique_ptr<Session> session;
    std::vector<std::vector<float>> reserve;
    size_t debutReserve = 0, finReserve = 0;
    juce::int64 position = 0;
    bool fini = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LecteurFfmpeg)
};

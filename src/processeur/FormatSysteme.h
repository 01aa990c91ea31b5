#pragma once

// The operating system's own audio decoders, as one of the framework's
// formats: the platform's audio file services on macOS, FFmpeg's libraries
// elsewhere. Nothing outside this class knows which one is underneath.

#include <juce_audio_formats/juce_audio_formats.h>

class FormatSysteme : public juce::AudioFormat
{
public:
    FormatSysteme();
    ~FormatSysteme() override;

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    // A reader that decodes to float, or null when the stream is not audio
    // these decoders understand.
    juce::AudioFormatReader* createReaderFor(juce::InputStream* flux, bool effacerFluxEnCasDEchec) override;

    // Decoding only.
    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor(juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&,
                                             int) override
    {
        return nullptr;
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FormatSysteme)
};

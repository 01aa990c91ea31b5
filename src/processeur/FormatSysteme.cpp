#include "processeur/FormatSysteme.h"

#if JUCE_MAC

namespace
{
juce::StringArray extensionsSysteme()
{
    return juce::CoreAudioFormat().getFileExtensions();
}
} // namespace

FormatSysteme::FormatSysteme() : juce::AudioFormat("Décodeurs du système", extensionsSysteme()) {}
FormatSysteme::~FormatSysteme() = default;

juce::AudioFormatReader* FormatSysteme::createReaderFor(juce::InputStream* flux, bool effacerFluxEnCasDEchec)
{
    return juce::CoreAudioFormat().createReaderFor(flux, effacerFluxEnCasDEchec);
}

#else

#include "processeur/LecteurFfmpeg.h"

// What the platform's audio file services list on a Mac, as far as FFmpeg
// decodes it too: ".wav" and ".aiff" files that the framework's own readers
// refuse (unusual codecs) get a second chance here, as they would there.
FormatSysteme::FormatSysteme()
    : juce::AudioFormat("Décodeurs du système",
                        ".aac .adts .ac3 .aif .aifc .aiff .amr .au .bwf .caf .ec3 .flac .m4a .m4b .m4r .mp1 .mp2 "
                        ".mp3 .mp4 .mpa .snd .w64 .wav .wave .3g2 .3gp")
{
}

FormatSysteme::~FormatSysteme() = default;

juce::AudioFormatReader* FormatSysteme::createReaderFor(juce::InputStream* flux, bool effacerFluxEnCasDEchec)
{
    return LecteurFfmpeg::ouvrir(flux, effacerFluxEnCasDEchec).release();
}

#endif

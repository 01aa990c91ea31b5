#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace essai
{

// A host's transport as a test sets it: playing or not, a time in seconds
// (or none), offline or live.
struct TeteDeLecture : juce::AudioPlayHead
{
    bool joue = true;
    bool avecTemps = true;
    double secondes = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(joue);
        if (avecTemps)
            info.setTimeInSeconds(secondes);
        return info;
    }
};

} // namespace essai

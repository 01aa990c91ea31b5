#pragma once

// The Standalone app's own machinery in the test process: JUCE's holder (the
// object behind the Standalone window) creates the processor as the app does,
// and plays it through its audio device manager and audio player, with the
// player's play head.

#include "processeur/VirlondeProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>
// clang-format off
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
// clang-format on

#include <memory>

namespace essai
{

// The holder as the app builds it (no saved settings), but given a device
// setup that no system device matches, so that building it opens none: the
// test then picks the device type it drives.
inline std::unique_ptr<juce::StandalonePluginHolder> porteurAutonome()
{
    juce::AudioDeviceManager::AudioDeviceSetup aucun;
    aucun.inputDeviceName = aucun.outputDeviceName = "aucun appareil d'essai";
    auto porteur = std::make_unique<juce::StandalonePluginHolder>(nullptr, false, juce::String(), &aucun);
    // What a user does in the app's settings to hear what comes in: the
    // holder mutes the input of a processor that has both sides.
    porteur->getMuteInputValue().setValue(false);
    porteur->muteInput = false;
    return porteur;
}

inline VirlondeProcessor& processeurDe(juce::StandalonePluginHolder& porteur)
{
    return *dynamic_cast<VirlondeProcessor*>(porteur.processor.get());
}

} // namespace essai

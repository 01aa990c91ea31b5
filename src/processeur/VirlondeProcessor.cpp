#include "processeur/VirlondeProcessor.h"

VirlondeProcessor::VirlondeProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Entree", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Sortie", juce::AudioChannelSet::stereo(), true))
{
}

VirlondeProcessor::~VirlondeProcessor() = default;

void VirlondeProcessor::prepareToPlay(double, int) {}

bool VirlondeProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto entree = layouts.getMainInputChannelSet();
    const auto sortie = layouts.getMainOutputChannelSet();
    return entree == sortie
        && (entree == juce::AudioChannelSet::mono() || entree == juce::AudioChannelSet::stereo());
}

void VirlondeProcessor::processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

juce::AudioProcessorEditor* VirlondeProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor(*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VirlondeProcessor();
}

// The built VST3 bundle, loaded by the framework's own hosting classes as a
// host loads it: buses, pass-through and the state round trip.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// The bundle folder: two levels above the folder of its binary.
const juce::String QUENDRIL_VST3 =
    juce::File(QUENDRIL_VST3_BINAIRES).getParentDirectory().getParentDirectory().getFullPathName();

std::unique_ptr<juce::AudioPluginInstance> chargerGreffon()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile(descriptions, QUENDRIL_VST3);
    if (descriptions.isEmpty())
        return nullptr;
    juce::String erreur;
    auto instance = format.createInstanceFromDescription(*descriptions[0], 48000.0, 512, erreur);
    EXPECT_TRUE(erreur.isEmpty()) << erreur;
    return instance;
}
} // namespace

TEST(HoteVst3, LeGreffonSeChargeEtLaisseLeSonIntact)
{
    auto greffon = chargerGreffon();
    ASSERT_NE(greffon, nullptr) << "bundle introuvable : " << QUENDRIL_VST3;
    EXPECT_EQ(greffon->getName(), "Quendril");
    EXPECT_EQ(greffon->getMainBusNumInputChannels(), 2);
    EXPECT_EQ(greffon->getMainBusNumOutputChannels(), 2);
    EXPECT_TRUE(greffon->getParameters().isEmpty() || greffon->getParameters().size() <= 1);

    greffon->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> tampon(2, 512), original(2, 512);
    juce::Random hasard(7);
    juce::MidiBuffer midi;
    for (int bloc = 0; bloc < 50; ++bloc)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                original.setSample(c, i, hasard.nextFloat() * 2.0f - 1.0f);
        tampon.makeCopyOf(original);
        greffon->processBlock(tampon, midi);
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ(std::memcmp(tampon.getReadPointer(c), original.getReadPointer(c), 512 * sizeof(float)), 0)
                << "bloc " << bloc << " canal " << c;
    }
    greffon->releaseResources();
}

TEST(HoteVst3, EtatAllerRetourParLHote)
{
    auto premier = chargerGreffon();
    auto second = chargerGreffon();
    ASSERT_TRUE(premier != nullptr && second != nullptr);

    juce::MemoryBlock etat;
    premier->getStateInformation(etat);
    ASSERT_GT(etat.getSize(), 0u);

    // A state that the host hands back unchanged reads the same settings.
    second->setStateInformation(etat.getData(), (int) etat.getSize());
    juce::MemoryBlock relu;
    second->getStateInformation(relu);
    EXPECT_EQ(relu, etat);

    // Garbage from a damaged project leaves the instance working.
    const char dechets[] = "\x07\x00\xff\xff\xff\x7f garbage";
    second->setStateInformation(dechets, sizeof(dechets));
    juce::MemoryBlock apres;
    second->getStateInformation(apres);
    EXPECT_EQ(apres, etat);
}

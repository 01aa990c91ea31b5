// The Standalone app measures what comes in: it has no transport, and its
// audio player's play head gives a position on every block that never says
// playing. Driven here through the app's own holder and player, on a device
// whose blocks the test plays.

#include "Autonome.h"
#include "commun/Essai.h"
#include "processeur/VirlondeProcessor.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>

namespace
{
constexpr double FS = 48000.0;
constexpr int BLOC = 480;

// An audio device with two inputs and two outputs whose callback runs when
// the test plays a block, as a driver's thread would call it.
class PeripheriqueEssai : public juce::AudioIODevice
{
public:
    PeripheriqueEssai() : juce::AudioIODevice("Essai", "Essai") {}
    ~PeripheriqueEssai() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "G", "D" }; }
    juce::StringArray getInputChannelNames() override { return { "G", "D" }; }
    juce::Array<double> getAvailableSampleRates() override { return { FS }; }
    juce::Array<int> getAvailableBufferSizes() override { return { BLOC }; }
    int getDefaultBufferSize() override { return BLOC; }

    juce::String open(const juce::BigInteger& entrees, const juce::BigInteger& sorties, double, int) override
    {
        entreesActives = entrees;
        sortiesActives = sorties;
        ouvert = true;
        return {};
    }
    void close() override
    {
        stop();
        ouvert = false;
    }
    bool isOpen() override { return ouvert; }
    void start(juce::AudioIODeviceCallback* nouveau) override
    {
        if (nouveau != nullptr)
            nouveau->audioDeviceAboutToStart(this);
        rappel = nouveau;
    }
    void stop() override
    {
        if (auto* ancien = std::exchange(rappel, nullptr))
            ancien->audioDeviceStopped();
    }
    bool isPlaying() override { return rappel != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return BLOC; }
    double getCurrentSampleRate() override { return FS; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return sortiesActives; }
    juce::BigInteger getActiveInputChannels() const override { return entreesActives; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    // One block of a 997 Hz tone of peak `amplitude` on both inputs.
    bool jouerBloc(double amplitude)
    {
        if (rappel == nullptr)
            return false;
        float entree[2][BLOC], sortie[2][BLOC];
        for (int i = 0; i < BLOC; ++i)
        {
            entree[0][i] = entree[1][i] = (float) (amplitude * std::sin(phase));
            phase += juce::MathConstants<double>::twoPi * 997.0 / FS;
        }
        const float* entrees[2] = { entree[0], entree[1] };
        float* sorties[2] = { sortie[0], sortie[1] };
        rappel->audioDeviceIOCallbackWithContext(entrees, 2, sorties, 2, BLOC, {});
        return std::memcmp(entree, sortie, sizeof(entree)) == 0;
    }

private:
    juce::AudioIODeviceCallback* rappel = nullptr;
    juce::BigInteger entreesActives, sortiesActives;
    bool ouvert = false;
    double phase = 0.0;
};

class TypeEssai : public juce::AudioIODeviceType
{
public:
    TypeEssai() : juce::AudioIODeviceType("Essai") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return { "Essai" }; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* p, bool) const override { return p != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override
    {
        dernier = new PeripheriqueEssai();
        return dernier;
    }
    PeripheriqueEssai* dernier = nullptr;
};
} // namespace

TEST(Autonome, UnTonEntrantEstMesure)
{
    auto porteur = essai::porteurAutonome();
    auto type = std::make_unique<TypeEssai>();
    auto* essaiType = type.get();
    porteur->deviceManager.addAudioDeviceType(std::move(type));
    porteur->deviceManager.setCurrentAudioDeviceType("Essai", true);
    ASSERT_NE(essaiType->dernier, nullptr);
    ASSERT_EQ(porteur->deviceManager.getCurrentAudioDevice(), essaiType->dernier);

    auto& p = essai::processeurDe(*porteur);
    ASSERT_EQ(p.wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    // Three seconds of a -20 dBFS tone come in: the app passes them through
    // and the whole piece reads -20.0 LUFS.
    bool intact = true;
    for (int i = 0; i < (int) (3 * FS) / BLOC; ++i)
        intact = essaiType->dernier->jouerBloc(0.1) && intact;
    EXPECT_TRUE(intact) << "the audio leaves as it came";
    ASSERT_TRUE(essai::attendreQue([&] { return p.copierPublication().dureeAnalysee >= 3.0 - 1e-9; }, 10000))
        << "measured: " << p.copierPublication().dureeAnalysee << " s";
    const auto pub = p.copierPublication();
    EXPECT_TRUE(pub.enLecture);
    EXPECT_TRUE(pub.morceauPublie.valide);
    EXPECT_NEAR(pub.morceauPublie.lufs, -20.0, 0.05);
    EXPECT_EQ(pub.frequencePubliee, FS);
}

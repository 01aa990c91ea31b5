// Block processing seen from the host: the layouts it may ask for, what goes
// into the ring, and the output trim's ramp.

#include "commun/TeteDeLecture.h"
#include "processeur/VirlondeProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Canaux = juce::AudioChannelSet;

VirlondeProcessor::BusesLayout disposition(const Canaux& entree, const Canaux& sortie)
{
    VirlondeProcessor::BusesLayout d;
    d.inputBuses.add(entree);
    d.outputBuses.add(sortie);
    return d;
}
} // namespace

TEST(Bloc, DispositionsAcceptees)
{
    VirlondeProcessor p(tirvane::horlogeSysteme(), false);
    EXPECT_TRUE(p.isBusesLayoutSupported(disposition(Canaux::stereo(), Canaux::stereo())));
    EXPECT_TRUE(p.isBusesLayoutSupported(disposition(Canaux::mono(), Canaux::mono())));
    EXPECT_FALSE(p.isBusesLayoutSupported(disposition(Canaux::mono(), Canaux::stereo())));
    EXPECT_FALSE(p.isBusesLayoutSupported(disposition(Canaux::stereo(), Canaux::mono())));
    EXPECT_FALSE(p.isBusesLayoutSupported(disposition(Canaux::disabled(), Canaux::stereo())));
    EXPECT_FALSE(p.isBusesLayoutSupported(disposition(Canaux::create5point1(), Canaux::create5point1())));
}

TEST(Bloc, CeQuiEntreDansLaFifo)
{
    // Mono: channel 0 on both sides of the ring. Without a transport every
    // block counts as played; a stopped transport writes nothing.
    VirlondeProcessor p(tirvane::horlogeSysteme(), false);
    ASSERT_TRUE(p.setBusesLayout(disposition(Canaux::mono(), Canaux::mono())));
    p.prepareToPlay(48000.0, 64);
    EXPECT_EQ(p.nombreCanaux.load(), 1);
    juce::AudioBuffer<float> tampon(1, 64);
    for (int i = 0; i < 64; ++i)
        tampon.setSample(0, i, 0.01f * (float) (i + 1));
    juce::MidiBuffer midi;
    p.processBlock(tampon, midi);
    EXPECT_TRUE(p.enLecture.load());
    ASSERT_EQ(p.FifoEchantillons.getNumReady(), 64);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ(p.fifoGauche[(size_t) i], tampon.getSample(0, i));
        EXPECT_EQ(p.fifoDroite[(size_t) i], tampon.getSample(0, i));
    }

    essai::TeteDeLecture tete;
    tete.joue = false;
    p.setPlayHead(&tete);
    p.processBlock(tampon, midi);
    EXPECT_FALSE(p.enLecture.load());
    EXPECT_EQ(p.FifoEchantillons.getNumReady(), 64);
    EXPECT_EQ(p.echantillonsEcrits.load(), 64);
    p.setPlayHead(nullptr);
}

TEST(Bloc, RampeDuGainDeSortie)
{
    VirlondeProcessor p(tirvane::horlogeSysteme(), false);
    p.prepareToPlay(48000.0, 480);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> tampon(2, 480), original(2, 480);
    juce::Random hasard(3);
    const auto bloc = [&] {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 480; ++i)
                original.setSample(c, i, hasard.nextFloat() - 0.5f);
        tampon.makeCopyOf(original);
        p.processBlock(tampon, midi);
    };

    // Toward half the gain: 480 samples are a fifth of 50 ms, so the first
    // block goes from 1 to 0.9, linearly, on every channel.
    p.gainSortieDb = (float) juce::Decibels::gainToDecibels(0.5);
    bloc();
    for (int c = 0; c < 2; ++c)
        for (const int i : { 0, 240, 479 })
            EXPECT_NEAR(tampon.getSample(c, i), original.getSample(c, i) * (1.0f - 0.1f * (float) i / 480.0f), 1e-5f)
                << c << " " << i;
    for (int k = 0; k < 200; ++k)
        bloc();
    EXPECT_NEAR(tampon.getSample(1, 100), original.getSample(1, 100) * 0.5f, 1e-6f);

    // Back to 0 dB: within 1e-5 of unity (the 49th block) the ramp lands on
    // exactly 1 and the audio leaves bit for bit again.
    p.gainSortieDb = 0.0f;
    for (int k = 0; k < 55; ++k)
        bloc();
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(std::memcmp(tampon.getReadPointer(c), original.getReadPointer(c), 480 * sizeof(float)), 0);

    // A block longer than 50 ms reaches the target within the block; the
    // trim is clamped to −24..+6 dB.
    p.gainSortieDb = 40.0f;
    tampon.setSize(2, 4800);
    original.setSize(2, 4800);
    original.clear();
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(original.getWritePointer(c), 0.1f, 4800);
    tampon.makeCopyOf(original);
    p.processBlock(tampon, midi);
    tampon.makeCopyOf(original);
    p.processBlock(tampon, midi);
    EXPECT_NEAR(tampon.getSample(0, 0), 0.1f * juce::Decibels::decibelsToGain(6.0f), 1e-6f);
    EXPECT_NEAR(tampon.getSample(1, 4799), 0.1f * juce::Decibels::decibelsToGain(6.0f), 1e-6f);
}

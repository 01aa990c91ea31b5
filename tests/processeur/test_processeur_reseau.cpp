// The processor owns the loopback server for its whole life.

#include "commun/Essai.h"
#include "pairs/FrereScripte.h"
#include "processeur/VirlondeProcessor.h"
#include "reseau/Chef.h"
#include "reseau/Port.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TEST(ProcesseurReseau, LeServeurAccueilleUnFrereEtSeFermeAvecLeProcesseur)
{
    // Declared outside the inner block so the number outlives the processor and can be probed once
    // it is gone.
    int port = 0;
    {
        VirlondeProcessor p;
        ASSERT_NE(p.serveur, nullptr);
        port = p.serveur->port;
        ASSERT_GE(port, tirvane::reseau::premierPort());
        ASSERT_LE(port, tirvane::reseau::premierPort() + 5);

        pairs::FrereScripte frere("Tirvane EQ", "Basse", { { "gain", "Gain", -24.0, 24.0, 0.0, 0 } });
        ASSERT_TRUE(frere.connecter(port));
        // The connection is handled apart from this thread, so the instance list is polled rather
        // than read once.
        ASSERT_TRUE(essai::attendreQue([&] { return p.serveur->instances().size() == 1; }));
        EXPECT_EQ(p.serveur->instances()[0].numero, 1);
        // 3.5 lies inside the declared -24 to 24 and is exact in both float and double, so the
        // strict equality below can hold.
        p.serveur->reglerBrut(1, "gain", 3.5f);
        EXPECT_TRUE(essai::attendreQue([&] { return frere.brut("gain") == 3.5; }));
    }
    // Destroyed with the processor: nothing listens on its port any more.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in adresse {};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons((uint16_t) port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_NE(::connect(s, (sockaddr*) &adresse, sizeof(adresse)), 0);
    ::close(s);
}

TEST(ProcesseurReseau, SansPortLibreLAnalyseFonctionneQuandMeme)
{
    // Six processors take the six ports; the seventh has none and still measures.
    std::vector<std::unique_ptr<VirlondeProcessor>> occupants;
    // The vector keeps the six alive until the test ends; a processor destroyed earlier would give
    // its port back.
    for (int i = 0; i < 6; ++i)
        occupants.push_back(std::make_unique<VirlondeProcessor>());
    VirlondeProcessor p;
    // Port 0 means no port was obtained, yet the server object still exists.
    EXPECT_EQ(p.serveur->port, 0);

    p.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> tampon(2, 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 200; ++i)
    {
        // Each block is constant and the sign flips between blocks: a square wave with a period of
        // 1024 samples, about 47 Hz, lasting 200 * 512 / 48000 = 2.13 s.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(tampon.getWritePointer(c), (i % 2) ? 0.1f : -0.1f, 512);
        p.processBlock(tampon, midi);
    }
    EXPECT_TRUE(essai::attendreQue([&] { return p.copierPublication().morceauPublie.valide; }));
}

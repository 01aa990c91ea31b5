// The Standalone app on JACK: a JACK server of its own with the dummy
// backend (no sound card), a small JACK client that plays a tone, and the
// app's holder on JUCE's JACK device, its input connected to the tone.

#include "Autonome.h"
#include "commun/Essai.h"
#include "processeur/VirlondeProcessor.h"

#include <jack/jack.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
void silence(const char*) {}

// One JACK server per test, under a name of its own (JACK_DEFAULT_SERVER is
// what every client of this process reads), so parallel tests never meet.
class ServeurJack
{
public:
    ServeurJack()
    {
        nom = "quendril-essai-" + juce::String(getpid()) + "-" + juce::String(juce::Random().nextInt(1 << 30));
        setenv("JACK_DEFAULT_SERVER", nom.toRawUTF8(), 1);
        // The dummy backend has no device to reserve on the session bus.
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        // libjack's own messages while the server is not up yet.
        jack_set_error_function(silence);
        jack_set_info_function(silence);

        const char* arguments[] = { "jackd", "-n", nom.toRawUTF8(), "--no-realtime", "-d", "dummy", "-r", "48000",
                                    "-p",    "512", nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int erreur = posix_spawnp(&pid, "jackd", &actions, nullptr, const_cast<char**>(arguments), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (erreur != 0)
        {
            pid = -1;
            raison = "jackd introuvable (paquet jackd2)";
            return;
        }
        const bool pret = essai::attendreQue(
            [&]
            {
                if (int etat = 0; waitpid(pid, &etat, WNOHANG) == pid)
                {
                    pid = -1;
                    return true;
                }
                jack_status_t statut {};
                if (auto* client = jack_client_open("sonde", JackNoStartServer, &statut))
                {
                    jack_client_close(client);
                    demarre = true;
                }
                return demarre;
            },
            15000);
        if (! pret || ! demarre)
            raison = pid < 0 ? "jackd s'est arrêté au démarrage" : "jackd ne répond pas";
    }

    ~ServeurJack()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            // A server that ignores the request is not left behind.
            if (! essai::attendreQue([&] { return waitpid(pid, nullptr, WNOHANG) == pid; }, 5000))
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
        unsetenv("JACK_DEFAULT_SERVER");
    }

    bool demarre = false;
    juce::String raison;

private:
    juce::String nom;
    pid_t pid = -1;
};

// A JACK client with two outputs that play a 997 Hz tone of peak 0.1 (a
// stereo tone at -20 dBFS: -20.0 LUFS).
class ClientTon
{
public:
    explicit ClientTon(const char* nom)
    {
        jack_status_t statut {};
        client = jack_client_open(nom, JackNoStartServer, &statut);
        if (client == nullptr)
            return;
        pas = juce::MathConstants<double>::twoPi * 997.0 / jack_get_sample_rate(client);
        sorties[0] = jack_port_register(client, "sortie_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        sorties[1] = jack_port_register(client, "sortie_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, traiter, this);
        actif = sorties[0] != nullptr && sorties[1] != nullptr && jack_activate(client) == 0;
    }
    ~ClientTon()
    {
        if (client != nullptr)
            jack_client_close(client);
    }

    bool actif = false;

private:
    static int traiter(jack_nframes_t n, void* moi)
    {
        auto& c = *static_cast<ClientTon*>(moi);
        auto* g = static_cast<float*>(jack_port_get_buffer(c.sorties[0], n));
        auto* d = static_cast<float*>(jack_port_get_buffer(c.sorties[1], n));
        for (jack_nframes_t i = 0; i < n; ++i)
        {
            g[i] = d[i] = (float) (0.1 * std::sin(c.phase));
            c.phase = std::fmod(c.phase + c.pas, juce::MathConstants<double>::twoPi);
        }
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* sorties[2] {};
    double phase = 0.0, pas = 0.0;
};

juce::AudioIODeviceType* typeJack(juce::AudioDeviceManager& appareils)
{
    for (auto* type : appareils.getAvailableDeviceTypes())
        if (type->getTypeName() == "JACK")
            return type;
    return nullptr;
}
} // namespace

TEST(AutonomeJack, SansServeurLAppDemarreCommeAvant)
{
    // JACK is offered, but with no server it has no device, so the app does
    // not pick it and opens what it opened before.
    setenv("JACK_DEFAULT_SERVER", ("quendril-absent-" + juce::String(getpid())).toRawUTF8(), 1);
    const juce::ScopeGuard oublier { [] { unsetenv("JACK_DEFAULT_SERVER"); } };
    jack_set_error_function(silence);
    jack_set_info_function(silence);
    auto porteur = essai::porteurAutonome();
    auto* jack = typeJack(porteur->deviceManager);
    ASSERT_NE(jack, nullptr) << "the Standalone is built without JACK";
    jack->scanForDevices();
    EXPECT_TRUE(jack->getDeviceNames(true).isEmpty());
    EXPECT_TRUE(jack->getDeviceNames(false).isEmpty());
    EXPECT_NE(porteur->deviceManager.getCurrentAudioDeviceType(), "JACK");
    EXPECT_NE(porteur->processor, nullptr);
}

TEST(AutonomeJack, UnTonVenuDeJackEstMesure)
{
    ServeurJack serveur;
    if (! serveur.demarre)
        GTEST_SKIP() << "pas de serveur JACK sur cette machine : " << serveur.raison;
    ClientTon ton("ton-essai");
    ASSERT_TRUE(ton.actif);

    auto porteur = essai::porteurAutonome();
    auto& appareils = porteur->deviceManager;
    ASSERT_NE(typeJack(appareils), nullptr) << "the Standalone is built without JACK";
    if (appareils.getCurrentAudioDeviceType() != "JACK")
        appareils.setCurrentAudioDeviceType("JACK", true);
    typeJack(appareils)->scanForDevices();
    juce::AudioDeviceManager::AudioDeviceSetup reglage;
    reglage.inputDeviceName = "ton-essai";
    reglage.outputDeviceName = "system";
    ASSERT_EQ(appareils.setAudioDeviceSetup(reglage, true), "");
    ASSERT_NE(appareils.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ(appareils.getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits(), 2);

    auto& p = essai::processeurDe(*porteur);
    ASSERT_TRUE(essai::attendreQue([&] { return p.copierPublication().dureeAnalysee >= 2.0; }, 20000))
        << "measured: " << p.copierPublication().dureeAnalysee << " s";
    const auto pub = p.copierPublication();
    EXPECT_TRUE(pub.enLecture);
    EXPECT_TRUE(pub.morceauPublie.valide);
    EXPECT_NEAR(pub.morceauPublie.lufs, -20.0, 0.1);
    EXPECT_EQ(pub.frequencePubliee, 48000.0);
    porteur.reset();
}

/*
 * Prepares a test process and waits on its message loop. The choices of ports and of journal path
 * leave through environment variables, so they must be made before the code that reads them runs,
 * and a value already set from outside wins. The waits share one polling loop: the message barrier
 * posts a marker, then polls for it until the default delay runs out.
 */
#include "commun/Essai.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <netinet/in.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <juce_events/juce_events.h>

namespace essai
{

namespace
{
bool portLibre(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in adresse {};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons((uint16_t) port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool libre = ::bind(s, (sockaddr*) &adresse, sizeof(adresse)) == 0;
    ::close(s);
    return libre;
}
} // namespace

void choisirPortsLibres()
{
    if (std::getenv("TIRVANE_PORT_ESSAI") != nullptr)
        return;
    // Multiplying by an odd number modulo 2^32 is one to one, so two different process ids never
    // give the same seed.
    std::mt19937 hasard((unsigned) ::getpid() * 2654435761u);
    for (int essai = 0; essai < 200; ++essai)
    {
        // The first port lies from 20000 to 59999, so the sixth is at most 60004, below the 65535
        // limit.
        const int premier = 20000 + (int) (hasard() % 40000u);
        bool libres = true;
        for (int i = 0; i < 6 && libres; ++i)
            libres = portLibre(premier + i);
        if (libres)
        {
            ::setenv("TIRVANE_PORT_ESSAI", std::to_string(premier).c_str(), 1);
            return;
        }
    }
}

DossierTemporaire::DossierTemporaire(const char* prefixe)
{
    const auto modele = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile(juce::String(prefixe) + "-XXXXXX")
                            .getFullPathName();
    // mkdtemp writes the final name over the six X, so it needs a writable copy.
    std::string chemin(modele.toRawUTF8());
    if (::mkdtemp(chemin.data()) == nullptr)
        throw std::runtime_error("dossier temporaire impossible à créer : " + chemin);
    dossier = juce::File(juce::String::fromUTF8(chemin.c_str()));
}

DossierTemporaire::~DossierTemporaire()
{
    dossier.deleteRecursively();
}

void journalHorsDuDossierUtilisateur(const DossierTemporaire& dossier)
{
    if (std::getenv("TIRVANE_JOURNAL_MIX") != nullptr)
        return;
    const auto fichier = dossier.fichier("mix-auto-derniere-ecoute.json");
    ::setenv("TIRVANE_JOURNAL_MIX", fichier.getFullPathName().toRawUTF8(), 1);
}

bool attendreQue(const std::function<bool()>& condition, int delaiMs)
{
    const auto fin = juce::Time::getMillisecondCounterHiRes() + delaiMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > fin)
            return condition();
        // On the message thread a sleep would hold back the very messages the condition may wait
        // for, so the loop runs in 2 ms slices.
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
        else
            juce::Thread::sleep(1);
    }
    return true;
}

bool viderMessages(int tours)
{
    for (int i = 0; i < tours; ++i)
    {
        // Shared with the callback, because a marker delivered after a timeout still writes to it.
        auto livre = std::make_shared<std::atomic<bool>>(false);
        juce::MessageManager::callAsync([livre] { livre->store(true); });
        if (! attendreQue([livre] { return livre->load(); }))
            return false;
    }
    return true;
}

} // namespace essai

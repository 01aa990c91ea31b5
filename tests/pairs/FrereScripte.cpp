/*
 * Plays a sibling plug-in on two threads: the client's reader reacts to incoming messages, and an
 * optional second thread sends measurements at a fixed pace. Both share the parameters, track and
 * listening state under one lock, which is held while a message is built and released before it is
 * sent. A listening request is only noted on arrival; its progress and result are attached to the
 * measurements that follow. Stopping uses a separate lock and condition variable, so it can
 * interrupt the wait between two sends.
 */
#include "pairs/FrereScripte.h"

#include "reseau/Message.h"

#include <chrono>

namespace pairs
{

using tirvane::reseau::chargeDe;
using tirvane::reseau::objet;

double microsecondesMonotones()
{
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

FrereScripte::FrereScripte(juce::String p, juce::String pi, std::vector<ParametreFrere> params)
    : plugin(std::move(p)), piste(std::move(pi)), parametres(std::move(params))
{
}

FrereScripte::~FrereScripte()
{
    // The measuring thread sends through client, so it is joined before the socket is closed.
    arreter();
    client.fermer();
}

bool FrereScripte::connecter(int port)
{
    if (! client.connecter(port))
        return false;
    client.ecouter([this](const std::string& charge) { recevoir(charge); });
    return true;
}

bool FrereScripte::envoyer(const juce::var& message) { return client.envoyerTrame(chargeDe(message)); }

void FrereScripte::recevoir(const std::string& charge)
{
    const auto message = juce::JSON::parse(juce::String::fromUTF8(charge.data(), (int) charge.size()));
    const auto type = message.getProperty("type", {}).toString();
    if (type == "bienvenue")
    {
        juce::var bonjour;
        {
            const std::lock_guard<std::mutex> garde(verrou);
            bonjour = bonjourFrere(plugin, piste, parametres);
        }
        envoyer(bonjour);
    }
    else if (type == "regler")
    {
        juce::var publication;
        {
            const std::lock_guard<std::mutex> garde(verrou);
            // Applied and described under the same lock, so the published values include this
            // change. An unknown id changes nothing but is still counted and answered with a
            // publication.
            appliquerRegler(parametres, message);
            publication = objet({ { "type", "parametres" }, { "parametres", descripteursDe(parametres) } });
        }
        // Raised before sending, so whoever receives the publication finds the count already up to
        // date.
        ++reglages;
        envoyer(publication);
    }
    else if (type == "ecoute-chef")
    {
        {
            const std::lock_guard<std::mutex> garde(verrou);
            // A new request replaces the open one and restarts the step count; a missing `n` reads
            // as 0, which leaves no request open.
            ecouteN = (int) message.getProperty("n", 0);
            ecouteEtapes = 0;
            ecouteInstrument = message.hasProperty("instrument") ? message.getProperty("instrument", {}).toString()
                                                                 : message.getProperty("ou", {}).toString();
        }
        // The acknowledgement goes out at once, not at the next period.
        envoyerMesures();
    }
}

bool FrereScripte::envoyerMesures()
{
    // Numbers the message being built, so the first one carries 0.1 seconds; the counter itself
    // moves only once the send succeeds.
    const int k = mesures.load() + 1;
    juce::Array<juce::var> bandes;
    for (int i = 0; i < 6; ++i)
        bandes.add(-8.0 - i);
    auto message = objet({ { "type", "mesures" },
                           { "lufs", -14.0 },
                           { "bandes", bandes },
                           { "secondes", 0.1 * k },
                           { "crete", -1.0 },
                           { "entree", -12.0 },
                           { "reduction", 0.0 },
                           { "reductionCrete", 0.0 },
                           { "envoiUs", microsecondesMonotones() } });
    {
        const std::lock_guard<std::mutex> garde(verrou);
        if (ecouteN > 0)
        {
            // Compared before the increment: with etapesAvantFin at 1, the first message says not
            // finished and the second says finished. ecouteN isn't cleared, so later messages
            // repeat the finished answer until another request arrives.
            const bool fini = ecouteEtapes++ >= etapesAvantFin.load();
            juce::var resultat;
            if (fini)
            {
                auto reglagesProposes = objet({});
                // Proposes each parameter's minimum, a result a test can predict from the
                // descriptors.
                for (const auto& p : parametres)
                    reglagesProposes.getDynamicObject()->setProperty(p.id, p.minimum);
                resultat = objet({ { "reglages", reglagesProposes }, { "resume", juce::String::fromUTF8("Réglages d'essai") } });
            }
            message.getDynamicObject()->setProperty("ecouteChef", reponseEcoute(ecouteN, fini, resultat));
        }
    }
    const bool envoye = envoyer(message);
    if (envoye)
        ++mesures;
    return envoye;
}

bool FrereScripte::envoyerPiste(const juce::String& nouvelle)
{
    {
        const std::lock_guard<std::mutex> garde(verrou);
        piste = nouvelle;
    }
    return envoyer(objet({ { "type", "piste" }, { "piste", nouvelle } }));
}

void FrereScripte::demarrerMesures(double periodeMs, double decalageMs)
{
    filMesures = std::thread(
        [this, periodeMs, decalageMs]
        {
            using namespace std::chrono;
            auto prochaine = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double, std::milli>(decalageMs));
            std::unique_lock<std::mutex> verrouillage(verrouArret);
            while (! arret)
            {
                // Deadlines advance from the previous deadline, not from the end of the send, so
                // sending time doesn't add up as drift. With a period of 100 ms and an offset of
                // 30, messages are due at 130, 230 and 330 ms.
                prochaine += duration_cast<steady_clock::duration>(duration<double, std::milli>(periodeMs));
                if (reveil.wait_until(verrouillage, prochaine, [this] { return arret; }))
                    break;
                // Released during the send, which may block, so arreter() can set its flag without
                // waiting for the socket.
                verrouillage.unlock();
                const bool envoye = envoyerMesures();
                verrouillage.lock();
                if (! envoye)
                    break;
            }
        });
}

void FrereScripte::arreter()
{
    {
        // Changing the flag under the lock keeps the notification from falling between the
        // thread's check and its wait, where it would be missed until the next deadline.
        const std::lock_guard<std::mutex> garde(verrouArret);
        arret = true;
    }
    reveil.notify_all();
    if (filMesures.joinable())
        filMesures.join();
}

double FrereScripte::brut(const juce::String& id) const
{
    const std::lock_guard<std::mutex> garde(verrou);
    for (const auto& p : parametres)
        if (p.id == id)
            return p.brut;
    // An unknown id gives 0.0, which looks the same as a parameter set to zero.
    return 0.0;
}

juce::String FrereScripte::instrumentDemande() const
{
    const std::lock_guard<std::mutex> garde(verrou);
    return ecouteInstrument;
}

} // namespace pairs

/*
 * Plays the companion's side of the conversation from the client's reading thread. Each payload is
 * parsed, greeted or recorded, and then answered through reponseCompagnon() according to the fault
 * switches. Requests are kept under a lock and the soloed track in an atomic, so a test thread can
 * look at them meanwhile.
 */
#include "pairs/CompagnonScripte.h"

#include "reseau/Message.h"

namespace pairs
{

using tirvane::reseau::chargeDe;
using tirvane::reseau::objet;

CompagnonScripte::CompagnonScripte(std::vector<PisteHote> p) : pistes(std::move(p)) {}

// Joins the reading thread while the list, lock and tracks that repondre() uses still exist;
// client is declared before them, so it would otherwise be destroyed after them.
CompagnonScripte::~CompagnonScripte() { client.fermer(); }

bool CompagnonScripte::connecter(int port)
{
    if (! client.connecter(port))
        return false;
    client.ecouter([this](const std::string& charge) { repondre(charge); });
    return true;
}

std::vector<std::string> CompagnonScripte::requetes() const
{
    const std::lock_guard<std::mutex> garde(verrou);
    return recues;
}

void CompagnonScripte::repondre(const std::string& charge)
{
    const auto message = juce::JSON::parse(juce::String::fromUTF8(charge.data(), (int) charge.size()));
    const auto type = message.getProperty("type", {}).toString();
    if (type == "bienvenue")
    {
        client.envoyerTrame(chargeDe(objet({ { "type", "bonjour" },
                                             { "id", "compagnon-1" },
                                             { "plugin", "Tirvane Mix" },
                                             { "role", "table" },
                                             { "version", "1.0.0" },
                                             { "logiciel", "Hote d'essai" } })));
        return;
    }
    {
        const std::lock_guard<std::mutex> garde(verrou);
        recues.push_back(type.toStdString());
    }
    if (type == "solo")
        pisteSolo.store((int) message.getProperty("piste", -1));
    if (type == "solos-off")
        pisteSolo.store(-1);

    // Tested after recording, so a message without `n`, or one met with silence, still shows in
    // requetes() and still moves the solo.
    if (message.getProperty("n", {}).isVoid() || silence.load())
        return;
    if (deconnecter.load())
    {
        // This runs on the reading thread, where fermer() would try to join itself.
        client.couper();
        return;
    }
    Issue issue;
    issue.ok = ! refuser.load();
    issue.resultats = commeDemande(message);
    const auto reponse = reponseCompagnon(message, listePistes(pistes), issue, mauvaisN.load());
    if (! reponse.isVoid())
        client.envoyerTrame(chargeDe(reponse));
}

} // namespace pairs

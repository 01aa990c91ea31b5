#include "pairs/CompagnonScripte.h"

#include "reseau/Message.h"

namespace pairs
{

using tirvane::reseau::chargeDe;
using tirvane::reseau::objet;

CompagnonScripte::CompagnonScripte(std::vector<PisteHote> p) : pistes(std::move(p)) {}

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

    const auto n = message.getProperty("n", {});
    if (n.isVoid() || silence.load())
        return;
    if (deconnecter.load())
    {
        client.couper();
        return;
    }
    const juce::var nReponse = mauvaisN.load() ? juce::var((int) n + 1000) : n;
    const bool ok = ! refuser.load();
    juce::Array<juce::var> liste;
    for (const auto& p : pistes)
        liste.add(objet({ { "piste", p.piste }, { "nom", p.nom }, { "db", p.db }, { "valeur", p.valeur } }));
    juce::var reponse;
    if (type == "inventaire")
        reponse = objet({ { "type", "pistes" }, { "pistes", liste }, { "n", nReponse } });
    else if (type == "lecture")
        reponse = objet({ { "type", "lecture-faite" }, { "ok", ok }, { "cycle", true }, { "n", nReponse } });
    else if (type == "solo")
        reponse = objet({ { "type", "solo-fait" }, { "ok", ok }, { "n", nReponse } });
    else if (type == "solos-off")
        reponse = objet({ { "type", "solos-off-fait" }, { "ok", ok }, { "n", nReponse } });
    else if (type == "faders" || type == "placer")
    {
        juce::Array<juce::var> resultats;
        if (const auto* reglages = message.getProperty("reglages", {}).getArray())
            for (const auto& r : *reglages)
                resultats.add(objet({ { "piste", r.getProperty("piste", 0) },
                                      { "valeur", r.getProperty("valeur", 0) },
                                      { "db", r.getProperty("db", 0.0) } }));
        reponse = type == "faders" ? objet({ { "type", "faders-faits" }, { "resultats", resultats }, { "n", nReponse } })
                                   : objet({ { "type", "placer-fait" }, { "n", nReponse } });
    }
    else
        return;
    // The track list rides along in every answer, so the last message
    // always says which tracks there are.
    reponse.getDynamicObject()->setProperty("pistes", liste);
    client.envoyerTrame(chargeDe(reponse));
}

} // namespace pairs

#include "studio/ReseauStudio.h"

#include "reseau/Message.h"

#include <algorithm>

namespace studio
{

using tirvane::reseau::Instance;

namespace
{
// What the other end reads: the message written as the wire's JSON and
// parsed back, so nothing is shared between the two ends and a value the
// wire cannot carry arrives as it would.
juce::var parLeFil(const juce::var& message)
{
    const auto charge = tirvane::reseau::chargeDe(message);
    return tirvane::reseau::messageDepuisCharge(charge.data(), charge.size());
}
} // namespace

Reseau::Reseau(const tirvane::Horloge& h) : horloge(h) {}

Reseau::Connexion* Reseau::parNumero(int numero)
{
    if (numero <= 0)
        return nullptr;
    for (auto& [id, c] : connexions)
        if (c.ouverte && c.instance.numero == numero)
            return &c;
    return nullptr;
}

const Reseau::Connexion* Reseau::parNumero(int numero) const
{
    return const_cast<Reseau*>(this)->parNumero(numero);
}

std::vector<Instance> Reseau::instances() const
{
    std::vector<Instance> liste;
    liste.reserve(connexions.size());
    for (const auto& [id, c] : connexions)
        if (c.ouverte && c.instance.plugin.isNotEmpty())
            liste.push_back(c.instance);
    std::sort(liste.begin(), liste.end(), [](const Instance& a, const Instance& b) { return a.numero < b.numero; });
    return liste;
}

void Reseau::envoyer(int numero, const juce::var& message)
{
    if (parNumero(numero) == nullptr)
    {
        ++perdus;
        return;
    }
    Envoi envoi { numero, parLeFil(message) };
    journal.push_back(envoi);
    aLivrer.push_back(std::move(envoi));
}

void Reseau::reglerBrut(int numero, const juce::String& parametre, float valeur)
{
    envoyer(numero, tirvane::reseau::reglageBrut(parametre, valeur));
}

int Reseau::connecter()
{
    const int id = prochaineConnexion++;
    connexions[id];
    return id;
}

int Reseau::recevoir(int connexion, const juce::var& message)
{
    const auto trouvee = connexions.find(connexion);
    if (trouvee == connexions.end() || ! trouvee->second.ouverte)
        return 0;
    auto& instance = trouvee->second.instance;
    if (instance.numero == 0)
        instance.numero = prochainNumero++;
    tirvane::reseau::classer(instance, parLeFil(message), horloge.maintenantMs());
    return instance.numero;
}

int Reseau::brancher(const juce::var& bonjour)
{
    return recevoir(connecter(), bonjour);
}

void Reseau::debrancher(int numero)
{
    if (auto* c = parNumero(numero))
    {
        c->ouverte = false;
        c->surMessage = nullptr;
        aLivrer.erase(std::remove_if(aLivrer.begin(), aLivrer.end(), [numero](const Envoi& e) { return e.numero == numero; }),
                      aLivrer.end());
    }
}

int Reseau::connexionDe(int numero) const
{
    for (const auto& [id, c] : connexions)
        if (c.ouverte && c.instance.numero == numero && numero > 0)
            return id;
    return 0;
}

void Reseau::ecouter(int numero, std::function<void(const juce::var&)> surMessage)
{
    if (auto* c = parNumero(numero))
        c->surMessage = std::move(surMessage);
}

void Reseau::livrer()
{
    std::vector<Envoi> lot;
    lot.swap(aLivrer);
    for (const auto& envoi : lot)
        // Looked up again for each: an earlier handler may have hung up.
        if (auto* c = parNumero(envoi.numero); c != nullptr && c->surMessage)
        {
            const auto surMessage = c->surMessage; // may replace itself
            surMessage(envoi.message);
        }
}

std::vector<juce::var> Reseau::envoisA(int numero) const
{
    std::vector<juce::var> liste;
    for (const auto& e : journal)
        if (e.numero == numero)
            liste.push_back(e.message);
    return liste;
}

std::vector<Reseau::Envoi> Reseau::envoisDeType(const juce::String& type) const
{
    std::vector<Envoi> liste;
    for (const auto& e : journal)
        if (tirvane::reseau::typeDe(e.message) == type)
            liste.push_back(e);
    return liste;
}

} // namespace studio

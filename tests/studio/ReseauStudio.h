#pragma once

// The instance network of the studio, in process: the conductor's
// `ReseauMix` on one side, the peers of the studio on the other. Each peer
// message goes through the wire's JSON text and is filed with the server's
// own `classer`, so the registry behaves exactly as the real one: numbers
// from 1 at the first message and never reused, the last message only, both
// stamps on the studio clock, a "parametres" or "piste" that leaves
// `dernierMessage` alone, only introduced peers listed, a message whose
// wire text is over the frame bound closing its connection.

#include "chefmix/Interfaces.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace studio
{

class Pair;

class Reseau final : public ReseauMix
{
public:
    explicit Reseau(const tirvane::Horloge& horloge);

    // ---- The conductor's side.
    std::vector<tirvane::reseau::Instance> instances() const override;
    std::optional<tirvane::reseau::Instance> instance(int numero) const override;
    std::optional<tirvane::reseau::Instance> premierDuRole(const juce::String& role) const override;
    tirvane::reseau::FinConnexion finConnexion(int numero) const override;
    void envoyer(int numero, const juce::var& message) override;
    void reglerBrut(int numero, const juce::String& parametre, float valeur) override;

    // ---- The peers' side.
    // A new connection. It has no number until its first message.
    int connecter();
    // One message of a connection, filed at the clock's time; returns the
    // peer's number (given now when this is its first message), 0 when the
    // connection is closed. A message whose wire text is over the frame bound
    // (CHARGE_MAX) is not filed: it closes the connection, as the server
    // does, and 0 is returned.
    int recevoir(int connexion, const juce::var& message);
    // A new connection whose first message is `bonjour`; returns its number.
    int brancher(const juce::var& bonjour);
    // A peer connected both ways: what it sends is received on a new
    // connection, opened by its `bonjour`, and what the conductor sends it
    // reaches its `recevoir`. Returns its number.
    int brancher(Pair& pair);
    // The peer with this number hangs up: unlisted at once; what was sent
    // to it and not yet delivered is dropped.
    void debrancher(int numero);
    // The connection of a listed or filed peer, 0 none.
    int connexionDe(int numero) const;

    // What a peer does with each message the conductor sent it, when the
    // studio delivers it (livrer). Replaces any earlier handler.
    void ecouter(int numero, std::function<void(const juce::var&)> surMessage);
    // Hands every message sent since the last call to its peer's handler, in
    // sending order. Messages sent while delivering wait for the next call.
    void livrer();

    // ---- What the conductor sent.
    struct Envoi
    {
        int numero = 0;
        juce::var message; // as the peer reads it, after the wire's JSON
    };
    // Every message, in order, since construction or the last oublier().
    const std::vector<Envoi>& envois() const
    {
        lireEcrits();
        return journal;
    }
    // Those sent to one peer, in order.
    std::vector<juce::var> envoisA(int numero) const;
    // Those of one type, to anyone.
    std::vector<Envoi> envoisDeType(const juce::String& type) const;
    void oublierEnvois()
    {
        ecrits.clear();
        journal.clear();
        ecritsLus = 0;
    }

    // Messages sent to a number nobody has (the real server drops them too).
    int perdus = 0;

private:
    struct Connexion
    {
        bool ouverte = true;
        tirvane::reseau::Instance instance;
        std::function<void(const juce::var&)> surMessage;
        tirvane::reseau::FinConnexion fin = tirvane::reseau::FinConnexion::aucune; // once closed, why
    };

    const tirvane::Horloge& horloge;
    int prochaineConnexion = 1;
    int prochainNumero = 1;
    std::map<int, Connexion> connexions; // by connection id
    std::map<int, int> connexionDuNumero; // numbers are never reused
    // A message as the wire carries it. Sending only writes it, as the real
    // server does; the peer's side reads it when it is delivered, and the
    // journal when a test asks.
    struct Ecrit
    {
        int numero = 0;
        std::shared_ptr<const std::string> texte;
    };
    std::vector<Ecrit> ecrits;
    mutable std::vector<Envoi> journal; // `ecrits` read, up to `ecritsLus`
    mutable std::size_t ecritsLus = 0;
    std::vector<Ecrit> aLivrer;
    void lireEcrits() const;

    // Unlists the connection's peer and drops what was sent to it and not
    // yet delivered.
    void fermer(Connexion& c, tirvane::reseau::FinConnexion fin);
    Connexion* parNumero(int numero);
    const Connexion* parNumero(int numero) const;
};

} // namespace studio

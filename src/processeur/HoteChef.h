/*
 * Two thin adapters implement the conductor's interfaces, one over the processor and one over the
 * server. Neither keeps state of its own: each call goes through the reference given at
 * construction.
 */
#pragma once

// What the mix conductor reaches of the processor and of its server, and
// nothing more: the conductor never sees either class.

#include "chefmix/Interfaces.h"

// Forward declarations are enough here, since the adapters only hold references; the full types
// are needed where the methods are defined.
class VirlondeProcessor;
namespace tirvane::reseau
{
class Chef;
}

class HoteProcesseur final : public HoteMix
{
public:
    explicit HoteProcesseur(VirlondeProcessor& p) : processeur(p) {}

    MesuresPubliees copierMesures() const override;
    ReferencePubliee copierReference() const override;
    int styleMix() const override;
    float cibleLufs() const override;
    bool modeVoix() const override;
    double positionFlux() const override;
    std::optional<double> positionMorceau() const override;
    void remettreAZero() override;
    void annulerGainSortie() override;
    const tirvane::Horloge& horloge() const override;

private:
    // Not owned: the processor must outlive this adapter.
    VirlondeProcessor& processeur;
};

class ReseauChef final : public ReseauMix
{
public:
    explicit ReseauChef(tirvane::reseau::Chef& chef) : serveur(chef) {}

    std::vector<tirvane::reseau::Instance> instances() const override;
    std::optional<tirvane::reseau::Instance> instance(int numero) const override;
    std::optional<tirvane::reseau::Instance> premierDuRole(const juce::String& role) const override;
    tirvane::reseau::FinConnexion finConnexion(int numero) const override;
    void envoyer(int numero, const juce::var& message) override;
    void reglerBrut(int numero, const juce::String& parametre, float valeur) override;
    bool vider(double delaiMaxMs) override;

private:
    // Not owned either: the server must outlive this adapter.
    tirvane::reseau::Chef& serveur;
};

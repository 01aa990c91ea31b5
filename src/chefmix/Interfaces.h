#pragma once

// What the mix conductor needs from the world around it, and nothing more:
// the processor it sits in and the network that reaches the peers. The
// processor and the network server implement these in production; the
// studio of the tests implements them in process, on one manual clock.

#include "analyse/Horloge.h"
#include "analyse/Mesures.h"
#include "reseau/Instance.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The published measurements as the conductor copies them, under the
// processor's publication lock, in one piece.
struct MesuresPubliees
{
    tirvane::Mesures morceau;
    tirvane::Mesures direct;
    bool enLecture = false;
    double dureeAnalysee = 0.0;
    // Where the window behind the live loudness ended, on the scale of
    // HoteMix::positionFlux (s); minus infinity while there is none.
    double finFenetreDirect = tirvane::MOINS_INFINI;
};

// The reference track as the conductor copies it, under the reference lock.
struct ReferencePubliee
{
    bool prete = false;
    tirvane::Mesures mesures;
};

class HoteMix
{
public:
    virtual ~HoteMix() = default;

    virtual MesuresPubliees copierMesures() const = 0;
    virtual ReferencePubliee copierReference() const = 0;

    // The shared settings: style 0 automatic .. 5, loudness target (LUFS),
    // with-vocals profile.
    virtual int styleMix() const = 0;
    virtual float cibleLufs() const = 0;
    virtual bool modeVoix() const = 0;

    // How far the stream of audio the analyser hears has run (s): it moves
    // only while audio flows, and a restart of the measurement does not move
    // it back. Where a change is heard from, and where a reading's audio lies.
    virtual double positionFlux() const = 0;
    // Where the host's play head stood at the start of the latest block the
    // analyser was given (s from the song's start); none while the host
    // gives no position or does not play. A looped section plays the same
    // positions again, which is how a reading finds what the same music
    // sounded like earlier.
    virtual std::optional<double> positionMorceau() const = 0;

    // Restarts the measurement at the current sample.
    virtual void remettreAZero() = 0;
    // Sets the output trim back to 0 dB.
    virtual void annulerGainSortie() = 0;

    // The clock every duration of the conductor is measured on.
    virtual const tirvane::Horloge& horloge() const = 0;
};

class ReseauMix
{
public:
    virtual ~ReseauMix() = default;

    // Copies of the listed peers, by ascending number.
    virtual std::vector<tirvane::reseau::Instance> instances() const = 0;
    // A copy of the listed peer with this number, none when it is not
    // listed. The conductor reads one sibling's values many times a tick;
    // copying the whole registry for each is what this spares.
    virtual std::optional<tirvane::reseau::Instance> instance(int numero) const
    {
        for (auto& i : instances())
            if (i.numero == numero)
                return i;
        return std::nullopt;
    }
    // A copy of the listed peer with the lowest number whose role is
    // `role`; none when none is. Asked at each tick while the conductor
    // waits for the companion: a session has hundreds of peers.
    virtual std::optional<tirvane::reseau::Instance> premierDuRole(const juce::String& role) const
    {
        for (auto& i : instances())
            if (i.role == role)
                return i;
        return std::nullopt;
    }
    // How the connection of the peer with this number ended (`aucune` while
    // it is connected, and for a number unknown): a request pending with a
    // peer that went is over, and this says what to tell the user.
    virtual tirvane::reseau::FinConnexion finConnexion(int numero) const = 0;
    // One message to one peer; nothing when there is none.
    virtual void envoyer(int numero, const juce::var& message) = 0;
    // {"type": "regler", "parametre": parametre, "brut": valeur}.
    virtual void reglerBrut(int numero, const juce::String& parametre, float valeur) = 0;
    // Waits at most `delaiMaxMs` for what was sent to leave; false when some
    // is still waiting then. A network that sends at once has nothing to wait for.
    virtual bool vider(double delaiMaxMs)
    {
        juce::ignoreUnused(delaiMaxMs);
        return true;
    }
};

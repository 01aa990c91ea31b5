#pragma once

// What the companion answers, apart from how it travels: the scripted peer
// over TCP and the studio's companion build their answers here.

#include <juce_core/juce_core.h>

#include <vector>

namespace pairs
{

struct PisteHote
{
    int piste = 0;
    juce::String nom;
    double db = 0.0;
    int valeur = 0;
};

// The tracks as "pistes" lists them.
juce::Array<juce::var> listePistes(const std::vector<PisteHote>& pistes);

// How the host carried out a request.
struct Issue
{
    bool ok = true;
    bool cycle = true;
    // "faders" / "placer": one {piste, valeur, db} per fader set, the
    // positions reached.
    juce::Array<juce::var> resultats;
};

// The faders of a "faders" or "placer" request as if each reached exactly
// what was asked.
juce::Array<juce::var> commeDemande(const juce::var& requete);

// The answer to `requete`: its answer type, its `n` (another one when
// `autreN`), what `issue` says and the track list `pistes` riding along.
// Void for a request without `n` or of a type the companion does not answer.
juce::var reponseCompagnon(const juce::var& requete, const juce::Array<juce::var>& pistes, const Issue& issue,
                           bool autreN = false);

} // namespace pairs

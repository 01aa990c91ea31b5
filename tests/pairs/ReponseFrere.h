#pragma once

// What a sibling says, apart from how it travels: the scripted sibling over
// TCP and the studio's siblings build their messages here.

#include <juce_core/juce_core.h>

#include <vector>

namespace pairs
{

struct ParametreFrere
{
    juce::String id;
    juce::String nom;
    double minimum = 0.0;
    double maximum = 1.0;
    double brut = 0.0;
    int pas = 0;
};

// The descriptors of "bonjour" and "parametres": id, nom, texte, pas,
// valeur (0..1 over the range) and brut.
juce::var descripteursDe(const std::vector<ParametreFrere>& parametres);

// "bonjour" of a sibling of product `plugin` on `piste`.
juce::var bonjourFrere(const juce::String& plugin, const juce::String& piste, const std::vector<ParametreFrere>& parametres);

// Applies a "regler" (by `brut`, else by `valeur` over the range), limited
// to the range; false when no parameter has that id.
bool appliquerRegler(std::vector<ParametreFrere>& parametres, const juce::var& regler);

// The `ecouteChef` object answering request `n`: not yet `fini`, or
// `fini` with `resultat` (when not void) or with `erreur` (when not empty).
juce::var reponseEcoute(int n, bool fini, const juce::var& resultat = {}, const juce::String& erreur = {});

} // namespace pairs

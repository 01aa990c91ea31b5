#pragma once

// What the siblings send, read once into typed records. The conductor's
// rounds work on these records only, never on a sibling's raw message.
//
// One rule for every number a sibling sends: an int, an int64, a double or
// a text that is one whole number, when the wanted type holds it as a finite
// value, is present; anything else is absent (another text, a boolean, an
// object, NaN, an infinity, a double beyond the float range where a float is
// wanted). A reader that needs an absent value skips the message.

#include "reseau/Catalogue.h"
#include "reseau/Instance.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace chefmix
{

// A sibling's number as a double; none when it is not a finite number.
std::optional<double> nombreLu(const juce::var& v);
// A sibling's number as a float (a raw parameter value); none when no
// float holds it as a finite value.
std::optional<float> flottantLu(const juce::var& v);

// A sibling's "mesures", each value present and finite or absent.
struct MesuresFrere
{
    std::optional<double> lufs, secondes, crete, entree, reduction, reductionCrete;
    // Exactly six finite numbers, else absent.
    std::optional<std::array<double, 6>> bandes;
};
// None when the message is not a "mesures".
std::optional<MesuresFrere> lireMesures(const juce::var& message);
// The sibling's last message as a "mesures"; none for any other.
std::optional<MesuresFrere> dernieresMesures(const tirvane::reseau::Instance& instance);

// A sibling's answer to a listening request, read from its `ecouteChef`.
struct ReponseEcoute
{
    juce::var n; // the request's number as sent, compared by `memeNumero`
    bool fini = false;
    bool enErreur = false;
    juce::String erreur;
    // The proposed settings with a finite value, in the order given.
    std::vector<std::pair<juce::String, float>> reglages;
    juce::String resume;
    // Exactly 123 finite numbers, else absent.
    std::optional<std::array<double, tirvane::reseau::catalogue::TAILLE_HISTOGRAMME>> histogramme;
    // The answer as received, kept for the journal only.
    juce::var telle;
};
// The `ecouteChef` object of a message; none when it holds no object there.
std::optional<ReponseEcoute> lireEcoute(const juce::var& message);
// One `ecouteChef` object itself.
ReponseEcoute lireReponseEcoute(const juce::var& ecouteChef);

// The raw value a descriptor list publishes for one parameter: the first
// descriptor with that id that carries `brut`; none when there is none or
// its value is not a finite float.
std::optional<float> brutPublie(const juce::var& parametres, juce::StringRef parametre);
// The same for an instance's list, through the index made when it was filed.
std::optional<float> brutPublie(const tirvane::reseau::Instance& instance, juce::StringRef parametre);

} // namespace chefmix

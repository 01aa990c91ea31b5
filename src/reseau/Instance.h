#pragma once

// One connected peer as the registry knows it, and how each message it
// sends is filed there.

#include <juce_core/juce_core.h>

namespace tirvane::reseau
{

struct Instance
{
    int numero = 0;              // given at the first message, never reused
    juce::String id;             // from "bonjour"
    juce::String plugin;         // product name; empty keeps the peer unlisted
    juce::String role;           // "plugin" or "table"
    juce::String version;
    juce::String piste;          // from "bonjour" or "piste"
    juce::String logiciel;       // host application
    juce::var parametres;        // from "bonjour" or "parametres"
    juce::var dernierMessage;    // the last message of any other type
    juce::uint32 recuA = 0;      // clock ms (32-bit) at the last message of any type
    // Clock ms at the last replacement of `dernierMessage`, 0 before any:
    // a "parametres" or "piste" in between leaves it alone, so a reader
    // polling for a new measurement is not fooled by them.
    double dernierMessageA = 0.0;
    // Payloads refused for their size so far (filed as void messages): a
    // reader waiting for an answer learns that it came and could not be taken.
    int refusesTropGrands = 0;
};

// Files one message into its peer's entry (the number is the caller's):
// "bonjour", "parametres" and "piste" fill fields, anything else (void and
// typeless messages included) replaces `dernierMessage`.
void classer(Instance& instance, const juce::var& message, double maintenantMs);

} // namespace tirvane::reseau

#pragma once

// Messages are JSON objects whose keys keep the order they were set in.
// They are built here and turned into frame payloads and back.

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace tirvane::reseau
{

// A new object with one property per pair, in list order; a repeated key
// replaces the earlier value and keeps its first place. An empty list
// gives `{}`, never a void value.
juce::var objet(std::initializer_list<std::pair<const char*, juce::var>> proprietes);

// {"type": "regler", "parametre": parametre, "brut": valeur}: one raw
// value for a sibling, the float widened to double as it travels.
juce::var reglageBrut(const juce::String& parametre, float valeur);

// The message as one line of JSON, in UTF-8 bytes: the payload of its frame.
std::string chargeDe(const juce::var& message);

// The message carried by a received payload. The text stops at the first
// NUL byte; text that is not UTF-8, or that lireJson refuses (not JSON, or
// beyond one of its limits), gives a void value, filed like any message.
// `tropGrand`, when given, says whether the refusal was for its size (too
// many values or properties, nested too deep): the void value alone cannot.
juce::var messageDepuisCharge(const char* octets, std::size_t n, bool* tropGrand = nullptr);

// The `type` of a message as text: empty when missing or not an object.
juce::String typeDe(const juce::var& message);

} // namespace tirvane::reseau

#pragma once

// One connected peer as the registry knows it, and how each message it
// sends is filed there.

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tirvane::reseau
{

// A descriptor list indexed by parameter id, so that a reader finds one raw
// value without walking the list. For each id (a text), the `brut` of the
// first descriptor with that id that carries one, as it was sent.
struct BrutsParId
{
    // The list indexed: kept alive, its array's address tells whether an
    // instance's list is still this one.
    juce::var source;
    struct Entree
    {
        std::string id; // held inline when short, as most are
        juce::var brut;
    };
    // By the hash of the id's bytes, then id: a search compares numbers in
    // one block of memory (`hachages`, each entry's hash in the same order)
    // and reads one id's bytes.
    std::vector<Entree> parId;
    std::vector<std::size_t> hachages;

    // The raw value of `id` as sent; null when the list holds none.
    const juce::var* trouver(juce::StringRef id) const;
    bool indexe(const juce::var& parametres) const { return source.getArray() == parametres.getArray(); }
};
std::shared_ptr<const BrutsParId> indexerBruts(const juce::var& parametres);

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
    // `parametres` indexed by id, made when it is filed. Read it through
    // `indexe`: an entry whose list was set by other means has none, or an
    // index of another list.
    std::shared_ptr<const BrutsParId> bruts;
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

// How the connection of a peer number ended, as the server saw it go.
enum class FinConnexion
{
    aucune,     // still connected, or a number the server does not know (or no longer remembers)
    tropGrande, // closed by the server: a frame announced more than it reads (CHARGE_MAX)
    autre,      // any other end: the peer hung up, a broken frame, a peer that stopped reading
};

// Files one message into its peer's entry (the number is the caller's):
// "bonjour", "parametres" and "piste" fill fields, anything else (void and
// typeless messages included) replaces `dernierMessage`. `tropGrand`: the
// payload was refused for its size (the message is then void), counted in
// `refusesTropGrands`.
void classer(Instance& instance, const juce::var& message, double maintenantMs, bool tropGrand = false);

} // namespace tirvane::reseau

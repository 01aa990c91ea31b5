#pragma once

// The JSON reader for what peers send. It reads exactly the text the
// framework's parser reads (both quote kinds, every escape, trailing commas,
// text after the top-level value ignored) and gives the same values, but the
// limits are checked while reading, by the reader itself: there is no
// separate pre-scan that could disagree with it about where a string ends.
// Nothing is thrown, and the stack used is bounded by the depth limit.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <mutex>
#include <map>

namespace tirvane::reseau
{

// Arrays and objects open at once. The parser recurses once per level.
constexpr int PROFONDEUR_JSON_MAX = 64;
// Values of one message, containers and their contents alike. Once parsed a
// value weighs up to about 300 bytes (an object holding one property), so
// this bounds what one message holds. The largest real message, the
// parameter list of a sibling, takes 7 values per parameter: a thousand
// parameters fit.
constexpr int VALEURS_JSON_MAX = 8192;
// An object finds each key it is given among those it has, one by one: the
// cost of filling it grows with the square of its size. Real objects have a
// few keys, or one per parameter of a sibling.
constexpr int PROPRIETES_PAR_OBJET_MAX = 1024;
// Object keys are interned for the life of the process by the framework,
// into one sorted table whose insertions get slower as it grows: the keys a
// peer may introduce are bounded in length, per message and for the process.
constexpr int CLE_JSON_OCTETS_MAX = 128;
constexpr int CLES_NOUVELLES_PAR_MESSAGE_MAX = 256;
constexpr int VOCABULAIRE_MAX = 8192;

enum class RefusJson
{
    aucun,
    syntaxe,     // not JSON as the framework reads it
    profondeur,  // nested deeper than PROFONDEUR_JSON_MAX
    valeurs,     // more than VALEURS_JSON_MAX values
    proprietes,  // an object given more than PROPRIETES_PAR_OBJET_MAX properties
    cle,         // a key longer than CLE_JSON_OCTETS_MAX bytes
    vocabulaire, // too many keys never seen before
    nombre,      // an integer beyond 64 bits (the framework reads it wrong)
    minus,       // a minus sign not followed by a digit (the framework reads past it)
};

// The object keys admitted so far, each held so that the framework's pool
// keeps it: none of them becomes garbage for the pool to collect, so its
// table grows by what this admits and no more. A key seen before is handed
// out as the identifier held here, without the pool: the pool's lock is the
// process's, shared with every thread that names a property, and the message
// thread reads every message's keys. Any thread.
class Vocabulaire
{
public:
    // Knows the system's own keys from the start, so a peer that used up the
    // room cannot make the real messages unreadable.
    Vocabulaire();
    // The one every message from a peer is read with: the pool is the
    // process's, so its bound is too.
    static Vocabulaire& global();

    // The key as an identifier, or why it is refused. `nouvelles` counts the
    // keys this message added so far.
    RefusJson admettre(const juce::String& nom, int& nouvelles, juce::Identifier& sortie);
    int taille() const;

private:
    mutable std::mutex verrou; // guards `cles`
    // Ordered, not hashed: the framework's string hash is easy to collide.
    std::map<juce::String, juce::Identifier> cles;
};

struct LectureJson
{
    juce::var valeur; // void whenever `refus` is not `aucun`
    RefusJson refus = RefusJson::aucun;
};

// Reads one top-level object or array, as juce::JSON::parse does: leading
// white space skipped, empty text gives void without refusal, anything after
// the closing bracket ignored. Every refusal gives a void value. Any thread.
LectureJson lireJson(const juce::String& texte, Vocabulaire& vocabulaire = Vocabulaire::global());

} // namespace tirvane::reseau

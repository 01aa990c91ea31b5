#pragma once

// The frame every peer reads and writes: a 32-bit little-endian magic
// number, a signed 32-bit little-endian payload length, then the payload
// (one JSON object on one line of UTF-8). Framework-free, so the reader can
// be fuzzed on its own and the peers' side can be checked against it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tirvane::reseau
{

constexpr std::uint32_t MAGIE_TRAME = 0x54495256u;
constexpr int TAILLE_ENTETE = 8;

// The largest real message is a sibling's parameter list: about 130 bytes
// per parameter as the framework writes it, so some 25 KB for 200
// parameters with their names. A frame announcing more than this is a broken
// or hostile peer, never an allocation.
constexpr std::int32_t CHARGE_MAX = 256 * 1024;

// Header and payload in one buffer, ready for a single write.
std::string trame(const std::string& charge);

// Cuts a byte stream into payloads, whatever the pieces it arrives in.
class LecteurTrames
{
public:
    enum class Faute
    {
        aucune,
        magie,    // the stream does not start a frame where one is due
        longueur, // announced length above CHARGE_MAX
    };

    // Feeds bytes; `recevoir` gets each complete payload in order. A length
    // of zero or below delivers nothing. Returns false once the stream is
    // broken (and keeps refusing afterwards).
    bool pousser(const char* octets, std::size_t n, const std::function<void(std::string&&)>& recevoir);

    Faute faute() const { return derniereFaute; }

    // True while part of a header or of a payload is waiting for the rest.
    bool trameEntamee() const { return ! entete.empty() || attendus > 0; }

private:
    std::string entete;
    std::string charge;
    std::size_t attendus = 0;
    Faute derniereFaute = Faute::aucune;
};

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool utf8Valide(const char* octets, std::size_t n);

} // namespace tirvane::reseau

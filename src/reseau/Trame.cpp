/*
 * Wraps payloads in frames, cuts a received stream back into payloads, and checks UTF-8.
 * LecteurTrames alternates between two states: while `attendus` is zero it gathers a header in
 * `entete`, otherwise it fills `charge` up to that length. Both survive between calls, so a frame
 * may be split at any byte. A fault is final for that reader.
 */
#include "reseau/Trame.h"

#include <algorithm>

namespace tirvane::reseau
{

namespace
{
void ecrireMot(std::string& sortie, std::uint32_t mot)
{
    // Shifts put the low byte first whatever the machine's own order: 300 is written 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        sortie.push_back((char) ((mot >> (8 * i)) & 0xffu));
}

std::uint32_t lireMot(const char* octets)
{
    // Built from the last byte down. The cast to unsigned keeps a byte of 0x80 or more from
    // spreading its sign over the others.
    std::uint32_t mot = 0;
    for (int i = 3; i >= 0; --i)
        mot = (mot << 8) | (std::uint8_t) octets[i];
    return mot;
}
} // namespace

std::string trame(const std::string& charge)
{
    std::string sortie;
    sortie.reserve(TAILLE_ENTETE + charge.size());
    ecrireMot(sortie, MAGIE_TRAME);
    ecrireMot(sortie, (std::uint32_t) charge.size());
    sortie += charge;
    return sortie;
}

bool LecteurTrames::pousser(const char* octets, std::size_t n, const std::function<void(std::string&&)>& recevoir)
{
    while (n > 0 && derniereFaute == Faute::aucune)
    {
        if (attendus > 0)
        {
            // `attendus` is the full announced length, not what remains, hence the subtraction.
            const std::size_t pris = std::min(n, attendus - charge.size());
            charge.append(octets, pris);
            octets += pris;
            n -= pris;
            if (charge.size() == attendus)
            {
                // Both fields are reset before the call, so the reader already stands between two
                // frames while `recevoir` runs.
                attendus = 0;
                std::string complete;
                complete.swap(charge);
                recevoir(std::move(complete));
            }
            continue;
        }

        // A header may come in pieces, say 3 bytes then 5; bytes past the eighth stay for the
        // payload.
        const std::size_t pris = std::min(n, (std::size_t) TAILLE_ENTETE - entete.size());
        entete.append(octets, pris);
        octets += pris;
        n -= pris;
        if (entete.size() < (std::size_t) TAILLE_ENTETE)
            break;

        const std::uint32_t magie = lireMot(entete.data());
        // Signed, so FF FF FF FF reads as -1: nothing is delivered and the next header is expected
        // at once.
        const auto longueur = (std::int32_t) lireMot(entete.data() + 4);
        entete.clear();
        if (magie != MAGIE_TRAME)
            derniereFaute = Faute::magie;
        else if (longueur > CHARGE_MAX)
            derniereFaute = Faute::longueur;
        else if (longueur > 0)
        {
            // Exactly once, so the payload never holds more than it announced.
            attendus = (std::size_t) longueur;
            charge.reserve(attendus);
        }
    }
    return derniereFaute == Faute::aucune;
}

bool utf8Valide(const char* octets, std::size_t n)
{
    const auto* o = reinterpret_cast<const unsigned char*>(octets);
    std::size_t i = 0;
    while (i < n)
    {
        const unsigned c = o[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        // The lead byte sets how many bytes follow, its own bits of the code point, and the
        // smallest value that needs this length.
        std::size_t suite = 0;
        std::uint32_t point = 0;
        std::uint32_t minimum = 0;
        if ((c & 0xe0) == 0xc0)
        {
            suite = 1;
            point = c & 0x1f;
            minimum = 0x80;
        }
        else if ((c & 0xf0) == 0xe0)
        {
            suite = 2;
            point = c & 0x0f;
            minimum = 0x800;
        }
        else if ((c & 0xf8) == 0xf0)
        {
            suite = 3;
            point = c & 0x07;
            minimum = 0x10000;
        }
        else
            return false;
        // `n - i` includes the lead byte: a three-byte form with two bytes left gives 2 <= 2 and
        // is refused before any read past the end.
        if (n - i <= suite)
            return false;
        for (std::size_t k = 1; k <= suite; ++k)
        {
            if ((o[i + k] & 0xc0) != 0x80)
                return false;
            point = (point << 6) | (o[i + k] & 0x3f);
        }
        // C0 80 decodes to 0, below its minimum of 0x80, and is refused as overlong; ED A0 80
        // decodes to 0xD800, a surrogate.
        if (point < minimum || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        i += suite + 1;
    }
    return true;
}

} // namespace tirvane::reseau

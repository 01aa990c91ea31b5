/*
 * Builds messages as juce::var objects and converts them to and from frame payloads. Outgoing ones
 * are made by objet and written by chargeDe; incoming bytes are cut at a NUL, checked as UTF-8,
 * then parsed by lireJson.
 */
#include "reseau/Message.h"

#include "reseau/Catalogue.h"
#include "reseau/LectureJson.h"
#include "reseau/Trame.h"

#include <cstring>

namespace tirvane::reseau
{

juce::var objet(std::initializer_list<std::pair<const char*, juce::var>> proprietes)
{
    auto* o = new juce::DynamicObject();
    for (const auto& [cle, valeur] : proprietes)
        o->setProperty(juce::Identifier(cle), valeur);
    return juce::var(o);
}

juce::var reglageBrut(const juce::String& parametre, float valeur)
{
    return objet({ { catalogue::CLE_TYPE, catalogue::REGLER },
                   { catalogue::CLE_PARAMETRE, parametre },
                   { catalogue::CLE_BRUT, (double) valeur } });
}

std::string chargeDe(const juce::var& message)
{
    return juce::JSON::toString(message, true).toStdString();
}

juce::var messageDepuisCharge(const char* octets, std::size_t n, bool* tropGrand)
{
    if (tropGrand != nullptr)
        *tropGrand = false;
    // A payload that begins with NUL is left with length zero and gives a void message.
    if (const void* nul = std::memchr(octets, 0, n))
        n = (std::size_t) ((const char*) nul - octets);
    // Checked on the raw bytes because fromUTF8 expects valid UTF-8.
    if (n == 0 || ! utf8Valide(octets, n))
        return {};
    auto lecture = lireJson(juce::String::fromUTF8(octets, (int) n));
    // Only these three refusals count as size. A syntax error, an overlong key or a full
    // vocabulary also gives a void message, but leaves the flag false.
    if (tropGrand != nullptr)
        *tropGrand = lecture.refus == RefusJson::valeurs || lecture.refus == RefusJson::proprietes
                     || lecture.refus == RefusJson::profondeur;
    return std::move(lecture.valeur);
}

juce::String typeDe(const juce::var& message)
{
    // Named once: naming it from text at each message would take the
    // framework's process-wide string pool lock every time.
    static const juce::Identifier type(catalogue::CLE_TYPE);
    return message.getProperty(type, {}).toString();
}

} // namespace tirvane::reseau

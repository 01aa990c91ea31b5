#include "reseau/Instance.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

#include <cstdint>

namespace tirvane::reseau
{

namespace
{
juce::String texte(const juce::var& message, const char* cle)
{
    return message.getProperty(juce::Identifier(cle), {}).toString();
}

// The clock's milliseconds as the 32-bit counter peers of this field keep:
// it wraps like the framework's millisecond counter.
juce::uint32 compteur32(double ms)
{
    if (! (ms >= 0.0 && ms < 1.0e18))
        return 0;
    return (juce::uint32) ((std::uint64_t) ms & 0xffffffffu);
}
} // namespace

void classer(Instance& instance, const juce::var& message, double maintenantMs)
{
    instance.recuA = compteur32(maintenantMs);
    const auto type = typeDe(message);
    if (type == catalogue::BONJOUR)
    {
        instance.id = texte(message, catalogue::CLE_ID);
        instance.plugin = texte(message, catalogue::CLE_PLUGIN);
        instance.role = texte(message, catalogue::CLE_ROLE);
        instance.version = texte(message, catalogue::CLE_VERSION);
        instance.piste = texte(message, catalogue::CLE_PISTE);
        instance.logiciel = texte(message, catalogue::CLE_LOGICIEL);
        instance.parametres = message.getProperty(catalogue::CLE_PARAMETRES, {});
    }
    else if (type == catalogue::PARAMETRES)
        instance.parametres = message.getProperty(catalogue::CLE_PARAMETRES, {});
    else if (type == catalogue::PISTE)
        instance.piste = texte(message, catalogue::CLE_PISTE);
    else
    {
        instance.dernierMessage = message;
        instance.dernierMessageA = maintenantMs;
    }
}

} // namespace tirvane::reseau


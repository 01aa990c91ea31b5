/*
 * Builds the messages the studio's peers send as objects keyed by the network catalogue's
 * constants. The companion's greeting goes through the general one, and the two descriptor forms
 * differ in the raw value and the text that shows it.
 */
#include "studio/Messages.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

namespace studio
{

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;

// The identifier joins product and track, so two peers of one product on one track share it; an
// empty track leaves a trailing hyphen.
juce::var bonjour(const juce::String& plugin, const juce::String& role, const juce::String& piste, const juce::var& parametres)
{
    return objet({ { cat::CLE_TYPE, cat::BONJOUR },
                   { cat::CLE_ID, plugin + "-" + piste },
                   { cat::CLE_PLUGIN, plugin },
                   { cat::CLE_ROLE, role },
                   { cat::CLE_VERSION, "1.0.0" },
                   { cat::CLE_PISTE, piste },
                   { cat::CLE_LOGICIEL, "Studio" },
                   { cat::CLE_PARAMETRES, parametres } });
}

juce::var bonjourCompagnon()
{
    return bonjour(cat::COMPAGNON, cat::ROLE_TABLE);
}

// `valeur` stays 0.5 whatever `brut` is, so only `brut` and its one-decimal text (-18 gives
// "-18.0") follow the argument.
juce::var descripteur(const juce::String& id, double brut)
{
    return objet({ { cat::CLE_ID, id }, { cat::CLE_NOM, id }, { cat::CLE_TEXTE, juce::String(brut, 1) }, { cat::CLE_PAS, 0 },
                   { cat::CLE_VALEUR, 0.5 }, { cat::CLE_BRUT, brut } });
}

juce::var descripteurSansBrut(const juce::String& id)
{
    return objet({ { cat::CLE_ID, id }, { cat::CLE_NOM, id }, { cat::CLE_TEXTE, "" }, { cat::CLE_PAS, 0 }, { cat::CLE_VALEUR, 0.5 } });
}

} // namespace studio

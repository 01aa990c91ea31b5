/*
 * Builds a sibling's messages and applies settings to a parameter list owned by the caller, who
 * must do any locking. Values exist in two forms, raw within the parameter's range and normalised
 * from 0 to 1; descripteursDe() converts one way and appliquerRegler() the other.
 */
#include "pairs/ReponseFrere.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

namespace pairs
{

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;

juce::var descripteursDe(const std::vector<ParametreFrere>& parametres)
{
    juce::Array<juce::var> liste;
    for (const auto& p : parametres)
    {
        const double etendue = p.maximum - p.minimum;
        // For a range of -20 to 20, a raw 10 gives 30 / 40 = 0.75. An empty range gives 0 instead
        // of dividing by zero.
        const double valeur = etendue > 0.0 ? (p.brut - p.minimum) / etendue : 0.0;
        liste.add(objet({ { cat::CLE_ID, p.id },
                          { cat::CLE_NOM, p.nom },
                          { cat::CLE_TEXTE, juce::String(p.brut, 1) },
                          { cat::CLE_PAS, p.pas },
                          { cat::CLE_VALEUR, valeur },
                          { cat::CLE_BRUT, p.brut } }));
    }
    return liste;
}

juce::var bonjourFrere(const juce::String& plugin, const juce::String& piste, const std::vector<ParametreFrere>& parametres)
{
    return objet({ { cat::CLE_TYPE, cat::BONJOUR },
                   { cat::CLE_ID, plugin + "-" + piste },
                   { cat::CLE_PLUGIN, plugin },
                   { cat::CLE_ROLE, cat::ROLE_PLUGIN },
                   { cat::CLE_VERSION, "1.0.0" },
                   { cat::CLE_PISTE, piste },
                   { cat::CLE_LOGICIEL, "Hote d'essai" },
                   { cat::CLE_PARAMETRES, descripteursDe(parametres) } });
}

bool appliquerRegler(std::vector<ParametreFrere>& parametres, const juce::var& regler)
{
    const auto id = regler.getProperty(cat::CLE_PARAMETRE, {}).toString();
    bool trouve = false;
    for (auto& p : parametres)
        if (p.id == id)
        {
            // The raw value wins when both are present. Otherwise a normalised 0.75 over -20 to 20
            // becomes -20 + 0.75 * 40 = 10.
            if (regler.hasProperty(cat::CLE_BRUT))
                p.brut = (double) regler.getProperty(cat::CLE_BRUT, 0.0);
            else
                p.brut = p.minimum + (double) regler.getProperty(cat::CLE_VALEUR, 0.0) * (p.maximum - p.minimum);
            // Limits both forms: a raw 35 in that range is stored as 20, as is a normalised 1.5.
            p.brut = juce::jlimit(p.minimum, p.maximum, p.brut);
            trouve = true;
        }
    return trouve;
}

juce::var reponseEcoute(int n, bool fini, const juce::var& resultat, const juce::String& erreur)
{
    auto reponse = objet({ { cat::CLE_N, n }, { cat::CLE_FINI, fini } });
    // An error takes precedence over a result, and neither is included while the request is
    // unfinished, even if the caller passed one.
    if (fini && erreur.isNotEmpty())
        reponse.getDynamicObject()->setProperty(cat::CLE_ERREUR, erreur);
    else if (fini && ! resultat.isVoid())
        reponse.getDynamicObject()->setProperty(cat::CLE_RESULTAT, resultat);
    return reponse;
}

} // namespace pairs

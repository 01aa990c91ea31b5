#include "chefmix/Retours.h"

namespace chefmix
{

namespace
{
juce::String selon(int n, const char* un, const char* plusieurs)
{
    return juce::String(n) + juce::String::fromUTF8(n > 1 ? plusieurs : un);
}
} // namespace

juce::String nonSauvesEcoute(int n)
{
    return selon(n,
                 " réglage laissé tel quel pendant l'écoute : sa valeur d'avant n'était pas publiée, "
                 "je n'aurais pas pu la remettre.",
                 " réglages laissés tels quels pendant l'écoute : leur valeur d'avant n'était pas publiée, "
                 "je n'aurais pas pu les remettre.");
}

juce::String nonSauvesApplication(int n)
{
    return selon(n,
                 " réglage de la proposition pas envoyé : sa valeur d'avant n'était pas publiée, "
                 "je n'aurais pas pu la remettre.",
                 " réglages de la proposition pas envoyés : leur valeur d'avant n'était pas publiée, "
                 "je n'aurais pas pu les remettre.");
}

juce::String nonRemis(int n)
{
    if (n <= 0)
        return {};
    return juce::String::fromUTF8(" Attention : ")
           + selon(n, " réglage n'a pas pu être remis, son plugin n'est plus branché.",
                   " réglages n'ont pas pu être remis, leur plugin n'est plus branché.");
}

} // namespace chefmix

/*
 * Builds the French sentences that report how a listening pass, an application or a comparison
 * ended, from counts the caller supplies. Nothing is stored: the arguments alone pick the text.
 * selon chooses between singular and plural, and reglagesNonRemis gives nonRemis and annule the
 * same wording for values that could not be written back. garde and annule claim full success only
 * when their leftover counts are zero or below.
 */
#include "chefmix/Retours.h"

namespace chefmix
{

namespace
{
// French keeps the singular for 0 and 1, so the plural starts at 2.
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

namespace
{
// Has no closing full stop: nonRemis adds one, and annule may join the text to another clause.
juce::String reglagesNonRemis(int n)
{
    return selon(n, " réglage n'a pas pu être remis, son plugin n'est plus branché",
                 " réglages n'ont pas pu être remis, leur plugin n'est plus branché");
}
} // namespace

juce::String nonRemis(int n)
{
    if (n <= 0)
        return {};
    // The leading space lets the result be appended straight to another sentence.
    return juce::String::fromUTF8(" Attention : ") + reglagesNonRemis(n) + ".";
}

juce::String garde(int hors, int faders, bool parti)
{
    if (hors <= 0)
        return juce::String::fromUTF8(
            "C'est gardé : tes Nuvorel, tes Resquin, ton master et tes faders restent sur la proposition.");
    // With hors at 2 and faders at 8 this says that 2 faders out of 8 stay where they are, then
    // gives the cause. A departed companion takes precedence over a missing confirmation.
    return juce::String::fromUTF8("C'est gardé : tes Nuvorel, tes Resquin et ton master restent sur la proposition ; ")
           + juce::String(hors) + juce::String::fromUTF8(hors > 1 ? " faders sur " : " fader sur ") + juce::String(faders)
           + juce::String::fromUTF8(hors > 1 ? " restent où ils sont : " : " reste où il est : ")
           + juce::String::fromUTF8(parti ? "Tirvane Mix n'est plus branché."
                                    : hors > 1 ? "Tirvane Mix ne les a pas confirmés sur la proposition."
                                               : "Tirvane Mix ne l'a pas confirmé sur la proposition.");
}

juce::String annule(int hors, bool parti, int perdus)
{
    if (hors <= 0 && perdus <= 0)
        return juce::String::fromUTF8("Annulé : ton mix est exactement comme avant.");
    // Fader and setting leftovers are separate clauses. One unconfirmed fader and two lost
    // settings give two clauses parted by a semicolon; parti changes only the fader clause and
    // adds nothing when hors is 0.
    juce::StringArray ecarts;
    if (hors > 0 && parti)
        ecarts.add(selon(hors, " fader est resté où il est, Tirvane Mix n'est plus branché (Cmd+Z dans ton logiciel pour le "
                               "remettre)",
                         " faders sont restés où ils sont, Tirvane Mix n'est plus branché (Cmd+Z dans ton logiciel pour "
                         "les remettre)"));
    else if (hors > 0)
        ecarts.add(juce::String::fromUTF8("Tirvane Mix n'a pas confirmé ")
                   + selon(hors, " fader à sa place d'avant (vérifie-le)", " faders à leur place d'avant (vérifie-les)"));
    if (perdus > 0)
        ecarts.add(reglagesNonRemis(perdus));
    return juce::String::fromUTF8("Annulé, mais pas tout à fait comme avant. Attention : ") + ecarts.joinIntoString(" ; ")
           + ".";
}

// A const at namespace scope has internal linkage by default; the extern declaration in the
// included header is what lets other files use this one.
const char* const PLUGINS_REVENUS_FADERS_CMD_Z =
    "Tes plugins sont revenus comme avant ; pour les faders, Cmd+Z dans ton logiciel.";

// Without faders in the comparison the text does not mention them. Otherwise a hors above 0 points
// the user to Cmd+Z, without giving the count.
juce::String arretComparaison(int hors, int faders)
{
    if (faders <= 0)
        return juce::String::fromUTF8("Arrêté. Tes plugins sont revenus comme avant.");
    if (hors <= 0)
        return juce::String::fromUTF8("Arrêté. Tes plugins et tes faders sont revenus comme avant.");
    return juce::String::fromUTF8("Arrêté. ") + juce::String::fromUTF8(PLUGINS_REVENUS_FADERS_CMD_Z);
}

juce::String comparaisonSansCompagnon()
{
    return juce::String::fromUTF8("Tirvane Mix n'est plus branché : tes faders ne peuvent plus bouger, rien n'a changé. "
                                  "Relance-le pour comparer, ou garde / annule (tes faders resteront où ils sont).");
}

} // namespace chefmix

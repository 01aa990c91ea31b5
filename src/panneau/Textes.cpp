/*
 * Turns the instance list and the conductor's state into the French texts the page shows. The
 * functions keep nothing between calls, so the same input gives the same text, which the page's
 * comparison of recordings relies on. What peers publish is read through `juce::var`, where a
 * missing property gives an empty text and anything but an array gives a null list.
 */
#include "panneau/Textes.h"

#include "vue/Apparence.h"

namespace panneau
{
using quendril::utf8;
using tirvane::reseau::Instance;

const char* const NOMS_GENRES[6] = { "Auto", "Rap", "Électro", "Orchestral", "Pop", "Rock" };

namespace
{
// Starts at style 1, whereas `NOMS_GENRES` has "Auto" at 0: rap is index 0 here and 1 there.
const char* const NOMS_STYLES[6] = { "rap / trap", "électro", "orchestral", "pop / variété", "rock", "tes références" };
constexpr int PISTES_MONTREES = 12;

// Below the threshold a value shown with one decimal reads as zero, so 0.03 gets no plus sign and
// 0.3 gets one. A negative number brings its own sign.
juce::String signe(double x) { return x > 0.04 ? "+" : ""; }
} // namespace

// Points into `instances`, so the result is good only while that list is unchanged. It is null
// without a companion, and the last match wins.
const Instance* compagnonAffiche(const std::vector<Instance>& instances)
{
    const Instance* trouve = nullptr;
    for (const auto& i : instances)
        if (i.role == "table")
            trouve = &i;
    return trouve;
}

bool compagnonAvecPistes(const std::vector<Instance>& instances)
{
    for (const auto& i : instances)
        if (i.role == "table")
        {
            const auto* pistes = i.dernierMessage["pistes"].getArray();
            // False as well for a companion that is connected but has published no track list, or
            // an empty one.
            return pistes != nullptr && ! pistes->isEmpty();
        }
    return false;
}

juce::String ligneCompagnon(const Instance* compagnon)
{
    if (compagnon == nullptr)
        return utf8("Pas lancé : c'est le programme qui pilote les faders de ton logiciel (il s'installe avec Quendril).");
    juce::String t = utf8("Branché");
    if (compagnon->logiciel.isNotEmpty())
        t << utf8(" à ") << compagnon->logiciel;
    if (const auto* pistes = compagnon->dernierMessage["pistes"].getArray())
    {
        juce::StringArray noms;
        // The count shown is the real one, only the names are limited: 15 tracks read "15 pistes",
        // twelve names and an ellipsis.
        for (int i = 0; i < juce::jmin(PISTES_MONTREES, pistes->size()); ++i)
        {
            const auto& p = pistes->getReference(i);
            // A track may be an object with a "nom" or just the name itself.
            noms.add(p.isObject() ? p["nom"].toString() : p.toString());
        }
        t << utf8(" · ") << pistes->size() << " pistes : " << noms.joinIntoString(", ");
        if (pistes->size() > PISTES_MONTREES)
            t << utf8("…");
    }
    return t;
}

int nombrePlugins(const std::vector<Instance>& instances)
{
    int n = 0;
    for (const auto& i : instances)
        n += i.role == "plugin" ? 1 : 0;
    return n;
}

juce::String titrePlugins(int n)
{
    // French uses the singular for 0 as well as 1.
    return juce::String(n) + (n >= 2 ? utf8(" plugins branchés") : utf8(" plugin branché"));
}

juce::String apercuParametres(const juce::var& parametres)
{
    juce::StringArray morceaux;
    if (const auto* liste = parametres.getArray())
        for (int i = 0; i < juce::jmin(3, liste->size()); ++i)
            morceaux.add(liste->getReference(i)["nom"].toString() + " " + liste->getReference(i)["texte"].toString());
    return morceaux.joinIntoString(utf8("  ·  "));
}

juce::String texteNiveau(double db) { return signe(db) + virgule(db, 1); }

// A gain that would read as zero is shown as "EQ": 0.03 gives "EQ", 2.5 gives the number with a
// plus sign.
juce::String texteGain(double gain) { return std::abs(gain) < 0.05 ? juce::String("EQ") : signe(gain) + virgule(gain, 1); }

juce::String autresReglages(int n) { return utf8("… et ") + juce::String(n) + utf8(" autres réglages"); }

juce::String resume(const ChefMix::Etat& e, int styleMix, float cibleLufs)
{
    juce::String t = "Style : ";
    if (styleMix > 0)
        t << utf8(NOMS_GENRES[juce::jmin(styleMix, 5)]);
    else
    {
        const int s = (int) e.style;
        // Styles run from 1 to 6, hence the index `s - 1`; any other value reads "auto".
        t << utf8("Auto, équilibre appris (") << (s >= 1 && s <= 6 ? utf8(NOMS_STYLES[s - 1]) : juce::String("auto"))
          << utf8(" deviné)");
    }
    t << utf8("   ·   Volume final : ") << virgule(cibleLufs, 0) << " LUFS";
    // The plug-in counts are added only once a proposal is ready or finished.
    if (e.phase != ChefMix::Phase::PropositionPrete && e.phase != ChefMix::Phase::Fini)
        return t;
    const auto point = utf8(" · ");
    t << utf8("   ·   ") << e.nbNuvorel << " Nuvorel";
    // From here on a zero count is left out, while Nuvorel is listed even at 0.
    if (e.nbResquin > 0)
        t << point << e.nbResquin << " Resquin";
    if (e.nbPitrov > 0)
    {
        t << point << e.nbPitrov << " Pitrov";
        if (e.tonalite.isNotEmpty())
            t << " (" << e.tonalite << ")";
    }
    if (e.nbHushven > 0)
        t << point << e.nbHushven << " Hushven";
    if (e.nbGatrel > 0)
        t << point << e.nbGatrel << " Gatrel";
    if (e.aNuvorelMaster)
        t << point << "Nuvorel master";
    if (e.aSpanvel)
        t << point << "Spanvel";
    if (e.aGlorvin)
        t << point << "Glorvin";
    if (e.aCrestok)
        t << point << "Crestok";
    return t;
}
} // namespace panneau

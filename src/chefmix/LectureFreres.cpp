/*
 * Turns the loosely typed values siblings send into typed records, where a number that cannot be
 * read is absent rather than zero. Every number goes through `nombreLu`; `flottantLu` narrows it
 * to a float and `nombres` applies it to arrays of a fixed size. The readers of measurements,
 * listening answers and raw parameters are built on these three, so a change to what counts as a
 * number reaches them all.
 */
#include "chefmix/LectureFreres.h"

#include "reseau/Message.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace cat = tirvane::reseau::catalogue;

namespace chefmix
{

std::optional<double> nombreLu(const juce::var& v)
{
    if (v.isInt())
        return static_cast<double>(static_cast<int>(v));
    // Beyond 2^53 a double no longer holds every whole number, so a very large int64 may come back
    // rounded.
    if (v.isInt64())
        return static_cast<double>(static_cast<juce::int64>(v));
    double d = 0.0;
    if (v.isString())
    {
        // A text is a number only when it is one whole, as JSON writes it.
        const auto texte = v.toString().trim().toStdString();
        const auto fin = texte.data() + texte.size();
        // The parse ignores the locale and stops at the first character it cannot use: "1.5 dB"
        // gives 1.5 but ends before `fin`, and is refused.
        const auto lu = std::from_chars(texte.data(), fin, d);
        if (texte.empty() || lu.ec != std::errc() || lu.ptr != fin)
            return std::nullopt;
    }
    else if (v.isDouble())
        d = v;
    else
        return std::nullopt;
    // Needed for texts too: `from_chars` accepts "inf" and "nan" as whole numbers.
    if (! std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<float> flottantLu(const juce::var& v)
{
    const auto d = nombreLu(v);
    // Checked before the cast, because converting a double beyond the float range is undefined:
    // 1e39 is refused, the limit being about 3.4e38.
    if (! d || ! (std::abs(*d) <= static_cast<double>(std::numeric_limits<float>::max())))
        return std::nullopt;
    return static_cast<float>(*d);
}

namespace
{
template <std::size_t N>
std::optional<std::array<double, N>> nombres(const juce::var& v)
{
    const auto* liste = v.getArray();
    if (liste == nullptr || liste->size() != static_cast<int>(N))
        return std::nullopt;
    std::array<double, N> x {};
    for (std::size_t i = 0; i < N; ++i)
    {
        const auto lu = nombreLu(liste->getReference(static_cast<int>(i)));
        // One unreadable element drops the whole array, so a caller never gets zeros standing in
        // for missing values.
        if (! lu)
            return std::nullopt;
        x[i] = *lu;
    }
    return x;
}

juce::String texteLu(const juce::var& v)
{
    return v.isString() ? v.toString() : juce::String();
}
} // namespace

std::optional<MesuresFrere> lireMesures(const juce::var& message)
{
    if (! message.isObject() || tirvane::reseau::typeDe(message) != cat::MESURES)
        return std::nullopt;
    // Named once: every sibling's measurements are read at each tick, and
    // naming a key from text takes the framework's pool lock.
    static const juce::Identifier lufs(cat::CLE_LUFS), secondes(cat::CLE_SECONDES), crete(cat::CLE_CRETE),
        entree(cat::CLE_ENTREE), reduction(cat::CLE_REDUCTION), reductionCrete(cat::CLE_REDUCTION_CRETE),
        bandes(cat::CLE_BANDES);
    // A missing key reads as a void var, hence an absent field; the rest of the record still
    // stands.
    const auto lire = [&message](const juce::Identifier& cle) { return nombreLu(message.getProperty(cle, {})); };
    MesuresFrere m;
    m.lufs = lire(lufs);
    m.secondes = lire(secondes);
    m.crete = lire(crete);
    m.entree = lire(entree);
    m.reduction = lire(reduction);
    m.reductionCrete = lire(reductionCrete);
    m.bandes = nombres<6>(message.getProperty(bandes, {}));
    return m;
}

std::optional<MesuresFrere> dernieresMesures(const tirvane::reseau::Instance& instance)
{
    return lireMesures(instance.dernierMessage);
}

ReponseEcoute lireReponseEcoute(const juce::var& ecouteChef)
{
    ReponseEcoute r;
    // Copying a var that holds an object shares that object, so a later change to it would show
    // here too.
    r.telle = ecouteChef;
    r.n = ecouteChef.getProperty(cat::CLE_N, {});
    const auto fini = ecouteChef.getProperty(cat::CLE_FINI, {});
    // true, 1 and "1" all mean finished; a missing value or the text "true" reads as 0, so not
    // finished.
    r.fini = fini.isBool() ? static_cast<bool>(fini) : nombreLu(fini).value_or(0.0) != 0.0;
    // The key's presence alone marks the error, even when its text is empty.
    if (auto* objet = ecouteChef.getDynamicObject(); objet != nullptr && objet->hasProperty(cat::CLE_ERREUR))
    {
        r.enErreur = true;
        r.erreur = objet->getProperty(cat::CLE_ERREUR).toString();
    }
    const auto resultat = ecouteChef.getProperty(cat::CLE_RESULTAT, {});
    // Without a result this chain ends in a null pointer, and the settings stay empty.
    if (auto* reglages = resultat.getProperty(cat::CLE_REGLAGES, {}).getDynamicObject())
        for (const auto& p : reglages->getProperties())
            if (const auto valeur = flottantLu(p.value))
                r.reglages.emplace_back(p.name.toString(), *valeur);
    r.resume = texteLu(resultat.getProperty(cat::CLE_RESUME, {}));
    r.histogramme = nombres<cat::TAILLE_HISTOGRAMME>(resultat.getProperty(cat::CLE_HISTOGRAMME, {}));
    return r;
}

std::optional<ReponseEcoute> lireEcoute(const juce::var& message)
{
    const auto ecouteChef = message.getProperty(cat::CLE_ECOUTE_CHEF, {});
    if (! ecouteChef.isObject())
        return std::nullopt;
    return lireReponseEcoute(ecouteChef);
}

std::optional<float> brutPublie(const juce::var& parametres, juce::StringRef parametre)
{
    const auto index = tirvane::reseau::indexerBruts(parametres);
    const auto* brut = index->trouver(parametre);
    return brut != nullptr ? flottantLu(*brut) : std::nullopt;
}

std::optional<float> brutPublie(const tirvane::reseau::Instance& instance, juce::StringRef parametre)
{
    // An index that is missing or does not match the current list is not used: the list is indexed
    // again for this call.
    if (instance.bruts == nullptr || ! instance.bruts->indexe(instance.parametres))
        return brutPublie(instance.parametres, parametre);
    const auto* brut = instance.bruts->trouver(parametre);
    return brut != nullptr ? flottantLu(*brut) : std::nullopt;
}

} // namespace chefmix

/*
 * Files each message from a peer into that peer's record and keeps an index of raw values beside
 * the parameter list. classer reads the type, then overwrites the identity fields, the list or the
 * track, and sends the rest to dernierMessage. Each time it replaces the list it rebuilds the
 * index right after, so the two agree when it returns. The index is a pair of parallel vectors
 * sorted by hash then id, built by indexerBruts and searched by trouver.
 */
#include "reseau/Instance.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <tuple>
#include <utility>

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
    // Written as a negation so that NaN is refused too. The upper bound keeps the conversion to 64
    // bits defined; the mask then wraps, so 4294967301 ms gives 5.
    if (! (ms >= 0.0 && ms < 1.0e18))
        return 0;
    return (juce::uint32) ((std::uint64_t) ms & 0xffffffffu);
}

std::size_t hachageDe(std::string_view id)
{
    return std::hash<std::string_view>()(id);
}
} // namespace

const juce::var* BrutsParId::trouver(juce::StringRef id) const
{
    const std::string_view cherche(id.text.getAddress());
    const auto hachage = hachageDe(cherche);
    // Lands on the first entry with this hash, then walks its equals: different ids may share a
    // hash, so the text decides.
    for (auto i = (std::size_t) (std::lower_bound(hachages.begin(), hachages.end(), hachage) - hachages.begin());
         i < hachages.size() && hachages[i] == hachage; ++i)
        if (parId[i].id == cherche)
            return &parId[i].brut;
    return nullptr;
}

std::shared_ptr<const BrutsParId> indexerBruts(const juce::var& parametres)
{
    // Made once: naming a key from text goes through the framework's pool.
    static const juce::Identifier cleId(catalogue::CLE_ID), cleBrut(catalogue::CLE_BRUT);
    std::vector<std::pair<std::size_t, BrutsParId::Entree>> entrees;
    if (const auto* liste = parametres.getArray())
    {
        entrees.reserve((std::size_t) liste->size());
        for (const auto& descripteur : *liste)
        {
            const auto* objet = descripteur.getDynamicObject();
            if (objet == nullptr || ! objet->hasProperty(cleBrut))
                continue;
            const auto& id = objet->getProperty(cleId);
            if (! id.isString())
                continue;
            auto texte = id.toString().toStdString();
            // Taken before the text is moved into its entry.
            const auto hachage = hachageDe(texte);
            entrees.push_back({ hachage, { std::move(texte), objet->getProperty(cleBrut) } });
        }
    }
    // The first descriptor of an id wins: a stable sort keeps the list's order
    // among equal ids, and the later ones go.
    const auto cle = [](const auto& e) { return std::tie(e.first, e.second.id); };
    // With (5, a), (3, b), (5, a) in list order, the sort gives (3, b), (5, a), (5, a) and unique
    // drops the last, which is the later descriptor.
    std::stable_sort(entrees.begin(), entrees.end(), [&](const auto& a, const auto& b) { return cle(a) < cle(b); });
    entrees.erase(std::unique(entrees.begin(), entrees.end(), [&](const auto& a, const auto& b) { return cle(a) == cle(b); }),
                  entrees.end());
    auto index = std::make_shared<BrutsParId>();
    // Copying the var shares its array, so the address that `indexe` compares stays the same.
    index->source = parametres;
    index->parId.reserve(entrees.size());
    index->hachages.reserve(entrees.size());
    for (auto& [hachage, entree] : entrees)
    {
        index->hachages.push_back(hachage);
        index->parId.push_back(std::move(entree));
    }
    return index;
}

void classer(Instance& instance, const juce::var& message, double maintenantMs, bool tropGrand)
{
    instance.recuA = compteur32(maintenantMs);
    instance.refusesTropGrands += tropGrand ? 1 : 0;
    const auto type = typeDe(message);
    if (type == catalogue::BONJOUR)
    {
        // A field missing from the greeting becomes empty text and replaces what an earlier
        // greeting set.
        instance.id = texte(message, catalogue::CLE_ID);
        instance.plugin = texte(message, catalogue::CLE_PLUGIN);
        instance.role = texte(message, catalogue::CLE_ROLE);
        instance.version = texte(message, catalogue::CLE_VERSION);
        instance.piste = texte(message, catalogue::CLE_PISTE);
        instance.logiciel = texte(message, catalogue::CLE_LOGICIEL);
        instance.parametres = message.getProperty(catalogue::CLE_PARAMETRES, {});
        // Must follow the assignment above. When the list is missing or not an array, the index is
        // empty rather than null.
        instance.bruts = indexerBruts(instance.parametres);
    }
    else if (type == catalogue::PARAMETRES)
    {
        instance.parametres = message.getProperty(catalogue::CLE_PARAMETRES, {});
        instance.bruts = indexerBruts(instance.parametres);
    }
    else if (type == catalogue::PISTE)
        instance.piste = texte(message, catalogue::CLE_PISTE);
    else
    {
        instance.dernierMessage = message;
        instance.dernierMessageA = maintenantMs;
    }
}

} // namespace tirvane::reseau


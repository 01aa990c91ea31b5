#include "chefmix/ChefMix.h"
#include "chefmix/Freres.h"
#include "chefmix/Proposition.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

#include <cmath>
#include <cstdint>
#include <string>

// Which sibling instance sits on which of the companion's tracks. The
// companion knows the host's tracks and the siblings know the name of the
// track they sit on; nothing else ties the two lists together.

namespace cat = tirvane::reseau::catalogue;
using tirvane::mixauto::Famille;
using tirvane::reseau::Instance;

namespace
{

// The family the user picked in a volume-and-EQ sibling's "instrument" menu,
// by menu value 1..12 ("autre" has no entry).
constexpr Famille FAMILLE_INSTRUMENT[12] = {
    Famille::Kick,  Famille::CaisseClaire, Famille::Charley, Famille::Batterie, Famille::Basse,  Famille::Sub,
    Famille::Voix,  Famille::Choeurs,      Famille::Solo,    Famille::Accords,  Famille::Effets, Famille::BusSortie,
};

// A sibling's measurement older than this does not describe the solo that
// has just been listened to.
constexpr juce::uint32 FRAICHEUR_MS = 1500;
// Above this listening score the sibling is not taken for the track.
constexpr double ECART_ECOUTE_MAX = 4.0;

std::u32string normalise(const juce::String& nom)
{
    const auto s = nom.removeCharacters(" ").toLowerCase();
    std::u32string points;
    for (auto p = s.getCharPointer(); ! p.isEmpty();)
        points.push_back((char32_t) p.getAndAdvance());
    return points;
}

// 2 for the same name, 1 when the track's name is an in-order subsequence
// of the reported one starting with the same character ("gtr" in
// "guitarl"), else 0.
int scoreNom(const std::u32string& piste, const std::u32string& rapporte)
{
    if (piste.empty() || rapporte.empty())
        return 0;
    if (piste == rapporte)
        return 2;
    if (piste.front() != rapporte.front())
        return 0;
    std::size_t k = 0;
    for (const auto c : rapporte)
        if (k < piste.size() && c == piste[k])
            ++k;
    return k == piste.size() ? 1 : 0;
}

// The clock's milliseconds in the wrapping 32-bit form of the registry's
// `recuA`, so that an age is one unsigned difference.
juce::uint32 stamp32(double ms)
{
    if (! (ms >= 0.0 && ms < 1.0e18))
        return 0;
    return (juce::uint32) ((std::uint64_t) ms & 0xffffffffu);
}

} // namespace

bool estLeMaster(const juce::String& piste)
{
    const auto nom = piste.toLowerCase();
    if (nom.isEmpty())
        return true;
    for (const char* mot : { "stereo out", "st out", "master", "sortie", "output" })
        if (nom.contains(mot))
            return true;
    return false;
}

std::map<int, int> ChefMix::associer(const juce::String& produit) const
{
    return associer(reseau.instances(), produit);
}

std::map<int, int> ChefMix::associer(const std::vector<Instance>& registre, const juce::String& produit) const
{
    struct Candidat
    {
        int numero;
        std::u32string nom;
    };
    std::vector<Candidat> candidats;
    for (const auto& instance : registre) // ascending numbers
        if (instance.plugin == produit && ! estLeMaster(instance.piste))
            candidats.push_back({ instance.numero, normalise(instance.piste) });

    std::map<int, int> resultat;
    for (int i = 0; i < (int) pistesCompagnon.size() && ! candidats.empty(); ++i)
    {
        const auto& nom = pistesCompagnon[(std::size_t) i].nom;
        if (tirvane::mixauto::horsMix(nom.toStdString()))
            continue;
        const auto cible = normalise(nom);
        auto meilleur = candidats.end();
        int meilleurScore = 0;
        for (auto c = candidats.begin(); c != candidats.end(); ++c)
            if (const int s = scoreNom(cible, c->nom); s > meilleurScore)
            {
                meilleurScore = s;
                meilleur = c;
            }
        if (meilleur != candidats.end())
        {
            resultat[i] = meilleur->numero;
            candidats.erase(meilleur); // one instance serves one track
        }
    }
    return resultat;
}

Famille ChefMix::familleChoisie(const juce::String& nomPiste, Famille devine) const
{
    return familleChoisie(menusDesPistes(reseau.instances()), nomPiste, devine);
}

std::map<juce::String, Famille> ChefMix::menusDesPistes(const std::vector<tirvane::reseau::Instance>& registre)
{
    // The first volume-and-EQ sibling of a track whose menu holds an instrument.
    std::map<juce::String, Famille> menus;
    for (const auto& instance : registre)
    {
        if (instance.plugin != cat::NUVOREL || menus.count(instance.piste) != 0)
            continue;
        const double menu = std::round((double) chefmix::brutPublie(instance, "instrument").value_or(0.0f));
        if (menu >= 1.0 && menu <= 12.0)
            menus.emplace(instance.piste, FAMILLE_INSTRUMENT[(int) menu - 1]);
    }
    return menus;
}

Famille ChefMix::familleChoisie(const std::map<juce::String, Famille>& menus, const juce::String& nomPiste, Famille devine)
{
    const auto menu = menus.find(nomPiste);
    return menu != menus.end() ? menu->second : devine;
}

juce::String ChefMix::nomComplet(int pisteIndex) const
{
    return nomComplet(reseau.instances(), pisteIndex);
}

juce::String ChefMix::nomComplet(const std::vector<tirvane::reseau::Instance>& instances, int pisteIndex) const
{
    for (const auto* carte : { &associations, &resquinParPiste })
        if (const auto it = carte->find(pisteIndex); it != carte->end())
            if (const auto* instance = chefmix::instanceDe(instances, it->second); instance != nullptr && instance->piste.isNotEmpty())
                return instance->piste;
    return {};
}

juce::String ChefMix::nomDuPlugin(int numero, int& pisteIndex) const
{
    const auto liste = reseau.instances();
    return chefmix::PluginsDuPassage(*this, liste).nom(numero, pisteIndex);
}

juce::String chefmix::PluginsDuPassage::nom(int numero, int& pisteIndex)
{
    pisteIndex = -1;
    const auto* instance = instanceDe(registre, numero);
    if (instance == nullptr)
        return {};
    auto associe = associes.find(instance->plugin);
    if (associe == associes.end())
        associe = associes.emplace(instance->plugin, chef.associer(registre, instance->plugin)).first;
    for (const auto& [i, n] : associe->second)
        if (n == numero)
        {
            pisteIndex = i;
            return pisteDe(chef.pistesCompagnon, i).nom;
        }
    return instance->piste;
}

void ChefMix::associerParLecoute(int pisteIndex)
{
    if (associations.count(pisteIndex) != 0 || pisteIndex < 0 || (std::size_t) pisteIndex >= mesuresPistes.size())
        return;
    const auto& solo = mesuresPistes[(std::size_t) pisteIndex];
    if (! solo.valide || ! solo.bandesValides)
        return;

    std::set<int> dejaPris;
    for (const auto& [i, numero] : associations)
        dejaPris.insert(numero);

    const auto maintenant = stamp32(hote.horloge().maintenantMs());
    const auto& laPiste = chefmix::pisteDe(pistesCompagnon, pisteIndex);
    // The sibling sits before the fader: it hears the solo without it.
    const double fader = laPiste.db;
    const double lufsAvantFader = solo.lufs - fader;

    double meilleurScore = 1e9;
    const Instance* meilleur = nullptr;
    const auto instances = reseau.instances();
    for (const auto& instance : instances)
    {
        if (instance.plugin != cat::NUVOREL || dejaPris.count(instance.numero) != 0 || estLeMaster(instance.piste))
            continue;
        // Unsigned: a stamp from the future is as stale as an old one.
        if ((juce::uint32) (maintenant - instance.recuA) > FRAICHEUR_MS)
            continue;
        const auto m = chefmix::dernieresMesures(instance);
        if (! m || ! m->lufs || ! m->bandes)
            continue;
        double ecart = 0.0;
        for (int k = 0; k < cat::NOMBRE_BANDES; ++k)
            ecart += std::abs((*m->bandes)[(std::size_t) k] - solo.bandes[k]);
        const double score = ecart / cat::NOMBRE_BANDES + 0.5 * std::abs(*m->lufs - lufsAvantFader);
        if (score < meilleurScore)
        {
            meilleurScore = score;
            meilleur = &instance;
        }
    }
    if (meilleur == nullptr || ! (meilleurScore <= ECART_ECOUTE_MAX))
        return;

    associations[pisteIndex] = meilleur->numero;
    etatAffiche.nbNuvorel = (int) associations.size();
    notesEcoute.add(juce::String::fromUTF8("« ") + laPiste.nom
                    + juce::String::fromUTF8(" » : son Nuvorel est au nom de « ") + meilleur->piste
                    + juce::String::fromUTF8(" » (le nom de la piste et celui de la tranche diffèrent) — reconnu à l'écoute."));
}

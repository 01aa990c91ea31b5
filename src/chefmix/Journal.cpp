#include "chefmix/Freres.h"
#include "chefmix/Proposition.h"

// The journal of the last automatic mix: what was heard and proposed, as a
// JSON file that nothing reads back. It is replaced whole at each proposal;
// the multiband round adds its results and writes it again.

using namespace tirvane::mixauto;

namespace
{

constexpr const char* VARIABLE_JOURNAL = "TIRVANE_JOURNAL_MIX";
constexpr const char* JOURNAL_PAR_DEFAUT = "Tirvane/Quendril/mix-auto-derniere-ecoute.json";

// The file the journal goes to. A relative path is read from the working
// directory here rather than left to the framework, which only accepts one
// with a debug assertion.
juce::File fichierJournal()
{
    const auto chemin = juce::SystemStats::getEnvironmentVariable(VARIABLE_JOURNAL, {});
    if (chemin.isEmpty())
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getChildFile(JOURNAL_PAR_DEFAUT);
    if (juce::File::isAbsolutePath(chemin))
        return juce::File(chemin);
    return juce::File::getCurrentWorkingDirectory().getChildFile(chemin);
}

} // namespace

void ChefMix::construireJournal(const chefmix::Registre& registre, std::shared_ptr<const std::vector<Piste>> pistes,
                                std::shared_ptr<const Proposition> proposition, const ReferencePubliee& reference)
{
    using chefmix::utf8;
    auto j = std::make_shared<chefmix::DonneesJournal>();

    j->pistes.reserve(pistes->size());
    for (std::size_t i = 0; i < pistes->size(); ++i)
    {
        const auto& entree = chefmix::pisteDe(pistesCompagnon, (int) i);
        j->pistes.push_back({ entree.piste, entree.nom });
    }
    j->nomsReglages.reserve(proposition->reglagesPistes.size());
    for (const Reglage& r : proposition->reglagesPistes)
        j->nomsReglages.push_back(chefmix::pisteDe(pistesCompagnon, r.piste).nom);

    chefmix::PluginsDuPassage plugins(*this, registre);
    for (const auto& [numero, reponse] : resultatsEcoutes)
    {
        const auto* instance = chefmix::instanceDe(registre, numero);
        int piste = -1;
        const juce::String nom = plugins.nom(numero, piste);
        const bool pisteConnue = piste >= 0 && (std::size_t) piste < famillesPistes.size();
        const auto instrument = instrumentParId.find(numero);
        j->ecoutes.push_back({ instance != nullptr ? instance->plugin : juce::String(), nom,
                               pisteConnue ? utf8(nomFamille(famillesPistes[(std::size_t) piste])) : juce::String(),
                               instrument != instrumentParId.end() ? instrument->second : juce::String(), reponse.telle });
    }

    j->plugins.reserve(registre.size());
    for (const auto& instance : registre)
        j->plugins.push_back({ instance.plugin, instance.piste, instance.role });

    j->date = juce::Time::getCurrentTime().toISO8601(true);
    j->modeVoix = hote.modeVoix();
    j->style = utf8(nomStyle(static_cast<Style>(proposition->style)));
    j->intensite = (int) etatAffiche.intensite;
    j->mixOrigine = mixOrigine;
    j->glorvin = idGlorvin > 0;
    j->crestok = idCrestok > 0;
    j->cible = (double) hote.cibleLufs();
    j->ancre = proposition->ancre;
    j->decalage = proposition->decalage;
    if (reference.prete)
        j->reference = reference.mesures;
    j->mix = mesureMix;
    j->tonalite = etatAffiche.tonalite;
    j->pistesLues = std::move(pistes);
    j->proposition = std::move(proposition);
    journalProposition = std::move(j);
}

void ChefMix::ecrireJournal()
{
    if (journalProposition == nullptr)
        return;
    // The path is read here, where the environment and the working directory
    // are the message thread's.
    ecrivainJournal.ecrire(fichierJournal(), journalProposition);
}

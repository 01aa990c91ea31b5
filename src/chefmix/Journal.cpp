#include "chefmix/Proposition.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"

#include <cmath>

// The journal of the last automatic mix: what was heard and proposed, as a
// JSON file that nothing reads back. It is replaced whole at each proposal;
// the multiband round adds its results and writes it again.

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;
using namespace tirvane::mixauto;

namespace
{

constexpr const char* VARIABLE_JOURNAL = "TIRVANE_JOURNAL_MIX";
constexpr const char* JOURNAL_PAR_DEFAUT = "Tirvane/Quendril/mix-auto-derniere-ecoute.json";

juce::var nombreOuNul(double x)
{
    return std::isfinite(x) ? juce::var(x) : juce::var();
}

juce::var eqEnJson(const EqPiste& eq)
{
    return objet({ { "coupeBas", (double) eq.coupeBas },
                   { "boue", (double) eq.boue },
                   { "presence", (double) eq.presence },
                   { "air", (double) eq.air } });
}

juce::var mesuresEnJson(const tirvane::Mesures& m)
{
    juce::Array<juce::var> bandes;
    for (const double part : m.bandes)
        bandes.add(part);
    return objet({ { "valide", m.valide },
                   { cat::CLE_LUFS, nombreOuNul(m.lufs) },
                   { cat::CLE_CRETE, nombreOuNul(m.crete) },
                   { cat::CLE_BANDES, bandes },
                   { cat::CLE_SECONDES, m.secondes } });
}

juce::var pluginsEnJson(const chefmix::Registre& registre)
{
    juce::Array<juce::var> plugins;
    for (const auto& instance : registre)
        plugins.add(objet({ { cat::CLE_PLUGIN, instance.plugin },
                            { cat::CLE_PISTE, instance.piste },
                            { cat::CLE_ROLE, instance.role } }));
    return plugins;
}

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

void ChefMix::construireJournal(const std::vector<Piste>& pistes, const Proposition& proposition,
                                const ReferencePubliee& reference)
{
    using chefmix::utf8;
    const chefmix::Registre registre = reseau.instances();

    juce::Array<juce::var> entreesPistes;
    for (std::size_t i = 0; i < pistes.size(); ++i)
    {
        const Piste& p = pistes[i];
        const auto& entree = chefmix::pisteDe(pistesCompagnon, (int) i);
        entreesPistes.add(objet({ { cat::CLE_PISTE, entree.piste },
                                  { cat::CLE_NOM, entree.nom },
                                  { "fader", p.fader },
                                  { "nomComplet", utf8(p.nomComplet.c_str()) },
                                  { "plageBas", p.plageBas },
                                  { "plageHaut", p.plageHaut },
                                  { "famille", utf8(nomFamille(p.famille)) },
                                  { "nuvorel", p.nuvorel },
                                  { "eqActuel", eqEnJson(p.eqActuel) },
                                  { "mesures", mesuresEnJson(p.mesures) } }));
    }

    juce::Array<juce::var> entreesProposition;
    for (const Reglage& r : proposition.reglagesPistes)
        entreesProposition.add(
            objet({ { cat::CLE_NOM, chefmix::pisteDe(pistesCompagnon, r.piste).nom },
                    { "gain", r.gain },
                    { "eq", r.eqModifiee ? eqEnJson(r.eq) : juce::var() },
                    { "raison", utf8(r.raison.c_str()) } }));

    juce::Array<juce::var> ecoutes;
    for (const auto& [numero, reponse] : resultatsEcoutes)
    {
        juce::String produit;
        for (const auto& instance : registre)
            if (instance.numero == numero)
                produit = instance.plugin;
        int piste = -1;
        const juce::String nom = nomDuPlugin(numero, piste);
        const bool pisteConnue = piste >= 0 && (std::size_t) piste < famillesPistes.size();
        const auto instrument = instrumentParId.find(numero);
        ecoutes.add(objet({ { cat::CLE_PLUGIN, produit },
                            { cat::CLE_NOM, nom },
                            { "famille", pisteConnue ? utf8(nomFamille(famillesPistes[(std::size_t) piste])) : juce::String() },
                            { cat::CLE_INSTRUMENT, instrument != instrumentParId.end() ? instrument->second : juce::String() },
                            { "ecoute", reponse.telle } }));
    }

    juce::var journal = objet({
        { "date", juce::Time::getCurrentTime().toISO8601(true) },
        { "modeVoix", hote.modeVoix() },
        { "style", utf8(nomStyle(static_cast<Style>(proposition.style))) },
        { "intensite", (int) etatAffiche.intensite },
        { "mixOrigine", nombreOuNul(mixOrigine) },
        { "glorvin", idGlorvin > 0 },
        { "crestok", idCrestok > 0 },
        { "cible", (double) hote.cibleLufs() },
        { "ancre", utf8(proposition.ancre.c_str()) },
        { "decalage", proposition.decalage },
        { "plugins", pluginsEnJson(registre) },
        { "reference", reference.prete ? mesuresEnJson(reference.mesures) : juce::var() },
        { "mix", mesuresEnJson(mesureMix) },
        { "pistes", entreesPistes },
        { "proposition", entreesProposition },
    });
    journal.getDynamicObject()->setProperty("ecoutes", ecoutes);
    journal.getDynamicObject()->setProperty("tonalite", etatAffiche.tonalite);
    journalJson = journal;
}

void ChefMix::ecrireJournal()
{
    if (! journalJson.isObject())
        return;
    // The path is read here, where the environment and the working directory
    // are the message thread's. The writer's thread gets a deep copy of its
    // own, turns it into text and writes the file; journalJson stays ours.
    ecrivainJournal.ecrire(fichierJournal(), journalJson.clone());
}

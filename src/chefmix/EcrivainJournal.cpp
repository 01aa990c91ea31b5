/*
 * Turns the plain values of one proposal into a JSON object and writes its text to a file from a
 * thread of its own. A caller's write goes into a single slot under a mutex; the loop waits for it
 * to settle, takes it out, releases the lock, then builds the JSON and replaces the target. The
 * slot, the flags and the time of the last write are touched only with the mutex held. One
 * condition variable carries the news both ways, to the loop and to whoever waits for it to be
 * idle, so every signal wakes all waiters.
 */
#include "chefmix/EcrivainJournal.h"
#include "chefmix/Proposition.h"

#include "mixauto/Textes.h"
#include "reseau/Catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace cat = tirvane::reseau::catalogue;
using namespace tirvane::mixauto;

namespace chefmix
{

namespace
{

// The journal's keys, named once: naming a key from text takes the
// framework's pool lock, which the message thread shares.
struct Cles
{
    const juce::Identifier piste { cat::CLE_PISTE }, nom { cat::CLE_NOM }, fader { "fader" }, nomComplet { "nomComplet" },
        plageBas { "plageBas" }, plageHaut { "plageHaut" }, famille { "famille" }, nuvorel { "nuvorel" },
        eqActuel { "eqActuel" }, mesures { "mesures" }, coupeBas { "coupeBas" }, boue { "boue" }, presence { "presence" },
        air { "air" }, valide { "valide" }, lufs { cat::CLE_LUFS }, crete { cat::CLE_CRETE }, bandes { cat::CLE_BANDES },
        secondes { cat::CLE_SECONDES }, plugin { cat::CLE_PLUGIN }, role { cat::CLE_ROLE }, gain { "gain" }, eq { "eq" },
        raison { "raison" }, instrument { cat::CLE_INSTRUMENT }, ecoute { "ecoute" }, date { "date" },
        modeVoix { "modeVoix" }, style { "style" }, intensite { "intensite" }, mixOrigine { "mixOrigine" },
        glorvin { "glorvin" }, crestok { "crestok" }, cible { "cible" }, ancre { "ancre" }, decalage { "decalage" },
        plugins { "plugins" }, reference { "reference" }, mix { "mix" }, pistes { "pistes" },
        proposition { "proposition" }, ecoutes { "ecoutes" }, tonalite { "tonalite" }, splinor { "splinor" },
        resultat { cat::CLE_RESULTAT };
};

const Cles& cles()
{
    // Built at the first call, once even if two threads arrive together, and kept until the
    // program ends, so references to its keys stay good.
    static const Cles c;
    return c;
}

// The pairs hold references to the keys, not copies: a key passed here must outlive the call, as
// those of cles() do.
juce::var objetDe(std::initializer_list<std::pair<const juce::Identifier&, juce::var>> proprietes)
{
    // Reference-counted: the var returned below takes ownership, so nothing has to delete it.
    auto* o = new juce::DynamicObject();
    for (const auto& [cle, valeur] : proprietes)
        o->setProperty(cle, valeur);
    return juce::var(o);
}

// JSON has no NaN or infinity. An empty var is written as null, so a level of minus infinity reads
// as null and not as a number.
juce::var nombreOuNul(double x)
{
    return std::isfinite(x) ? juce::var(x) : juce::var();
}

// Serves both a track's current EQ and a proposed one, so the two carry the same four keys.
juce::var eqEnJson(const EqPiste& eq)
{
    const auto& k = cles();
    return objetDe({ { k.coupeBas, (double) eq.coupeBas },
                     { k.boue, (double) eq.boue },
                     { k.presence, (double) eq.presence },
                     { k.air, (double) eq.air } });
}

juce::var mesuresEnJson(const tirvane::Mesures& m)
{
    const auto& k = cles();
    juce::Array<juce::var> bandes;
    bandes.ensureStorageAllocated(6);
    for (const double part : m.bandes)
        bandes.add(part);
    return objetDe({ { k.valide, m.valide },
                     { k.lufs, nombreOuNul(m.lufs) },
                     { k.crete, nombreOuNul(m.crete) },
                     { k.bandes, bandes },
                     { k.secondes, m.secondes } });
}

// Writes the whole text beside the target, then renames it over the target:
// a reader never sees half a file, and a failed write leaves the old one.
// Every failure only leaves things as they were: the journal must never
// stop a mix.
void remplacer(const juce::File& cible, const juce::String& texte)
{
    // With no file named, or a directory in its place, there is nothing that could be replaced.
    if (cible == juce::File() || cible.isDirectory())
        return;
    // The result is not looked at: without the directory, the temporary file cannot be opened
    // either, and the function returns there.
    cible.getParentDirectory().createDirectory();
    // Deletes what is left of the temporary file on every way out.
    const juce::TemporaryFile temporaire(cible, juce::TemporaryFile::useHiddenFile);
    {
        // The inner block closes the stream before the rename. The text goes out as UTF-8, without
        // a byte order mark.
        juce::FileOutputStream sortie(temporaire.getFile());
        if (! sortie.openedOk() || ! sortie.writeText(texte, false, false, "\r\n"))
            return;
        // Text still in the stream's buffer may fail only when it reaches the disk, for instance a
        // full one, so the status is asked after the flush.
        sortie.flush();
        if (sortie.getStatus().failed())
            return;
    }
    std::rename(temporaire.getFile().getFullPathName().toRawUTF8(), cible.getFullPathName().toRawUTF8());
}

} // namespace

juce::var journalEnJson(const DonneesJournal& j)
{
    const auto& k = cles();
    juce::Array<juce::var> plugins;
    plugins.ensureStorageAllocated((int) j.plugins.size());
    for (const auto& p : j.plugins)
        plugins.add(objetDe({ { k.plugin, p.plugin }, { k.piste, p.piste }, { k.role, p.role } }));

    juce::Array<juce::var> pistes;
    // Tracks and their ids are paired by index, so the shorter list sets the count: 12 ids for 10
    // tracks read give 10 entries, and a null list gives none.
    const auto nbPistes = j.pistesLues != nullptr ? std::min(j.pistes.size(), j.pistesLues->size()) : 0;
    pistes.ensureStorageAllocated((int) nbPistes);
    for (std::size_t i = 0; i < nbPistes; ++i)
    {
        const Piste& p = (*j.pistesLues)[i];
        pistes.add(objetDe({ { k.piste, j.pistes[i].piste },
                             { k.nom, j.pistes[i].nom },
                             { k.fader, p.fader },
                             { k.nomComplet, utf8(p.nomComplet.c_str()) },
                             { k.plageBas, p.plageBas },
                             { k.plageHaut, p.plageHaut },
                             { k.famille, juce::String::fromUTF8(nomFamille(p.famille)) },
                             { k.nuvorel, p.nuvorel },
                             { k.eqActuel, eqEnJson(p.eqActuel) },
                             { k.mesures, mesuresEnJson(p.mesures) } }));
    }

    juce::Array<juce::var> proposition;
    // Same pairing as for the tracks: setting i goes with name i, and without a proposal the array
    // stays empty.
    const auto nbReglages = j.proposition != nullptr ? std::min(j.nomsReglages.size(), j.proposition->reglagesPistes.size()) : 0;
    proposition.ensureStorageAllocated((int) nbReglages);
    for (std::size_t i = 0; i < nbReglages; ++i)
    {
        const auto& r = j.proposition->reglagesPistes[i];
        // A null EQ means the proposal leaves the track's EQ alone, which four zeros would not
        // say.
        proposition.add(objetDe({ { k.nom, j.nomsReglages[i] },
                                  { k.gain, r.gain },
                                  { k.eq, r.eqModifiee ? eqEnJson(r.eq) : juce::var() },
                                  { k.raison, utf8(r.raison.c_str()) } }));
    }

    juce::Array<juce::var> ecoutes;
    for (const auto& e : j.ecoutes)
        ecoutes.add(objetDe({ { k.plugin, e.plugin },
                              { k.nom, e.nom },
                              { k.famille, e.famille },
                              { k.instrument, e.instrument },
                              { k.ecoute, e.telle } }));

    auto journal = objetDe({
        { k.date, j.date },
        { k.modeVoix, j.modeVoix },
        { k.style, j.style },
        { k.intensite, j.intensite },
        { k.mixOrigine, nombreOuNul(j.mixOrigine) },
        { k.glorvin, j.glorvin },
        { k.crestok, j.crestok },
        { k.cible, j.cible },
        { k.ancre, utf8(j.ancre.c_str()) },
        { k.decalage, j.decalage },
        { k.plugins, plugins },
        { k.reference, j.reference ? mesuresEnJson(*j.reference) : juce::var() },
        { k.mix, mesuresEnJson(j.mix) },
        { k.pistes, pistes },
        { k.proposition, proposition },
        { k.ecoutes, ecoutes },
        { k.tonalite, j.tonalite },
    });
    if (! j.splinor.empty())
    {
        juce::Array<juce::var> splinors;
        for (const auto& s : j.splinor)
            splinors.add(objetDe({ { k.nom, s.nom }, { k.resultat, s.resultat } }));
        // The object is the one objetDe has just made, so the pointer is never null here.
        journal.getDynamicObject()->setProperty(k.splinor, splinors);
    }
    return journal;
}

EcrivainJournal::EcrivainJournal()
{
    // Started here rather than at the first write: starting a thread is
    // itself a cost that the message thread would pay in the middle of a
    // proposal.
    fil = std::thread([this] { boucle(); });
}

EcrivainJournal::~EcrivainJournal()
{
    {
        // Set under the lock: otherwise the loop could test its condition, miss the signal and
        // sleep for good, and the join would never return.
        const std::lock_guard<std::mutex> garde(verrou);
        fin = true;
    }
    signal.notify_all();
    if (fil.joinable())
        fil.join();
}

void EcrivainJournal::ecrire(juce::File cible, std::shared_ptr<const DonneesJournal> journal)
{
    {
        const std::lock_guard<std::mutex> garde(verrou);
        // Replaces a write still waiting, whatever its target. The pause restarts too: writes
        // given at 0 and 200 ms make one write, at about 450 ms. A null journal also takes the
        // slot, and then nothing is written.
        suivante.emplace(std::move(cible), std::move(journal));
        donneeA = std::chrono::steady_clock::now();
    }
    signal.notify_all();
}

void EcrivainJournal::attendrePourEssais()
{
    std::unique_lock<std::mutex> garde(verrou);
    presse = true;
    signal.notify_all();
    // Both conditions are needed: the slot is emptied before the file is written, and enCours
    // covers that interval. The wait releases the lock, without which the loop could not advance.
    signal.wait(garde, [this] { return ! suivante && ! enCours; });
    presse = false;
}

void EcrivainJournal::boucle()
{
#if defined(__linux__)
    // Below the message thread: on a busy machine the host's own work goes first.
    setpriority(PRIO_PROCESS, (id_t) syscall(SYS_gettid), PRIORITE_LINUX);
#endif
    // Held through the whole loop except during the waits and the writing itself.
    std::unique_lock<std::mutex> garde(verrou);
    for (;;)
    {
        // The pause that follows reads donneeA again at each turn, so a newer write prolongs it,
        // while fin or presse cuts it short.
        signal.wait(garde, [this] { return suivante || fin; });
        // Waits for the writes to settle: a proposal is often followed at
        // once by the user's click, and this work would slow it.
        while (suivante && ! fin && ! presse && std::chrono::steady_clock::now() < donneeA + PAUSE)
            signal.wait_until(garde, donneeA + PAUSE);
        if (! suivante)
        {
            // The end is looked at only once the slot is empty, so a write given just before
            // destruction is still made.
            if (fin)
                return;
            continue;
        }
        auto [cible, journal] = std::move(*suivante);
        // A moved-from optional still counts as full: without the reset the loop would take the
        // same slot again.
        suivante.reset();
        // Raised under the same lock that saw the slot emptied, so nobody can find the writer idle
        // between the two.
        enCours = true;
        // Released for the slow part, so ecrire does not wait on the disk; a write given meanwhile
        // stays in the slot for the next turn.
        garde.unlock();
        // The JSON is this thread's alone, and dies with this turn.
        if (journal != nullptr)
            remplacer(cible, juce::JSON::toString(journalEnJson(*journal), false));
        garde.lock();
        enCours = false;
        signal.notify_all();
    }
}

} // namespace chefmix

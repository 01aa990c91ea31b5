#pragma once

#include "mixauto/Proposition.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace chefmix
{

// What the journal of one proposal holds, as plain values taken on the
// message thread: the writer's thread makes the JSON of it. Never changed
// once given to the writer (a later write gives a changed copy), so both
// threads may read it. The `juce::var` fields hold what a sibling sent,
// which nothing changes after it was read.
struct DonneesJournal
{
    struct Plugin
    {
        juce::String plugin, piste, role;
    };
    struct PisteJ
    {
        juce::int64 piste = 0;
        juce::String nom;
    };
    struct Ecoute
    {
        juce::String plugin, nom, famille, instrument;
        juce::var telle;
    };
    struct Splinor
    {
        juce::String nom;
        juce::var resultat;
    };

    juce::String date;
    bool modeVoix = false;
    juce::String style;
    int intensite = 0;
    double mixOrigine = 0.0;
    bool glorvin = false, crestok = false;
    double cible = 0.0;
    std::string ancre;
    double decalage = 0.0;
    std::vector<Plugin> plugins;
    std::optional<tirvane::Mesures> reference;
    tirvane::Mesures mix;
    // The tracks as the proposal engine took them, shared with the proposal
    // that made them, and each one's id and name from the companion.
    std::shared_ptr<const std::vector<tirvane::mixauto::Piste>> pistesLues;
    std::vector<PisteJ> pistes;
    // The proposal, shared too, and the name of each setting's track.
    std::shared_ptr<const tirvane::mixauto::Proposition> proposition;
    std::vector<juce::String> nomsReglages;
    std::vector<Ecoute> ecoutes;
    juce::String tonalite;
    // Added by the multiband round; absent from the file while empty.
    std::vector<Splinor> splinor;
};

// The journal file's JSON object. Any thread.
juce::var journalEnJson(const DonneesJournal& journal);

// Writes the journal off the message thread: the file system may take tens
// of milliseconds, and the message thread is the host's; so may making the
// JSON and the text of a large journal. It takes the journal's values,
// makes its JSON and text and writes one file at a time on its own thread,
// started with it and below the host's priority. A write begins once no
// other was given for a short pause, and only the newest of the writes not
// begun yet is made: each one replaces the whole file. A failed write leaves
// the file as it was and is not reported. Destruction writes what was given
// without the pause, and waits for it.
class EcrivainJournal
{
public:
    EcrivainJournal();
    ~EcrivainJournal();
    EcrivainJournal(const EcrivainJournal&) = delete;
    EcrivainJournal& operator=(const EcrivainJournal&) = delete;

    void ecrire(juce::File cible, std::shared_ptr<const DonneesJournal> journal);
    // Returns once every write given so far is done. For tests, which read
    // the file right after.
    void attendrePourEssais();

private:
    void boucle();

    // How long the writes must have settled before one begins.
    static constexpr std::chrono::milliseconds PAUSE { 250 };
    // The thread's nice value on Linux: below the host's threads.
    static constexpr int PRIORITE_LINUX = 10;

    std::mutex verrou;
    std::condition_variable signal;
    std::optional<std::pair<juce::File, std::shared_ptr<const DonneesJournal>>> suivante;
    std::chrono::steady_clock::time_point donneeA;
    bool enCours = false;
    bool presse = false; // a test waits: no pause
    bool fin = false;
    std::thread fil;
};

} // namespace chefmix

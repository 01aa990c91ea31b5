#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace chefmix
{

// Writes the journal off the message thread: the file system may take tens
// of milliseconds, and the message thread is the host's; so may turning a
// large journal into text. It takes a journal object that it then owns alone
// (a deep copy nobody else holds: objects and arrays are not thread-safe,
// strings are), turns it into text and writes one file at a time on its own thread,
// started at the first write, and keeps only the newest of the writes not
// begun yet: each one replaces the whole file. A failed write leaves the file
// as it was and is not reported. Destruction waits for what was given.
class EcrivainJournal
{
public:
    EcrivainJournal() = default;
    ~EcrivainJournal();
    EcrivainJournal(const EcrivainJournal&) = delete;
    EcrivainJournal& operator=(const EcrivainJournal&) = delete;

    void ecrire(juce::File cible, juce::var journal);
    // Returns once every write given so far is done. For tests, which read
    // the file right after.
    void attendrePourEssais();

private:
    void boucle();

    std::mutex verrou;
    std::condition_variable signal;
    std::optional<std::pair<juce::File, juce::var>> suivante;
    bool enCours = false;
    bool fin = false;
    std::thread fil;
};

} // namespace chefmix

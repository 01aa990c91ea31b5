#include "chefmix/EcrivainJournal.h"

#include <cstdio>

namespace chefmix
{

namespace
{

// Writes the whole text beside the target, then renames it over the target:
// a reader never sees half a file, and a failed write leaves the old one.
// Every failure only leaves things as they were: the journal must never
// stop a mix.
void remplacer(const juce::File& cible, const juce::String& texte)
{
    if (cible == juce::File() || cible.isDirectory())
        return;
    cible.getParentDirectory().createDirectory();
    // Deletes what is left of the temporary file on every way out.
    const juce::TemporaryFile temporaire(cible, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream sortie(temporaire.getFile());
        if (! sortie.openedOk() || ! sortie.writeText(texte, false, false, "\r\n"))
            return;
        sortie.flush();
        if (sortie.getStatus().failed())
            return;
    }
    std::rename(temporaire.getFile().getFullPathName().toRawUTF8(), cible.getFullPathName().toRawUTF8());
}

} // namespace

EcrivainJournal::~EcrivainJournal()
{
    {
        const std::lock_guard<std::mutex> garde(verrou);
        fin = true;
    }
    signal.notify_all();
    if (fil.joinable())
        fil.join();
}

void EcrivainJournal::ecrire(juce::File cible, juce::var journal)
{
    {
        const std::lock_guard<std::mutex> garde(verrou);
        suivante.emplace(std::move(cible), std::move(journal));
        if (! fil.joinable())
            fil = std::thread([this] { boucle(); });
    }
    signal.notify_all();
}

void EcrivainJournal::attendrePourEssais()
{
    std::unique_lock<std::mutex> garde(verrou);
    signal.wait(garde, [this] { return ! suivante && ! enCours; });
}

void EcrivainJournal::boucle()
{
    std::unique_lock<std::mutex> garde(verrou);
    for (;;)
    {
        signal.wait(garde, [this] { return suivante || fin; });
        if (! suivante)
            return;
        auto [cible, journal] = std::move(*suivante);
        suivante.reset();
        enCours = true;
        garde.unlock();
        // The copy dies at the end of this turn, on this thread, which alone
        // ever held it.
        remplacer(cible, juce::JSON::toString(journal, false));
        garde.lock();
        enCours = false;
        signal.notify_all();
    }
}

} // namespace chefmix

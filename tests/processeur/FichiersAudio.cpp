/*
 * Makes the audio files that reference tests load, and guards those tests against hanging. A
 * buffer from melange goes to disk through ecrire, and encoder runs an external program for the
 * formats that need one. Tube stands in for a file whose reader can block, with a second thread
 * that frees the reader after a delay. Failures come back as a false result or a message, so the
 * calling test decides how to report them.
 */
#include "FichiersAudio.h"

#include "commun/Essai.h"

#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <unistd.h>

namespace essai
{

// The same seed and arguments give the same samples. The first two channels peak below 0.6 + 1 + 1
// + 0.3 = 2.9 before gain, so the default 0.25 keeps them under 0.725.
juce::AudioBuffer<float> melange(double frequence, double secondes, int canaux, float gain, int graine)
{
    const int n = (int) std::lround(secondes * frequence);
    juce::AudioBuffer<float> tampon(canaux, n);
    juce::Random hasard(graine);
    const double deuxPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < n; ++i)
    {
        const double t = i / frequence;
        const double commun = hasard.nextFloat() * 2.0 - 1.0;
        const double basse = std::sin(deuxPi * 55.0 * t) * (0.7 + 0.3 * std::sin(deuxPi * 0.7 * t));
        const double accord = 0.5 * (std::sin(deuxPi * 330.0 * t) + std::sin(deuxPi * 1244.0 * t));
        const double mid = 0.6 * commun + basse + accord;
        for (int c = 0; c < canaux; ++c)
        {
            // Drawn for every channel, even those that ignore it, so changing `canaux` also
            // changes the noise in the first two.
            const double propre = hasard.nextFloat() * 2.0 - 1.0;
            const double x = c < 2 ? mid + 0.3 * propre : (c + 1) * 0.5 * std::sin(deuxPi * 3000.0 * t);
            tampon.setSample(c, i, (float) (gain * x));
        }
    }
    return tampon;
}

// The extension alone picks the format, and an unknown one is written as WAV.
bool ecrire(const juce::File& fichier, const juce::AudioBuffer<float>& tampon, double frequence, int bits)
{
    std::unique_ptr<juce::AudioFormat> format;
    const auto ext = fichier.getFileExtension().toLowerCase();
    if (ext == ".aiff" || ext == ".aif")
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (ext == ".flac")
        format = std::make_unique<juce::FlacAudioFormat>();
    else if (ext == ".ogg")
        format = std::make_unique<juce::OggVorbisAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    // FileOutputStream opens an existing file at its end, so old content would stay in front of
    // the new.
    fichier.deleteFile();
    auto flux = std::make_unique<juce::FileOutputStream>(fichier);
    if (! flux->openedOk())
        return false;
    const int qualite = ext == ".ogg" ? 8 : 0;
    std::unique_ptr<juce::AudioFormatWriter> ecrivain(format->createWriterFor(
        flux.get(), frequence, (unsigned int) tampon.getNumChannels(), bits, {}, qualite));
    if (ecrivain == nullptr)
        return false;
    // A writer that was created owns the stream, so `flux` must let go or it would be deleted
    // twice. On the failure path above, `flux` still frees it.
    flux.release();
    return ecrivain->writeFromAudioSampleBuffer(tampon, 0, tampon.getNumSamples());
}

bool encodeurPresent(const juce::String& nom)
{
    juce::ChildProcess p;
    return p.start(juce::StringArray { nom, nom == "lame" ? "--version" : "-version" }) && p.waitForProcessToFinish(10000)
        && p.getExitCode() == 0;
}

juce::String encoder(const juce::StringArray& commande)
{
    if (! encodeurPresent(commande[0]))
        return commande[0] + " est absent : installer ffmpeg et lame (scripts/dependances.sh)";
    juce::ChildProcess p;
    if (! p.start(commande))
        return "impossible de lancer " + commande[0];
    // Drained before waiting: an encoder that fills the output pipe would block and never exit.
    const auto sortie = p.readAllProcessOutput();
    if (! p.waitForProcessToFinish(120000) || p.getExitCode() != 0)
        return commande.joinIntoString(" ") + " : " + sortie;
    return {};
}

// A leftover file would make mkfifo fail. `ecrivain` stays -1 when no writer is asked for or the
// pipe could not be made.
Tube::Tube(const juce::File& f, bool avecEcrivain) : fichier(f)
{
    fichier.deleteFile();
    if (::mkfifo(fichier.getFullPathName().toRawUTF8(), 0600) == 0 && avecEcrivain)
        // Read and write: opening does not wait for a reader.
        ecrivain = ::open(fichier.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
}

Tube::~Tube()
{
    if (ecrivain >= 0)
        ::close(ecrivain);
    fichier.deleteFile();
}

// The action runs on the calling thread while the watcher polls every 10 ms. `aide` records that
// the watcher had to step in, which makes the result false even if the action then finishes.
bool Tube::finitATemps(const std::function<void()>& action, int delaiMs)
{
    std::atomic<bool> fini { false }, aide { false };
    std::thread gardien([&] {
        const auto limite = juce::Time::getMillisecondCounterHiRes() + delaiMs;
        while (! fini)
        {
            if (juce::Time::getMillisecondCounterHiRes() > limite)
            {
                aide = true;
                // Swapping in -1 keeps later rounds and the destructor from closing the same
                // descriptor again.
                if (ecrivain >= 0)
                    ::close(std::exchange(ecrivain, -1));
                // Lets a reader blocked in open() through; it then reads the end.
                const int d = ::open(fichier.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                // Without a reader, this non-blocking open fails, so a negative value just means
                // another try next round.
                if (d >= 0)
                    ::close(d);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    action();
    fini = true;
    gardien.join();
    return ! aide;
}

// Any state other than `chargement` ends the wait, a failed load included, so callers must check
// the state themselves.
bool chargerEtAttendre(VirlondeProcessor& p, const juce::File& fichier, int delaiMs)
{
    p.chargerReference(fichier);
    return attendreQue([&] { return p.copierReference().etat != chargement; }, delaiMs);
}

} // namespace essai

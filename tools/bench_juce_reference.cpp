// The reference loader end to end (decode and measure, through the
// processor's own loader) on a 4-minute stereo 44.1 kHz file in WAV, FLAC,
// Ogg Vorbis, MP3 and M4A: speed as a multiple of real time, and the peak memory the
// load adds, on 1 and 4 minutes of the same audio to show it does not grow
// with the file. Targets: at least 150x real time for WAV and FLAC on one
// core, memory flat in file length.

#include "outils/TempsCpu.h"
#include "processeur/FilReference.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace
{
constexpr double FS = 44100.0;

// A line of /proc/self/status in kB.
long statutKo(const char* cle)
{
    std::ifstream f("/proc/self/status");
    std::string ligne;
    while (std::getline(f, ligne))
        if (ligne.rfind(cle, 0) == 0)
            return std::stol(ligne.substr(std::string(cle).size() + 1));
    return -1;
}

// Brings the peak back to the present resident size (Linux "clear_refs").
void remettrePicAZero()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// `secondes` of a stereo mix written in 10 s pieces, never whole in memory.
bool ecrire(juce::AudioFormat& format, const juce::File& fichier, double secondes)
{
    fichier.deleteFile();
    auto flux = std::make_unique<juce::FileOutputStream>(fichier);
    std::unique_ptr<juce::AudioFormatWriter> ecrivain(format.createWriterFor(flux.get(), FS, 2, 16, {}, 0));
    if (ecrivain == nullptr)
        return false;
    flux.release();
    juce::Random hasard(5);
    juce::AudioBuffer<float> morceau(2, (int) (10 * FS));
    const double deuxPi = juce::MathConstants<double>::twoPi;
    for (juce::int64 debut = 0, total = (juce::int64) (secondes * FS); debut < total; debut += morceau.getNumSamples())
    {
        const int n = (int) std::min<juce::int64>(morceau.getNumSamples(), total - debut);
        for (int i = 0; i < n; ++i)
        {
            const double t = (double) (debut + i) / FS;
            const double mid = 0.15 * (hasard.nextFloat() * 2 - 1) + 0.3 * std::sin(deuxPi * 55.0 * t)
                + 0.1 * std::sin(deuxPi * 440.0 * t) * (0.5 + 0.5 * std::sin(deuxPi * 0.25 * t));
            morceau.setSample(0, i, (float) (mid + 0.05 * (hasard.nextFloat() * 2 - 1)));
            morceau.setSample(1, i, (float) (mid + 0.05 * (hasard.nextFloat() * 2 - 1)));
        }
        if (! ecrivain->writeFromAudioSampleBuffer(morceau, 0, n))
            return false;
    }
    return true;
}

bool encoder(const juce::StringArray& commande)
{
    juce::ChildProcess p;
    if (! p.start(commande))
        return false;
    p.readAllProcessOutput();
    return p.waitForProcessToFinish(300000) && p.getExitCode() == 0;
}

// The resident size before the first load: every peak is read against it,
// since memory a load frees stays with the process for the next one.
long rssDepart = 0;

void mesurer(VirlondeProcessor& p, const char* nom, const juce::File& fichier, double secondes)
{
    if (! fichier.existsAsFile())
    {
        std::printf("  %-5s %3.0f min : fichier absent (encodeur manquant ?)\n", nom, secondes / 60.0);
        return;
    }
    p.oublierReference();
    remettrePicAZero();
    const double cpuAvant = outils::secondesCpuProcessus();
    const auto debut = std::chrono::steady_clock::now();
    p.chargerReference(fichier);
    while (p.copierReference().etat == chargement)
        juce::Thread::sleep(1);
    const double mur = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    const double cpu = outils::secondesCpuProcessus() - cpuAvant;
    const long pic = statutKo("VmHWM:");
    const auto r = p.copierReference();
    std::printf("  %-5s %3.0f min : %6.0fx temps réel (%.2f s, %.2f s de processeur), pic mémoire +%.1f Mo, %s\n", nom,
                secondes / 60.0, secondes / mur, mur, cpu, (pic - rssDepart) / 1024.0,
                r.etat == prete ? ("intensité " + tirvane::nombre(r.mesures.lufs, 1) + " LUFS").c_str()
                                : r.message.toRawUTF8());
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto dossier = juce::File::getSpecialLocation(juce::File::tempDirectory)
                             .getNonexistentChildFile("quendril-banc-reference", "", false);
    dossier.createDirectory();
    // Every file first, so that the peaks below hold nothing of their writing.
    const char* const formats[] = { "WAV", "FLAC", "OGG", "MP3", "M4A" };
    auto fichier = [&](double secondes, const char* format) {
        return dossier.getChildFile(juce::String((int) secondes) + "s." + juce::String(format).toLowerCase());
    };
    for (const double secondes : { 60.0, 240.0 })
    {
        juce::WavAudioFormat wav;
        juce::FlacAudioFormat flac;
        juce::OggVorbisAudioFormat ogg;
        const auto fWav = fichier(secondes, "WAV");
        if (! ecrire(wav, fWav, secondes) || ! ecrire(flac, fichier(secondes, "FLAC"), secondes)
            || ! ecrire(ogg, fichier(secondes, "OGG"), secondes))
        {
            std::printf("écriture des fichiers impossible\n");
            return 1;
        }
        encoder({ "lame", "--quiet", "-b", "192", fWav.getFullPathName(), fichier(secondes, "MP3").getFullPathName() });
        encoder({ "ffmpeg", "-v", "error", "-y", "-i", fWav.getFullPathName(), "-c:a", "aac", "-b:a", "192k",
                  fichier(secondes, "M4A").getFullPathName() });
    }

    VirlondeProcessor p(tirvane::horlogeSysteme(), false);
    rssDepart = statutKo("VmRSS:");
    std::printf("Chargement d'une référence stéréo 44,1 kHz (décodage et mesure, un fil ; cible >= 150x pour WAV et "
                "FLAC)\n");
    for (const double secondes : { 60.0, 240.0 })
        for (const char* format : formats)
            mesurer(p, format, fichier(secondes, format), secondes);
    p.oublierReference();
    dossier.deleteRecursively();
    return 0;
}

// The analysis command opens its input as the loader opens a reference: the
// same checks, the same texts, exit status 2, and never a wait without end.

#include "FichiersAudio.h"
#include "processeur/FilReference.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
using Fil = VirlondeProcessor::FilReference;
constexpr double FS = 44100.0;

// The defaults describe a command that never started. finie stays false both then and after a
// timeout, and code and texte are filled only once the process has ended by itself.
struct Sortie
{
    bool finie = false;
    int code = -1;
    juce::String texte;
};

juce::File commande()
{
    // The build folder comes from the environment at run time, and the test skips itself when no
    // file exists at the resulting path.
    return juce::File(juce::SystemStats::getEnvironmentVariable("QUENDRIL_BUILD", {})).getChildFile("tools/quendril_analyse");
}

// Runs the command; one still running after a minute is killed.
Sortie lancer(const juce::StringArray& arguments)
{
    juce::StringArray ligne { commande().getFullPathName() };
    ligne.addArray(arguments);
    juce::ChildProcess processus;
    Sortie s;
    if (! processus.start(ligne, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return s;
    // The wait comes before the read because readAllProcessOutput returns only when the output
    // closes: called first on a stuck command, it would defeat the one-minute limit.
    s.finie = processus.waitForProcessToFinish(60000);
    if (! s.finie)
    {
        processus.kill();
        return s;
    }
    s.texte = processus.readAllProcessOutput();
    s.code = (int) processus.getExitCode();
    return s;
}

juce::MemoryBlock octetsDe(const juce::File& f)
{
    juce::MemoryBlock m;
    f.loadFileAsData(m);
    return m;
}

// Offset of the first match of a four-byte chunk id. The bound i + 4 keeps memcmp inside the
// block; a missing id fails the test and yields 0.
size_t position(const juce::MemoryBlock& octets, const char* id)
{
    const auto* d = static_cast<const char*>(octets.getData());
    for (size_t i = 0; i + 4 <= octets.getSize(); ++i)
        if (std::memcmp(d + i, id, 4) == 0)
            return i;
    ADD_FAILURE() << id << " absent";
    return 0;
}

// Hands the file back so that the write can sit inside the table of cases.
juce::File ecrireOctets(const juce::File& f, const juce::MemoryBlock& octets)
{
    EXPECT_TRUE(f.replaceWithData(octets.getData(), octets.getSize())) << f.getFileName();
    return f;
}
} // namespace

TEST(Commande, EntreeEtReferenceRefuseesCommeParLeChargeur)
{
    if (! commande().existsAsFile())
        GTEST_SKIP() << "la commande d'analyse n'est pas construite (QUENDRIL_OUTILS)";
    essai::DossierTemporaire dossier;
    const auto son = essai::melange(FS, 3.0);
    const auto wav = dossier.fichier("son.wav"), aiff = dossier.fichier("son.aiff"), ogg = dossier.fichier("son.ogg");
    ASSERT_TRUE(essai::ecrire(wav, son, FS, 16));
    ASSERT_TRUE(essai::ecrire(aiff, son, FS, 16));
    ASSERT_TRUE(essai::ecrire(ogg, son, FS));
    const auto octetsWav = octetsDe(wav), octetsAiff = octetsDe(aiff), octetsOgg = octetsDe(ogg);

    auto forgeWav = octetsWav;
    const uint32_t longueur = 0x7ffffff0u;
    // A RIFF chunk is a four-byte id, a 32-bit length, then the content, so +4 lands on the
    // length. It now claims about 2 GiB for three seconds of sound; the header stays valid, hence
    // the reading error and not the format one.
    std::memcpy(static_cast<char*>(forgeWav.getData()) + position(forgeWav, "data") + 4, &longueur, 4);
    auto forgeAiff = octetsAiff;
    const uint16_t canaux = juce::ByteOrder::swapIfLittleEndian((uint16_t) 32767);
    // AIFF is big-endian, hence the swap above. The channel count is the first field after the id
    // and length of COMM, so at +8.
    std::memcpy(static_cast<char*>(forgeAiff.getData()) + position(forgeAiff, "COMM") + 8, &canaux, 2);
    auto septBits = octetsWav;
    const uint16_t bits = 7;
    // Bits per sample sit 14 bytes into the fmt content, after format, channels, two rates and
    // block size: 8 + 14 = 22.
    std::memcpy(static_cast<char*>(septBits.getData()) + position(septBits, "fmt ") + 22, &bits, 2);

    const essai::Tube tube(dossier.fichier("tube.wav"), false);
    const struct
    {
        const char* nom;
        juce::File fichier;
        const char* texte;
    } cas[] = {
        { "tube", tube.fichier, Fil::TEXTE_FORMAT },
        { "WAV de longueur forgée", ecrireOctets(dossier.fichier("longueur.wav"), forgeWav), Fil::TEXTE_LECTURE },
        { "AIFF de 32 767 canaux", ecrireOctets(dossier.fichier("canaux.aiff"), forgeAiff), Fil::TEXTE_FORMAT },
        { "WAV sur 7 bits", ecrireOctets(dossier.fichier("sept.wav"), septBits), Fil::TEXTE_FORMAT },
        { "Ogg coupé",
          ecrireOctets(dossier.fichier("coupe.ogg"), juce::MemoryBlock(octetsOgg.getData(), octetsOgg.getSize() / 2)),
          Fil::TEXTE_LECTURE },
        { "texte en .wav", ecrireOctets(dossier.fichier("texte.wav"), juce::MemoryBlock("pas un son\n", 11)),
          Fil::TEXTE_FORMAT },
    };
    for (const auto& c : cas)
        for (const bool reference : { false, true })
        {
            const auto quoi = juce::String(c.nom) + (reference ? " en référence" : " en entrée");
            // The reference run names no input, so the expected text has to come from the
            // reference.
            const auto s = lancer(reference ? juce::StringArray { "--json", "--reference", c.fichier.getFullPathName() }
                                            : juce::StringArray { "--json", c.fichier.getFullPathName() });
            // ASSERT ends the test at the first hang; going on could cost a minute for each
            // remaining run.
            ASSERT_TRUE(s.finie) << quoi << " : la commande tournait encore après une minute";
            EXPECT_EQ(s.code, 2) << quoi << " : " << s.texte;
            EXPECT_TRUE(s.texte.contains(juce::String::fromUTF8(c.texte))) << quoi << " : " << s.texte;
        }

    // The untouched WAV and Ogg are accepted, so the refusals of their altered copies come from
    // the alterations.
    const auto s = lancer({ "--json", wav.getFullPathName(), "--reference", ogg.getFullPathName() });
    EXPECT_EQ(s.code, 0) << s.texte;
    EXPECT_TRUE(s.texte.contains("\"reference\":{\"valide\":true")) << s.texte;
}

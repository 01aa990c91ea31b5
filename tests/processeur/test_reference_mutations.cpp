// Damaged files: bytes changed at random in files of every format, written
// by the framework's writers and by real encoders, and files cut anywhere. Each load must end, in `prete` or
// in `echec` with one of the loader's texts, and the processor go on.

#include "FichiersAudio.h"
#include "commun/Essai.h"
#include "processeur/FilReference.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(ReferenceMutations, ChaqueChargementSeTermine)
{
    using Fil = VirlondeProcessor::FilReference;
    constexpr double FS = 44100.0;
    if (! essai::encodeurPresent("ffmpeg") || ! essai::encodeurPresent("lame"))
        GTEST_SKIP() << "ffmpeg ou lame est absent : pas de fichiers à abîmer";

    essai::DossierTemporaire dossier;
    const auto source = dossier.fichier("source.wav");
    ASSERT_TRUE(essai::ecrire(source, essai::melange(FS, 2.5), FS, 16));
    const auto entree = source.getFullPathName();
    auto sortie = [&](const char* nom) { return dossier.fichier(nom).getFullPathName(); };
    const std::vector<juce::StringArray> encodages {
        { "lame", "--quiet", entree, sortie("son.mp3") },
        { "ffmpeg", "-v", "error", "-i", entree, "-c:a", "aac", "-movflags", "+faststart", sortie("son.m4a") },
        { "ffmpeg", "-v", "error", "-i", entree, "-c:a", "aac", "-f", "adts", sortie("son.aac") },
        { "ffmpeg", "-v", "error", "-i", entree, "-c:a", "alac", sortie("son.caf") },
        { "ffmpeg", "-v", "error", "-i", entree, "-c:a", "pcm_s24le", "-f", "wav", sortie("son.wave") },
    };
    const juce::StringArray textes { juce::String::fromUTF8(Fil::TEXTE_FORMAT), juce::String::fromUTF8(Fil::TEXTE_LECTURE),
                                     juce::String::fromUTF8(Fil::TEXTE_TROP_COURT) };

    // A longer campaign (under a sanitizer, say): QUENDRIL_MUTATIONS=2000.
    const char* demande = std::getenv("QUENDRIL_MUTATIONS");
    const int mutations = demande != nullptr && std::atoi(demande) > 0 ? std::atoi(demande) : 24;

    VirlondeProcessor p;
    juce::Random hasard(20261217);
    // The framework's own formats, then the encoders' files.
    std::vector<juce::File> originaux;
    for (const char* nom : { "son.wav", "son.aiff", "son.flac", "son.ogg" })
    {
        originaux.push_back(dossier.fichier(nom));
        ASSERT_TRUE(essai::ecrire(originaux.back(), essai::melange(FS, 2.5), FS, 16)) << nom;
    }
    for (const auto& commande : encodages)
    {
        const auto erreur = essai::encoder(commande);
        ASSERT_TRUE(erreur.isEmpty()) << erreur;
        originaux.emplace_back(commande[commande.size() - 1]);
    }

    for (const auto& original : originaux)
    {
        juce::MemoryBlock octets;
        ASSERT_TRUE(original.loadFileAsData(octets));
        for (int essai = 0; essai < mutations; ++essai)
        {
            juce::MemoryBlock abime(octets);
            const int taille = (int) abime.getSize();
            if (essai % 3 == 2)
                abime.setSize((size_t) hasard.nextInt(taille));
            else
                // Headers are where a decoder trusts what it reads: most hits land there.
                for (int k = 0; k < 1 + hasard.nextInt(12); ++k)
                {
                    const int ou = hasard.nextInt(essai % 3 == 0 ? std::min(taille, 4096) : taille);
                    abime[(size_t) ou] = (char) hasard.nextInt(256);
                }
            const auto fichier = dossier.fichier("abime" + original.getFileExtension());
            ASSERT_TRUE(fichier.replaceWithData(abime.getData(), abime.getSize()));
            ASSERT_TRUE(essai::chargerEtAttendre(p, fichier, 20000)) << original.getFileName() << " essai " << essai;
            const auto r = p.copierReference();
            EXPECT_TRUE(r.etat == prete || (r.etat == echec && textes.contains(r.message)))
                << original.getFileName() << " essai " << essai << " : " << r.message;
        }
    }
}

namespace
{
// About 60 KB of MPEG layer III frames (one version for the whole file, as a
// stream has): a valid header, random everything else, the frame's length
// as the header states it. Decoders take them for music and decode the side
// information, whose random values are what damaged downloads hold.
juce::MemoryBlock tramesMp3(juce::Random& hasard)
{
    static const int debitsMpeg1[] = { 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
    static const int debitsMpeg2[] = { 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };
    static const int frequences[] = { 44100, 48000, 32000 };
    const int version = hasard.nextInt(3); // MPEG-1, MPEG-2, MPEG-2.5
    const int codeVersion = version == 0 ? 3 : version == 1 ? 2 : 0;
    std::vector<uint8_t> octets;
    while (octets.size() < 60000)
    {
        const int debit = hasard.nextInt(14), frequence = hasard.nextInt(3), remplissage = hasard.nextInt(2);
        octets.push_back(0xff);
        octets.push_back((uint8_t) (0xe0 | codeVersion << 3 | 1 << 1 | hasard.nextInt(2)));
        octets.push_back((uint8_t) ((debit + 1) << 4 | frequence << 2 | remplissage << 1 | hasard.nextInt(2)));
        octets.push_back((uint8_t) hasard.nextInt(256));
        const int hz = frequences[frequence] >> version;
        const int taille = (version == 0 ? 144 * 1000 * debitsMpeg1[debit] : 72 * 1000 * debitsMpeg2[debit]) / hz
                         + remplissage;
        for (int k = 4; k < taille; ++k)
            octets.push_back((uint8_t) hasard.nextInt(256));
    }
    return { octets.data(), octets.size() };
}
} // namespace

// Damaged MP3 frames, which the framework's MP3 decoder would decode out of
// the bounds of its arrays (a sanitizer shows it; without one the memory
// is silently overwritten). Each load ends in `prete` or `echec` with one
// of the loader's texts.
TEST(ReferenceMutations, TramesMp3Abimees)
{
    using Fil = VirlondeProcessor::FilReference;
    const juce::StringArray textes { juce::String::fromUTF8(Fil::TEXTE_FORMAT), juce::String::fromUTF8(Fil::TEXTE_LECTURE),
                                     juce::String::fromUTF8(Fil::TEXTE_TROP_COURT) };
    const char* demande = std::getenv("QUENDRIL_MUTATIONS");
    const int fichiers = demande != nullptr && std::atoi(demande) > 0 ? std::atoi(demande) : 40;
    essai::DossierTemporaire dossier;
    VirlondeProcessor p;
    juce::Random hasard(576);
    for (int i = 0; i < fichiers; ++i)
    {
        const auto octets = tramesMp3(hasard);
        const auto fichier = dossier.fichier("abime.mp3");
        ASSERT_TRUE(fichier.replaceWithData(octets.getData(), octets.getSize()));
        ASSERT_TRUE(essai::chargerEtAttendre(p, fichier, 20000)) << "fichier " << i;
        const auto r = p.copierReference();
        EXPECT_TRUE(r.etat == prete || (r.etat == echec && textes.contains(r.message))) << "fichier " << i << " : " << r.message;
    }
}

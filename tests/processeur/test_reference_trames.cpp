// Frames and pages whose headers say more than the file holds: a FLAC frame
// stating a rate of its own (the system decoders' FLAC decoder takes each
// frame's rate from its header, and the conversion to the stream's rate could
// ask for gigabytes), an Ogg page stating a length the file does not have.

#include "FichiersAudio.h"
#include "commun/Essai.h"
#include "processeur/FilReference.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
uint8_t crc8(const uint8_t* o, size_t n)
{
    uint8_t c = 0;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= o[i];
        for (int b = 0; b < 8; ++b)
            c = (c & 0x80) != 0 ? (uint8_t) ((c << 1) ^ 0x07) : (uint8_t) (c << 1);
    }
    return c;
}

// Gives the `rang`-th FLAC frame the rate `valeur`, in its header's own unit
// (rate codes 13, Hz, and 14, tens of Hz, hold it in the two bytes after a
// one-byte frame number), and a matching header checksum.
uint32_t crcOgg(const uint8_t* o, size_t n)
{
    uint32_t c = 0;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= (uint32_t) o[i] << 24;
        for (int b = 0; b < 8; ++b)
            c = (c & 0x80000000u) != 0 ? (c << 1) ^ 0x04c11db7u : c << 1;
    }
    return c;
}

bool changerFrequence(juce::MemoryBlock& octets, int rang, uint16_t valeur)
{
    auto* o = static_cast<uint8_t*>(octets.getData());
    int vues = 0;
    for (size_t i = 0; i + 8 <= octets.getSize(); ++i)
    {
        const int code = o[i + 2] & 0x0f;
        // The checksum tells a header from audio data that looks like one.
        if (o[i] != 0xff || o[i + 1] != 0xf8 || (code != 13 && code != 14) || o[i + 4] >= 0x80
            || crc8(o + i, 7) != o[i + 7] || vues++ < rang)
            continue;
        o[i + 5] = (uint8_t) (valeur >> 8);
        o[i + 6] = (uint8_t) (valeur & 0xff);
        o[i + 7] = crc8(o + i, 7);
        return true;
    }
    return false;
}
} // namespace

TEST(ReferenceTrames, FrequenceForgeeDansUneTrame)
{
    using Fil = VirlondeProcessor::FilReference;
    if (! essai::encodeurPresent("ffmpeg"))
        GTEST_SKIP() << "ffmpeg est absent : pas de FLAC en MP4";
    struct Cas
    {
        const char* nom;
        int frequence;   // of the stream, stated in every frame
        uint16_t valeur; // forged into one frame
    };
    const std::vector<Cas> cas {
        // Outside the rates a file may have.
        { "2 Hz", 44101, 2 },
        // A rate a file may have, but 640 times slower than the stream.
        { "1 kHz dans 640 kHz", 640000, 100 },
    };
    essai::DossierTemporaire dossier;
    const auto source = dossier.fichier("source.wav");
    ASSERT_TRUE(essai::ecrire(source, essai::melange(44100.0, 2.0), 44100.0, 16));
    VirlondeProcessor p;
    for (const auto& c : cas)
    {
        const auto mp4 = dossier.fichier("flac.mp4");
        const auto erreur = essai::encoder({ "ffmpeg", "-v", "error", "-y", "-i", source.getFullPathName(), "-af",
                                             "aresample=" + juce::String(c.frequence), "-c:a", "flac", "-strict", "-2",
                                             mp4.getFullPathName() });
        ASSERT_TRUE(erreur.isEmpty()) << erreur;
        juce::MemoryBlock octets;
        ASSERT_TRUE(mp4.loadFileAsData(octets));
        ASSERT_TRUE(changerFrequence(octets, 5, c.valeur)) << c.nom;
        const auto forge = dossier.fichier("forge.mp4");
        ASSERT_TRUE(forge.replaceWithData(octets.getData(), octets.getSize()));

        ASSERT_TRUE(essai::chargerEtAttendre(p, forge, 60000)) << c.nom;
        const auto r = p.copierReference();
        EXPECT_EQ(r.etat, echec) << c.nom;
        EXPECT_EQ(r.message, juce::String::fromUTF8(Fil::TEXTE_LECTURE)) << c.nom;
    }
}

// The last page's position states the stream's length: 10 minutes here, for
// 3 s of sound. The framework's Ogg reader would hand out the rest as silence.
TEST(ReferenceTrames, OggPlusLongQueSesPages)
{
    using Fil = VirlondeProcessor::FilReference;
    constexpr double FS = 44100.0;
    essai::DossierTemporaire dossier;
    const auto ogg = dossier.fichier("long.ogg");
    ASSERT_TRUE(essai::ecrire(ogg, essai::melange(FS, 3.0), FS));
    juce::MemoryBlock octets;
    ASSERT_TRUE(ogg.loadFileAsData(octets));
    auto* o = static_cast<uint8_t*>(octets.getData());
    size_t page = octets.getSize() - 4;
    while (page > 0 && std::memcmp(o + page, "OggS", 4) != 0)
        --page;
    const size_t segments = o[page + 26];
    size_t taille = 27 + segments;
    for (size_t s = 0; s < segments; ++s)
        taille += o[page + 27 + s];
    ASSERT_EQ(page + taille, octets.getSize());
    const auto position = (juce::int64) (600 * FS);
    std::memcpy(o + page + 6, &position, 8); // little-endian, as the page stores it
    std::memset(o + page + 22, 0, 4);
    const auto crc = crcOgg(o + page, taille);
    std::memcpy(o + page + 22, &crc, 4);
    ASSERT_TRUE(ogg.replaceWithData(octets.getData(), octets.getSize()));

    VirlondeProcessor p;
    ASSERT_TRUE(essai::chargerEtAttendre(p, ogg, 60000));
    const auto r = p.copierReference();
    EXPECT_EQ(r.etat, echec) << r.mesures.secondes;
    EXPECT_EQ(r.message, juce::String::fromUTF8(Fil::TEXTE_LECTURE));
}

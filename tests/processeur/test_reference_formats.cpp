// The reference loader's formats: the framework's readers, the system
// decoders on files made by real encoders, damaged and forged files, and
// the reference measured exactly as the analysis measures the same audio.

#include "FichiersAudio.h"
#include "commun/Essai.h"
#include "processeur/FilReference.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
using Fil = VirlondeProcessor::FilReference;
constexpr double FS = 44100.0;

struct Format
{
    const char* nom;
    // dB on loudness; twice that on zone shares, four times on the peak.
    // Lossy codecs drop much of the test mix's noise: only a decoding
    // fault goes past their margin.
    double tolerance;
};

// Loads `fichier` and compares it with the measurements of the original.
void verifierProche(VirlondeProcessor& p, const juce::File& fichier, const tirvane::Mesures& attendu, double tolerance)
{
    const auto nom = fichier.getFileName();
    ASSERT_TRUE(essai::chargerEtAttendre(p, fichier)) << nom;
    const auto r = p.copierReference();
    ASSERT_EQ(r.etat, prete) << nom << " : " << r.message;
    EXPECT_NEAR(r.mesures.secondes, attendu.secondes, 0.05) << nom;
    EXPECT_NEAR(r.mesures.lufs, attendu.lufs, tolerance) << nom;
    EXPECT_NEAR(r.mesures.crete, attendu.crete, 4 * tolerance) << nom;
    for (int z = 0; z < tirvane::NB_BANDES; ++z)
        EXPECT_NEAR(r.mesures.bandes[z], attendu.bandes[z], 2 * tolerance) << nom << " zone " << z;
}

struct ReferenceFormats : testing::Test
{
    essai::DossierTemporaire dossier;
    juce::AudioBuffer<float> son = essai::melange(FS, 6.0);
    juce::File original = dossier.fichier("original.wav");
    juce::File source = dossier.fichier("source.wav");
    tirvane::Mesures attendu;
    VirlondeProcessor p;

    void SetUp() override
    {
        ASSERT_TRUE(essai::ecrire(original, son, FS, 32));
        ASSERT_TRUE(essai::ecrire(source, son, FS, 16));
        ASSERT_TRUE(essai::chargerEtAttendre(p, original));
        attendu = p.copierReference().mesures;
        ASSERT_TRUE(attendu.valide && attendu.bandesValides);
    }
};

// Position of a chunk's identifier in a file's bytes.
size_t bloc(const juce::MemoryBlock& octets, const char* id)
{
    const auto* d = static_cast<const char*>(octets.getData());
    for (size_t i = 0; i + 4 <= octets.getSize(); ++i)
        if (std::memcmp(d + i, id, 4) == 0)
            return i;
    ADD_FAILURE() << "bloc " << id << " absent";
    return 0;
}

template <typename T>
void poser(juce::MemoryBlock& octets, size_t position, T valeur)
{
    std::memcpy(static_cast<char*>(octets.getData()) + position, &valeur, sizeof(T));
}
} // namespace

TEST_F(ReferenceFormats, LecteursDuCadriciel)
{
    for (const auto f : { Format { "son.wav", 0.01 }, Format { "son.aiff", 0.01 }, Format { "son.flac", 0.01 },
                          Format { "son.ogg", 0.6 } })
    {
        const auto fichier = dossier.fichier(f.nom);
        ASSERT_TRUE(essai::ecrire(fichier, son, FS, fichier.hasFileExtension("aiff") ? 16 : 24)) << f.nom;
        verifierProche(p, fichier, attendu, f.tolerance);
    }
}

TEST_F(ReferenceFormats, DecodeursDuSysteme)
{
    struct Encode
    {
        Format format;
        juce::StringArray commande;
    };
    const auto entree = source.getFullPathName();
    auto sortie = [&](const char* nom) { return dossier.fichier(nom).getFullPathName(); };
    const std::vector<Encode> cas {
        { { "son.mp3", 0.6 }, { "lame", "--quiet", "-b", "192", entree, sortie("son.mp3") } },
        { { "son.m4a", 0.6 }, { "ffmpeg", "-v", "error", "-i", entree, "-c:a", "aac", "-b:a", "192k", sortie("son.m4a") } },
        { { "son.aac", 0.6 },
          { "ffmpeg", "-v", "error", "-i", entree, "-c:a", "aac", "-b:a", "192k", "-f", "adts", sortie("son.aac") } },
        { { "son.caf", 0.01 }, { "ffmpeg", "-v", "error", "-i", entree, "-c:a", "alac", sortie("son.caf") } },
    };
    for (const auto& c : cas)
        if (! essai::encodeurPresent(c.commande[0]))
            GTEST_SKIP() << c.commande[0] << " est absent : les fichiers MP3 et M4A de ce test ne peuvent être faits";

    // The framework's WAV format does not take ".wave": the system's does.
    const auto wave = dossier.fichier("son.wave");
    ASSERT_TRUE(source.copyFileTo(wave));
    verifierProche(p, wave, attendu, 0.01);
    for (const auto& c : cas)
    {
        const auto erreur = essai::encoder(c.commande);
        ASSERT_TRUE(erreur.isEmpty()) << erreur;
        verifierProche(p, dossier.fichier(c.format.nom), attendu, c.format.tolerance);
    }
}

TEST_F(ReferenceFormats, EntetesForges)
{
    juce::MemoryBlock wav, aiff;
    ASSERT_TRUE(source.loadFileAsData(wav));
    const auto aiffSain = dossier.fichier("sain.aiff");
    ASSERT_TRUE(essai::ecrire(aiffSain, son, FS, 16));
    ASSERT_TRUE(aiffSain.loadFileAsData(aiff));
    const size_t fmt = bloc(wav, "fmt "), data = bloc(wav, "data"), comm = bloc(aiff, "COMM");

    struct Forge
    {
        const char* nom;
        std::function<juce::MemoryBlock()> octets;
        const char* message;
    };
    auto modifie = [](juce::MemoryBlock octets, auto&& edition) {
        edition(octets);
        return octets;
    };
    const std::vector<Forge> cas {
        { "1 Hz", [&] { return modifie(wav, [&](auto& o) { poser<uint32_t>(o, fmt + 12, 1); }); }, Fil::TEXTE_FORMAT },
        { "3 Hz", [&] { return modifie(wav, [&](auto& o) { poser<uint32_t>(o, fmt + 12, 3); }); }, Fil::TEXTE_FORMAT },
        { "2e9 Hz", [&] { return modifie(wav, [&](auto& o) { poser<uint32_t>(o, fmt + 12, 2000000000u); }); },
          Fil::TEXTE_FORMAT },
        // Frames wider than the framework's WAV reader's own buffer: it would never advance.
        { "4000 canaux", [&] { return modifie(wav, [&](auto& o) { poser<uint16_t>(o, fmt + 10, 4000); }); },
          Fil::TEXTE_FORMAT },
        { "longueur énorme", [&] { return modifie(wav, [&](auto& o) { poser<uint32_t>(o, data + 4, 0x7ffffff0u); }); },
          Fil::TEXTE_LECTURE },
        { "données tronquées", [&] { return juce::MemoryBlock(wav.getData(), data + 8 + (wav.getSize() - data) / 2); },
          Fil::TEXTE_LECTURE },
        // A zero sample size makes the framework's AIFF reader divide by zero.
        { "AIFF sur 0 bit", [&] { return modifie(aiff, [&](auto& o) { poser<uint16_t>(o, comm + 14, 0); }); },
          Fil::TEXTE_FORMAT },
        // A size the framework's AIFF reader would copy nothing of: no silence passed off as sound.
        { "AIFF sur 40 bits",
          [&] {
              return modifie(aiff, [&](auto& o) { poser(o, comm + 14, juce::ByteOrder::swapIfLittleEndian((uint16_t) 40)); });
          },
          Fil::TEXTE_FORMAT },
    };
    for (const auto& c : cas)
    {
        const auto fichier = dossier.fichier(juce::String("forge-") + c.nom + (c.nom[0] == 'A' ? ".aiff" : ".wav"));
        ASSERT_TRUE(fichier.replaceWithData(c.octets().getData(), c.octets().getSize()));
        ASSERT_TRUE(essai::chargerEtAttendre(p, fichier, 20000)) << c.nom;
        const auto r = p.copierReference();
        EXPECT_EQ(r.etat, echec) << c.nom;
        EXPECT_EQ(r.message, juce::String::fromUTF8(c.message)) << c.nom;
        EXPECT_EQ(r.progression, 1.0f) << c.nom;
    }
}

TEST_F(ReferenceFormats, FichiersCompressesAbimes)
{
    juce::Random hasard(3);
    juce::MemoryBlock bruit(200000);
    for (size_t i = 0; i < bruit.getSize(); ++i)
        bruit[i] = (char) hasard.nextInt(256);
    const auto bruitM4a = dossier.fichier("bruit.m4a");
    ASSERT_TRUE(bruitM4a.replaceWithData(bruit.getData(), bruit.getSize()));
    ASSERT_TRUE(essai::chargerEtAttendre(p, bruitM4a));
    EXPECT_EQ(p.copierReference().message, juce::String::fromUTF8(Fil::TEXTE_FORMAT));

    // FLAC frames missing at the end: the framework's reader would fill them with silence.
    const auto flac = dossier.fichier("entier.flac");
    ASSERT_TRUE(essai::ecrire(flac, son, FS, 16));
    juce::MemoryBlock octetsFlac;
    ASSERT_TRUE(flac.loadFileAsData(octetsFlac));
    const auto flacCoupe = dossier.fichier("coupe.flac");
    ASSERT_TRUE(flacCoupe.replaceWithData(octetsFlac.getData(), octetsFlac.getSize() * 2 / 3));
    ASSERT_TRUE(essai::chargerEtAttendre(p, flacCoupe));
    EXPECT_EQ(p.copierReference().message, juce::String::fromUTF8(Fil::TEXTE_LECTURE));

    if (! essai::encodeurPresent("ffmpeg"))
        GTEST_SKIP() << "ffmpeg est absent : pas de M4A à abîmer";
    // Index first, so that the cut file still opens and announces 6 s.
    const auto entier = dossier.fichier("entier.m4a");
    const auto erreur = essai::encoder({ "ffmpeg", "-v", "error", "-i", source.getFullPathName(), "-c:a", "aac",
                                         "-movflags", "+faststart", entier.getFullPathName() });
    ASSERT_TRUE(erreur.isEmpty()) << erreur;
    juce::MemoryBlock octets;
    ASSERT_TRUE(entier.loadFileAsData(octets));
    const auto coupe = dossier.fichier("coupe.m4a");
    ASSERT_TRUE(coupe.replaceWithData(octets.getData(), octets.getSize() / 2));
    ASSERT_TRUE(essai::chargerEtAttendre(p, coupe));
    const auto r = p.copierReference();
    EXPECT_EQ(r.etat, echec);
    EXPECT_EQ(r.message, juce::String::fromUTF8(Fil::TEXTE_LECTURE));
}

// Ogg files made of two streams one after the other, as players accept
// them: the framework's reader takes the first stream's layout for all.
TEST_F(ReferenceFormats, OggEnchaines)
{
    struct Partie
    {
        double frequence;
        int canaux;
    };
    struct Cas
    {
        const char* nom;
        Partie seconde;
        const char* message; // null: measured over both parts
    };
    const std::vector<Cas> cas {
        { "stéréo puis stéréo", { FS, 2 }, nullptr },
        { "stéréo puis mono", { FS, 1 }, Fil::TEXTE_FORMAT },
        { "puis à 22 050 Hz", { FS / 2, 2 }, Fil::TEXTE_FORMAT },
    };
    auto octetsOgg = [&](const Partie& partie, const char* nom) {
        const auto f = dossier.fichier(nom);
        EXPECT_TRUE(essai::ecrire(f, essai::melange(partie.frequence, 3.0, partie.canaux), partie.frequence));
        juce::MemoryBlock octets;
        EXPECT_TRUE(f.loadFileAsData(octets));
        return octets;
    };
    const auto premiere = octetsOgg({ FS, 2 }, "premiere.ogg");
    for (const auto& c : cas)
    {
        auto octets = premiere;
        const auto seconde = octetsOgg(c.seconde, "seconde.ogg");
        octets.append(seconde.getData(), seconde.getSize());
        const auto fichier = dossier.fichier("enchaine.ogg");
        ASSERT_TRUE(fichier.replaceWithData(octets.getData(), octets.getSize()));
        ASSERT_TRUE(essai::chargerEtAttendre(p, fichier)) << c.nom;
        const auto r = p.copierReference();
        if (c.message == nullptr)
        {
            EXPECT_EQ(r.etat, prete) << c.nom << " : " << r.message;
            EXPECT_NEAR(r.mesures.secondes, 6.0, 0.05) << c.nom;
        }
        else
        {
            EXPECT_EQ(r.etat, echec) << c.nom;
            EXPECT_EQ(r.message, juce::String::fromUTF8(c.message)) << c.nom;
        }
    }

    // Two streams side by side from the start: the decoder plays the first
    // only, whatever the second's layout.
    if (! essai::encodeurPresent("ffmpeg"))
        GTEST_SKIP() << "ffmpeg est absent : pas de flux groupés";
    const auto mono = dossier.fichier("mono.wav");
    ASSERT_TRUE(essai::ecrire(mono, essai::melange(FS, 3.0, 1), FS, 16));
    const auto groupes = dossier.fichier("groupes.ogg");
    const auto erreur = essai::encoder({ "ffmpeg", "-v", "error", "-i", source.getFullPathName(), "-i",
                                         mono.getFullPathName(), "-map", "0", "-map", "1", "-c:a", "libvorbis",
                                         groupes.getFullPathName() });
    ASSERT_TRUE(erreur.isEmpty()) << erreur;
    ASSERT_TRUE(essai::chargerEtAttendre(p, groupes));
    const auto r = p.copierReference();
    EXPECT_EQ(r.etat, prete) << r.message;
    EXPECT_TRUE(r.mesures.stereo);
    EXPECT_NEAR(r.mesures.secondes, 6.0, 0.05);
}

// 20-bit samples in 3-byte containers: the framework's readers do not know
// that size and would copy nothing; the system decoders read it.
TEST_F(ReferenceFormats, VingtBits)
{
    for (const char* nom : { "vingt.wav", "vingt.aiff" })
    {
        const auto fichier = dossier.fichier(nom);
        ASSERT_TRUE(essai::ecrire(fichier, son, FS, 24)) << nom;
        juce::MemoryBlock octets;
        ASSERT_TRUE(fichier.loadFileAsData(octets));
        if (fichier.hasFileExtension("wav"))
            poser<uint16_t>(octets, bloc(octets, "fmt ") + 22, 20);
        else
            poser<uint16_t>(octets, bloc(octets, "COMM") + 14, juce::ByteOrder::swapIfLittleEndian((uint16_t) 20));
        ASSERT_TRUE(fichier.replaceWithData(octets.getData(), octets.getSize()));
        verifierProche(p, fichier, attendu, 0.01);
    }
}

// Files that end before what their own headers state, in every container
// the loader reads: each whole file loads, each cut one fails with the
// reading text instead of passing for a shorter track or an unknown format.
TEST_F(ReferenceFormats, FichiersCoupes)
{
    struct Cas
    {
        const char* nom;
        juce::StringArray options; // for ffmpeg; empty: the framework's writer
    };
    const std::vector<Cas> cas {
        { "son.wav", {} },
        { "son.aiff", {} },
        { "son.flac", {} },
        { "son.ogg", {} },
        { "pcm.caf", { "-c:a", "pcm_s16be" } },
        { "alac.caf", { "-c:a", "alac" } },
        { "index-a-la-fin.m4a", { "-c:a", "aac" } },
        { "index-au-debut.m4a", { "-c:a", "aac", "-movflags", "+faststart" } },
        { "son.w64", { "-c:a", "pcm_s16le" } },
        { "rf64.wav", { "-c:a", "pcm_s16le", "-rf64", "always" } },
        { "son.au", { "-c:a", "pcm_s16be" } },
        { "son.mp3", { "-c:a", "libmp3lame", "-b:a", "192k" } },
    };
    const bool ffmpeg = essai::encodeurPresent("ffmpeg");
    for (const auto& c : cas)
    {
        const auto entier = dossier.fichier(c.nom);
        if (c.options.isEmpty())
            ASSERT_TRUE(essai::ecrire(entier, son, FS, 16)) << c.nom;
        else if (! ffmpeg)
            continue;
        else
        {
            juce::StringArray commande { "ffmpeg", "-v", "error", "-y", "-i", source.getFullPathName() };
            commande.addArray(c.options);
            commande.add(entier.getFullPathName());
            const auto erreur = essai::encoder(commande);
            ASSERT_TRUE(erreur.isEmpty()) << erreur;
        }
        ASSERT_TRUE(essai::chargerEtAttendre(p, entier)) << c.nom;
        EXPECT_EQ(p.copierReference().etat, prete) << c.nom << " entier : " << p.copierReference().message;

        juce::MemoryBlock octets;
        ASSERT_TRUE(entier.loadFileAsData(octets));
        std::vector<size_t> coupes { octets.getSize() / 2, octets.getSize() * 4 / 5 };
        if (entier.hasFileExtension("ogg"))
        {
            // Also on a page boundary: every page whole, the last ones missing.
            const auto* o = static_cast<const char*>(octets.getData());
            size_t page = octets.getSize() / 2;
            while (page > 0 && std::memcmp(o + page, "OggS", 4) != 0)
                --page;
            coupes.push_back(page);
        }
        for (const auto taille : coupes)
        {
            const auto coupe = dossier.fichier(juce::String("coupe-") + c.nom);
            ASSERT_TRUE(coupe.replaceWithData(octets.getData(), taille));
            ASSERT_TRUE(essai::chargerEtAttendre(p, coupe)) << c.nom;
            const auto r = p.copierReference();
            EXPECT_EQ(r.etat, echec) << c.nom << " coupé à " << taille << " octets : " << r.mesures.secondes << " s";
            EXPECT_EQ(r.message, juce::String::fromUTF8(Fil::TEXTE_LECTURE)) << c.nom << " coupé à " << taille;
        }
    }
    if (! ffmpeg)
        GTEST_SKIP() << "ffmpeg est absent : seuls les formats du cadriciel ont été coupés";
}

// Sample sizes the loader does not promise, stated by the file: refused,
// whichever decoder would take them, the system decoders included (they
// read 7 bits as 8).
TEST_F(ReferenceFormats, TaillesDEchantillonHorsPromesse)
{
    const auto huitBits = [this](const char* nom, int canaux) {
        const auto f = dossier.fichier(nom);
        juce::AudioBuffer<float> partie(canaux, son.getNumSamples());
        for (int c = 0; c < canaux; ++c)
            partie.copyFrom(c, 0, son, c, 0, son.getNumSamples());
        EXPECT_TRUE(essai::ecrire(f, partie, FS, 8)) << nom;
        return f;
    };
    const auto parFfmpeg = [this](const char* nom, const char* codec) {
        const auto f = dossier.fichier(nom);
        const auto erreur = essai::encoder(
            { "ffmpeg", "-v", "error", "-y", "-i", source.getFullPathName(), "-c:a", codec, f.getFullPathName() });
        EXPECT_TRUE(erreur.isEmpty()) << erreur;
        return f;
    };
    // Writes 7 as the sample size, `decalage` bytes into the chunk `id`.
    const auto septBits = [](const juce::File& f, const char* id, size_t decalage, auto taille) {
        juce::MemoryBlock o;
        EXPECT_TRUE(f.loadFileAsData(o));
        poser(o, bloc(o, id) + decalage, taille);
        EXPECT_TRUE(f.replaceWithData(o.getData(), o.getSize()));
        return f;
    };
    const auto gros16 = juce::ByteOrder::swapIfLittleEndian((uint16_t) 7);
    struct Cas
    {
        const char* nom;
        std::function<juce::File()> fichier;
        const char* message; // null: ready
    };
    std::vector<Cas> cas {
        { "WAV sur 8 bits", [&] { return huitBits("huit.wav", 2); }, nullptr },
        { "WAV mono sur 7 bits", [&] { return septBits(huitBits("mono.wav", 1), "fmt ", 22, (uint16_t) 7); },
          Fil::TEXTE_FORMAT },
        { "WAV stéréo sur 7 bits", [&] { return septBits(huitBits("stereo.wav", 2), "fmt ", 22, (uint16_t) 7); },
          Fil::TEXTE_FORMAT },
        { "AIFF sur 7 bits", [&] { return septBits(huitBits("sept.aiff", 2), "COMM", 14, gros16); }, Fil::TEXTE_FORMAT },
    };
    const bool ffmpeg = essai::encodeurPresent("ffmpeg");
    if (ffmpeg)
    {
        // Containers only the system decoders read. Wave64's format chunk has
        // a 24-byte header; CAF's description states 32-bit bits per channel.
        cas.push_back({ "Wave64 sur 7 bits",
                        [&] { return septBits(parFfmpeg("sept.w64", "pcm_u8"), "fmt ", 24 + 14, (uint16_t) 7); },
                        Fil::TEXTE_FORMAT });
        cas.push_back({ "CAF sur 7 bits",
                        [&] {
                            return septBits(parFfmpeg("sept.caf", "pcm_s8"), "desc", 12 + 28,
                                            juce::ByteOrder::swapIfLittleEndian((uint32_t) 7));
                        },
                        Fil::TEXTE_FORMAT });
    }
    for (const auto& c : cas)
    {
        ASSERT_TRUE(essai::chargerEtAttendre(p, c.fichier())) << c.nom;
        const auto r = p.copierReference();
        if (c.message == nullptr)
            EXPECT_EQ(r.etat, prete) << c.nom << " : " << r.message;
        else
        {
            EXPECT_EQ(r.etat, echec) << c.nom << " : " << r.mesures.lufs << " LUFS";
            EXPECT_EQ(r.message, juce::String::fromUTF8(c.message)) << c.nom;
        }
    }
    if (! ffmpeg)
        GTEST_SKIP() << "ffmpeg est absent : les conteneurs des seuls décodeurs du système n'ont pas été forgés";
}

// The reference loader through the processor: what ends in `prete`, what
// ends in `echec` with which text, and a loader replaced or forgotten while
// it works.

#include "FichiersAudio.h"
#include "commun/Essai.h"
#include "processeur/EtatSauve.h"
#include "processeur/FilReference.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>

namespace
{
using Fil = VirlondeProcessor::FilReference;
constexpr double FS = 48000.0;

struct CasReference
{
    const char* nom;
    std::function<juce::File(const essai::DossierTemporaire&)> fichier;
    const char* message; // null: ready
};

juce::File wav(const essai::DossierTemporaire& d, const juce::String& nom, const juce::AudioBuffer<float>& tampon,
               int bits = 24)
{
    const auto f = d.fichier(nom);
    EXPECT_TRUE(essai::ecrire(f, tampon, FS, bits)) << nom;
    return f;
}
} // namespace

TEST(Reference, FinsDeChargement)
{
    const std::vector<CasReference> cas {
        { "2 s avec du son", [](auto& d) { return wav(d, "deux.wav", essai::melange(FS, 2.0)); }, nullptr },
        { "0,3 s", [](auto& d) { return wav(d, "court.wav", essai::melange(FS, 0.3)); }, Fil::TEXTE_TROP_COURT },
        { "silence",
          [](auto& d) {
              juce::AudioBuffer<float> silence(2, (int) (5 * FS));
              silence.clear();
              return wav(d, "silence.wav", silence);
          },
          Fil::TEXTE_TROP_COURT },
        { "texte en .wav",
          [](auto& d) {
              const auto f = d.fichier("texte.wav");
              f.replaceWithText("Ceci n'est pas un son.\n");
              return f;
          },
          Fil::TEXTE_FORMAT },
        { "extension inconnue", [](auto& d) { return wav(d, "son.xyz", essai::melange(FS, 2.0)); }, Fil::TEXTE_FORMAT },
        { "fichier absent", [](auto& d) { return d.fichier("absent.wav"); }, Fil::TEXTE_FORMAT },
    };
    essai::DossierTemporaire dossier;
    VirlondeProcessor p;
    for (const auto& c : cas)
    {
        const auto fichier = c.fichier(dossier);
        ASSERT_TRUE(essai::chargerEtAttendre(p, fichier)) << c.nom;
        const auto r = p.copierReference();
        EXPECT_EQ(r.chemin, fichier.getFullPathName()) << c.nom;
        EXPECT_EQ(r.progression, 1.0f) << c.nom;
        if (c.message == nullptr)
        {
            EXPECT_EQ(r.etat, prete) << c.nom;
            EXPECT_TRUE(r.message.isEmpty()) << c.nom;
            EXPECT_TRUE(r.mesures.valide && r.mesures.bandesValides) << c.nom;
            EXPECT_TRUE(std::isnan(r.mesures.lra)) << c.nom;
            EXPECT_EQ(r.mesures.courtTerme, tirvane::MOINS_INFINI) << c.nom;
        }
        else
        {
            EXPECT_EQ(r.etat, echec) << c.nom;
            EXPECT_EQ(r.message, juce::String::fromUTF8(c.message)) << c.nom;
            EXPECT_FALSE(r.mesures.valide) << c.nom;
        }
    }
}

TEST(Reference, SixCanauxMesuresSurLesDeuxPremiers)
{
    essai::DossierTemporaire dossier;
    const auto six = essai::melange(FS, 4.0, 6);
    juce::AudioBuffer<float> deux(2, six.getNumSamples());
    for (int c = 0; c < 2; ++c)
        deux.copyFrom(c, 0, six, c, 0, six.getNumSamples());
    VirlondeProcessor p;
    ASSERT_TRUE(essai::chargerEtAttendre(p, wav(dossier, "deux.wav", deux)));
    const auto attendu = p.copierReference().mesures;
    ASSERT_TRUE(essai::chargerEtAttendre(p, wav(dossier, "six.wav", six)));
    const auto r = p.copierReference();
    ASSERT_EQ(r.etat, prete);
    EXPECT_TRUE(r.mesures.stereo);
    EXPECT_EQ(r.mesures.lufs, attendu.lufs);
    EXPECT_EQ(r.mesures.largeur, attendu.largeur);
    EXPECT_EQ(r.mesures.crete, attendu.crete);
    for (int z = 0; z < tirvane::NB_BANDES; ++z)
        EXPECT_EQ(r.mesures.bandes[z], attendu.bandes[z]) << z;
}

// A long file keeps its loader busy for a while: the moments below fall
// while it works.
struct ReferenceChargements : testing::Test
{
    essai::DossierTemporaire dossier;
    juce::File longue = wav(dossier, "longue.wav", essai::melange(FS, 120.0, 2, 0.02f), 16);
    juce::File courte = wav(dossier, "courte.wav", essai::melange(FS, 4.0, 2, 0.3f, 11));

    static bool enCours(VirlondeProcessor& p)
    {
        return essai::attendreQue([&] { return p.copierReference().progression > 0.0f; }, 20000)
            && p.copierReference().etat == chargement;
    }

    // Starts loading the long file and catches it mid-load. The load lasts
    // well under a second, so on a busy machine it can end before it is
    // seen running: then it is simply started again.
    bool lancerLongue(VirlondeProcessor& p) const
    {
        for (int essaiNo = 0; essaiNo < 8; ++essaiNo)
        {
            p.chargerReference(longue);
            if (enCours(p))
                return true;
        }
        return false;
    }
};

TEST_F(ReferenceChargements, UnSecondFichierPendantLePremier)
{
    VirlondeProcessor seul;
    ASSERT_TRUE(essai::chargerEtAttendre(seul, courte));
    const auto attendu = seul.copierReference().mesures;

    VirlondeProcessor p;
    ASSERT_TRUE(lancerLongue(p)) << "le premier chargement aurait dû être en cours";
    ASSERT_TRUE(essai::chargerEtAttendre(p, courte));
    auto r = p.copierReference();
    EXPECT_EQ(r.etat, prete);
    EXPECT_EQ(r.chemin, courte.getFullPathName());
    EXPECT_EQ(r.mesures.lufs, attendu.lufs);
    // The first loader was stopped before the second started: nothing of it
    // may land later.
    EXPECT_FALSE(essai::attendreQue([&] { return p.copierReference().chemin != courte.getFullPathName(); }, 300));
}

TEST_F(ReferenceChargements, OublierPendantLeChargement)
{
    VirlondeProcessor p;
    ASSERT_TRUE(lancerLongue(p));
    p.oublierReference();
    const auto r = p.copierReference();
    EXPECT_EQ(r.etat, aucune);
    EXPECT_TRUE(r.chemin.isEmpty());
    EXPECT_EQ(r.progression, 0.0f);
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_FALSE(r.mesures.valide);
    EXPECT_FALSE(essai::attendreQue([&] { return p.copierReference().etat != aucune; }, 300));

    // A state saved now carries no reference; one loaded again works.
    juce::MemoryBlock etat;
    p.getStateInformation(etat);
    EXPECT_FALSE(etat.toString().contains("longue.wav"));
    ASSERT_TRUE(essai::chargerEtAttendre(p, courte));
    EXPECT_EQ(p.copierReference().etat, prete);
}

TEST_F(ReferenceChargements, ProcesseurDetruitPendantLeChargement)
{
    auto p = std::make_unique<VirlondeProcessor>();
    ASSERT_TRUE(lancerLongue(*p));
    const auto debut = juce::Time::getMillisecondCounterHiRes();
    p.reset();
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - debut, 4000.0) << "le chargeur s'arrête avant chaque bloc";
}

// A stream over bytes in memory that, once its reader has gone past a given
// position, holds that reader inside read() until the test lets it go; it
// counts the reads begun after the reading thread was asked to stop.
struct Retenue
{
    juce::int64 seuil = 0;
    juce::WaitableEvent atteinte, liberee;
    std::atomic<bool> retenu { false };
    std::atomic<int> lecturesApresArret { 0 };
};

class FluxRetenu : public juce::InputStream
{
public:
    FluxRetenu(const juce::MemoryBlock& octets, Retenue& r) : source(octets, false), retenue(r) {}

    juce::int64 getTotalLength() override { return source.getTotalLength(); }
    bool isExhausted() override { return source.isExhausted(); }
    juce::int64 getPosition() override { return source.getPosition(); }
    bool setPosition(juce::int64 p) override { return source.setPosition(p); }
    int read(void* destination, int taille) override
    {
        if (juce::Thread::currentThreadShouldExit())
            ++retenue.lecturesApresArret;
        else if (source.getPosition() >= retenue.seuil && ! retenue.retenu.exchange(true))
        {
            retenue.atteinte.signal();
            retenue.liberee.wait(30000);
        }
        return source.read(destination, taille);
    }

private:
    juce::MemoryInputStream source;
    Retenue& retenue;
};

// Stopped while the system decoders count a file without a stated length,
// its reader held mid-file: the opening ends at once, without reading on,
// and the loader leaves the state as it was, with no failure text.
TEST(Reference, ArretPendantLOuverture)
{
    if (! essai::encodeurPresent("ffmpeg"))
        GTEST_SKIP() << "ffmpeg est absent : pas de fichier AAC";
    essai::DossierTemporaire dossier;
    const auto source = wav(dossier, "source.wav", essai::melange(FS, 30.0, 2, 0.1f), 16);
    const auto aac = dossier.fichier("long.aac");
    const auto erreur = essai::encoder({ "ffmpeg", "-v", "error", "-i", source.getFullPathName(), "-c:a", "aac",
                                         "-f", "adts", aac.getFullPathName() });
    ASSERT_TRUE(erreur.isEmpty()) << erreur;
    juce::MemoryBlock octets;
    ASSERT_TRUE(aac.loadFileAsData(octets));

    VirlondeProcessor p;
    {
        const juce::ScopedLock verrou(p.verrouReference);
        p.etatReference = chargement;
        p.cheminReference = aac.getFullPathName();
    }
    Retenue retenue;
    retenue.seuil = (juce::int64) octets.getSize() / 2;
    Fil fil(p, aac, [&] { return std::make_unique<FluxRetenu>(octets, retenue); });
    fil.startThread();
    ASSERT_TRUE(retenue.atteinte.wait(20000)) << "l'ouverture aurait dû lire la moitié du fichier";
    fil.signalThreadShouldExit();
    retenue.liberee.signal();
    ASSERT_TRUE(fil.waitForThreadToExit(20000));
    EXPECT_LE(retenue.lecturesApresArret.load(), 1) << "l'ouverture a continué de lire après la demande d'arrêt";
    const auto r = p.copierReference();
    EXPECT_EQ(r.etat, chargement);
    EXPECT_TRUE(r.message.isEmpty()) << r.message;
}

// Names that are not regular files: a pipe (with no writer, or with one that
// never writes), links to a pipe and to a device, a folder. Opening must
// neither wait on them nor read without end, and the processor must go away.
TEST(Reference, FichiersNonOrdinairesRefuses)
{
    enum Genre
    {
        tube,
        tubeAvecEcrivain,
        lienVersTube,
        lienVersPeripherique,
        dossierNomme
    };
    struct Cas
    {
        const char* nom;
        Genre genre;
        const char* fichier;
    };
    const Cas cas[] = {
        { "tube sans écrivain", tube, "tube.wav" },
        { "tube dont l'écrivain n'écrit rien", tubeAvecEcrivain, "tube.mp3" },
        { "lien vers un tube", lienVersTube, "lien.m4a" },
        { "lien vers /dev/zero", lienVersPeripherique, "zero.wav" },
        { "dossier", dossierNomme, "dossier.flac" },
    };
    essai::DossierTemporaire dossier;
    for (const auto& c : cas)
    {
        const auto fichier = dossier.fichier(c.fichier);
        const bool nomDuTube = c.genre == tube || c.genre == tubeAvecEcrivain;
        essai::Tube pipe(nomDuTube ? fichier : dossier.fichier(juce::String("vrai-") + c.fichier),
                         c.genre == tubeAvecEcrivain);
        if (c.genre == lienVersTube)
        {
            ASSERT_TRUE(pipe.fichier.createSymbolicLink(fichier, true)) << c.nom;
        }
        else if (c.genre == lienVersPeripherique)
        {
            ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(fichier, true)) << c.nom;
        }
        else if (c.genre == dossierNomme)
        {
            ASSERT_TRUE(fichier.createDirectory()) << c.nom;
        }

        VirlondeProcessor::EtatReferenceCopie r;
        const bool aTemps = pipe.finitATemps([&] {
            VirlondeProcessor p;
            essai::chargerEtAttendre(p, fichier, 5000);
            r = p.copierReference();
        });
        EXPECT_TRUE(aTemps) << c.nom << " : le chargeur attendait encore sur le fichier";
        EXPECT_EQ(r.etat, echec) << c.nom;
        EXPECT_EQ(r.message, juce::String::fromUTF8(Fil::TEXTE_FORMAT)) << c.nom;
        if (! nomDuTube)
            fichier.deleteRecursively();
    }
}

// A saved state can name a pipe: the host loads the project, then closes it.
TEST(Reference, EtatQuiNommeUnTube)
{
    essai::DossierTemporaire dossier;
    essai::Tube pipe(dossier.fichier("tube.wav"), false);
    juce::ValueTree arbre(etatsauve::TYPE_ETAT);
    arbre.setProperty("reference", pipe.fichier.getFullPathName(), nullptr);
    juce::MemoryBlock etat;
    juce::MemoryOutputStream flux(etat, false);
    arbre.writeToStream(flux);
    flux.flush();

    auto p = std::make_unique<VirlondeProcessor>();
    EXPECT_TRUE(pipe.finitATemps([&] {
        p->setStateInformation(etat.getData(), (int) etat.getSize());
        p.reset();
    })) << "la destruction du processeur attendait le chargeur bloqué sur le tube";
}

/*
 * Saves the processor's settings to bytes, loads them back, then loads states that are incomplete,
 * out of range or damaged. Two outcomes are told apart: a well-formed state replaces all four
 * settings, with defaults for what is missing or out of range, while a refused one leaves
 * everything as it was. For that, changerTout first moves each setting away from its default, and
 * lire takes the values to compare after the load. etatsauve::lireEtat reads the same bytes as a
 * tree, which shows what was written and whether the bytes are acceptable at all.
 */
#include "FichiersAudio.h"
#include "processeur/EtatSauve.h"
#include "processeur/VirlondeProcessor.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Writes the tree in JUCE's binary form, the one lireEtat reads back, so a test can build states
// the processor itself would not save.
juce::MemoryBlock etatDe(const juce::ValueTree& arbre)
{
    juce::MemoryBlock bloc;
    juce::MemoryOutputStream flux(bloc, false);
    arbre.writeToStream(flux);
    return bloc;
}

// The smallest state that is accepted: the right root type and a version, with no setting. Tests
// add only the property they are about.
juce::ValueTree arbreDeBase()
{
    juce::ValueTree arbre("TIRVANE_VIRLONDE");
    arbre.setProperty("version", 1, nullptr);
    return arbre;
}

// A plain copy of the processor's four atomic settings. The table in ValeursLuesEtBornees fills it
// by position, so the order of the fields matters.
struct Reglages
{
    bool modeVoix;
    bool vueDirect;
    int styleMix;
    float cibleLufs;
};

Reglages lire(const VirlondeProcessor& p)
{
    return { p.modeVoix.load(), p.vueDirect.load(), p.styleMix.load(), p.cibleLufs.load() };
}

// Each value differs from the default a load falls back on (true, false, 0, -11.5), so a setting
// left alone cannot be mistaken for one that was reset.
void changerTout(VirlondeProcessor& p)
{
    p.modeVoix = false;
    p.vueDirect = true;
    p.styleMix = 3;
    p.cibleLufs = -14.0f;
}

// The settings `changerTout` gave, and no reference.
void verifierInchange(const VirlondeProcessor& p, const std::string& quoi)
{
    const auto r = lire(p);
    EXPECT_FALSE(r.modeVoix) << quoi;
    EXPECT_TRUE(r.vueDirect) << quoi;
    EXPECT_EQ(r.styleMix, 3) << quoi;
    EXPECT_FLOAT_EQ(r.cibleLufs, -14.0f) << quoi;
    // A refused state must not start a reference either.
    EXPECT_EQ(p.copierReference().etat, aucune) << quoi;
}
} // namespace

TEST(Etat, AllerRetourGardeLesReglages)
{
    VirlondeProcessor source(tirvane::horlogeSysteme(), false);
    changerTout(source);
    juce::MemoryBlock bloc;
    source.getStateInformation(bloc);

    // The target is a new processor still at its defaults, so the values checked below can only
    // have come from the bytes.
    VirlondeProcessor cible(tirvane::horlogeSysteme(), false);
    cible.setStateInformation(bloc.getData(), (int) bloc.getSize());
    const auto r = lire(cible);
    EXPECT_FALSE(r.modeVoix);
    EXPECT_TRUE(r.vueDirect);
    EXPECT_EQ(r.styleMix, 3);
    EXPECT_FLOAT_EQ(r.cibleLufs, -14.0f);

    const auto arbre = etatsauve::lireEtat(bloc.getData(), (int) bloc.getSize());
    EXPECT_EQ((int) arbre.getProperty("version"), 1);
    EXPECT_FALSE(arbre.hasProperty("reference")) << "pas de chemin sans référence";
}

TEST(Etat, ProprietesDansLOrdreEtCheminDesQuUneReferenceExiste)
{
    // A reference that failed to load still has its path saved, after the
    // settings, each property with the type a reader of the project expects.
    VirlondeProcessor p(tirvane::horlogeSysteme(), false);
    // The failed state and the path are set directly: nothing is loaded, and the file need not
    // exist.
    p.etatReference = echec;
    p.cheminReference = juce::String::fromUTF8("/musique/référence.wav");
    juce::MemoryBlock bloc;
    p.getStateInformation(bloc);
    const auto arbre = etatsauve::lireEtat(bloc.getData(), (int) bloc.getSize());
    ASSERT_TRUE(arbre.isValid());

    const char* ordre[] = { "version", "modeVoix", "vueDirect", "styleMix", "cibleLufs", "reference" };
    // The count is asserted first, so the loop below cannot ask for a property past the end.
    ASSERT_EQ(arbre.getNumProperties(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(arbre.getPropertyName(i).toString(), ordre[i]);
    EXPECT_TRUE(arbre["version"].isInt());
    EXPECT_TRUE(arbre["modeVoix"].isBool());
    EXPECT_TRUE(arbre["vueDirect"].isBool());
    EXPECT_TRUE(arbre["styleMix"].isInt());
    EXPECT_TRUE(arbre["cibleLufs"].isDouble());
    // The target was left at its default. -11.5 is exact in both float and double, so strict
    // equality holds after the widening.
    EXPECT_EQ(arbre["cibleLufs"], juce::var(-11.5));
    EXPECT_EQ(arbre["reference"].toString(), p.cheminReference);
}

TEST(Etat, LeControleLaissePasserToutArbreBienForme)
{
    // Every kind of value the framework writes, arrays within arrays and a
    // child: the checks before reading must not refuse a well-formed state.
    auto arbre = arbreDeBase();
    juce::Array<juce::var> interieur { 2.5, juce::String::fromUTF8("é"), juce::var() };
    // 1 << 40 does not fit in 32 bits, so this element is written as a 64-bit integer, next to an
    // int, a bool, a nested array and binary data.
    juce::Array<juce::var> tableau { 1, (juce::int64) 1 << 40, true, juce::var(interieur), juce::var(juce::MemoryBlock("ab", 2)) };
    arbre.setProperty("tableau", tableau, nullptr);
    arbre.setProperty("vide", juce::var(), nullptr);
    // Past 255 bytes the length takes more than one byte in the framework's variable-length
    // integers.
    arbre.setProperty("binaire", juce::var(juce::MemoryBlock(300)), nullptr);
    arbre.appendChild(juce::ValueTree("ENFANT").setProperty("x", 1.0, nullptr), nullptr);
    const auto bloc = etatDe(arbre);
    const auto relu = etatsauve::lireEtat(bloc.getData(), (int) bloc.getSize());
    // isEquivalentTo compares types, properties and children all the way down.
    EXPECT_TRUE(relu.isEquivalentTo(arbre));
}

TEST(Etat, ValeursLuesEtBornees)
{
    struct Cas
    {
        const char* quoi;
        std::function<void(juce::ValueTree&)> regler;
        Reglages attendu;
    };
    // Out of range means the default, not the nearest bound: both -9 and -40 give -11.5, and
    // styles 7 and -1 give 0. Values within range are kept as they are, so -11.4 is not rounded to
    // -11.5 and style 5 stays 5.
    const Cas cas[] = {
        { "propriétés absentes", [](juce::ValueTree&) {}, { true, false, 0, -11.5f } },
        { "cible -9", [](juce::ValueTree& a) { a.setProperty("cibleLufs", -9.0, nullptr); }, { true, false, 0, -11.5f } },
        { "cible -14", [](juce::ValueTree& a) { a.setProperty("cibleLufs", -14.0, nullptr); }, { true, false, 0, -14.0f } },
        { "cible -11.4", [](juce::ValueTree& a) { a.setProperty("cibleLufs", -11.4, nullptr); }, { true, false, 0, -11.4f } },
        { "cible -40", [](juce::ValueTree& a) { a.setProperty("cibleLufs", -40.0, nullptr); }, { true, false, 0, -11.5f } },
        { "cible NaN", [](juce::ValueTree& a) { a.setProperty("cibleLufs", std::nan(""), nullptr); }, { true, false, 0, -11.5f } },
        { "cible -inf", [](juce::ValueTree& a) { a.setProperty("cibleLufs", -INFINITY, nullptr); }, { true, false, 0, -11.5f } },
        { "style 7", [](juce::ValueTree& a) { a.setProperty("styleMix", 7, nullptr); }, { true, false, 0, -11.5f } },
        { "style -1", [](juce::ValueTree& a) { a.setProperty("styleMix", -1, nullptr); }, { true, false, 0, -11.5f } },
        { "style 5", [](juce::ValueTree& a) { a.setProperty("styleMix", 5, nullptr); }, { true, false, 5, -11.5f } },
        { "instrumental, direct",
          [](juce::ValueTree& a) {
              a.setProperty("modeVoix", false, nullptr);
              a.setProperty("vueDirect", true, nullptr);
          },
          { false, true, 0, -11.5f } },
        { "référence introuvable", [](juce::ValueTree& a) { a.setProperty("reference", "/nulle/part/x.wav", nullptr); },
          { true, false, 0, -11.5f } },
        { "référence relative", [](juce::ValueTree& a) { a.setProperty("reference", "x.wav", nullptr); },
          { true, false, 0, -11.5f } },
    };
    for (const auto& c : cas)
    {
        VirlondeProcessor p(tirvane::horlogeSysteme(), false);
        // Starting away from the defaults shows that loading replaces and does not merge: with no
        // property at all, styleMix must go from 3 back to 0 and the target from -14 to -11.5.
        changerTout(p);
        auto arbre = arbreDeBase();
        c.regler(arbre);
        const auto bloc = etatDe(arbre);
        p.setStateInformation(bloc.getData(), (int) bloc.getSize());
        const auto r = lire(p);
        EXPECT_EQ(r.modeVoix, c.attendu.modeVoix) << c.quoi;
        EXPECT_EQ(r.vueDirect, c.attendu.vueDirect) << c.quoi;
        EXPECT_EQ(r.styleMix, c.attendu.styleMix) << c.quoi;
        EXPECT_FLOAT_EQ(r.cibleLufs, c.attendu.cibleLufs) << c.quoi;
        // A missing file and a relative path both end with no reference at all, not with a failed
        // one.
        EXPECT_EQ(p.copierReference().etat, aucune) << c.quoi;
    }
}

TEST(Etat, OctetsAbimesNeChangentRien)
{
    // A valid state, so the blocks cut from it fail for the cut alone. Loading it would reset the
    // settings to their defaults, which verifierInchange would notice.
    const auto bon = etatDe(arbreDeBase());
    std::vector<std::pair<const char*, juce::MemoryBlock>> blocs;
    blocs.push_back({ "vide", {} });
    blocs.push_back({ "autre type", etatDe(juce::ValueTree("AUTRE_PLUGIN")) });
    // The last byte is the child count, zero here. Without it the type and the version can still
    // be read, yet the whole state has to be refused.
    blocs.push_back({ "tronqué", juce::MemoryBlock(bon.getData(), bon.getSize() - 1) });
    blocs.push_back({ "sept octets", juce::MemoryBlock("\x01\x02\x03\x04\x05\x06\x07", 7) });
    {
        // Our type, then a property count of two billion.
        juce::MemoryBlock b("TIRVANE_VIRLONDE", 17);
        // The 17 bytes above are the 16 letters of the type and their terminating zero. In a
        // compressed integer the first byte tells how many follow, low byte first: four of them
        // here, giving 0x7fffffff, or 2,147,483,647.
        b.append("\x04\xff\xff\xff\x7f", 5);
        blocs.push_back({ "compte de propriétés énorme", b });
    }
    {
        // Our type, no property, a child count of two billion.
        juce::MemoryBlock b("TIRVANE_VIRLONDE", 17);
        // The leading zero is the property count, which takes the reader straight on to the child
        // count. The size is passed explicitly because the bytes contain a zero.
        b.append("\x00\x04\xff\xff\xff\x7f", 6);
        blocs.push_back({ "compte d'enfants énorme", b });
    }
    {
        // Children nested far deeper than any state of ours.
        juce::ValueTree racine("TIRVANE_VIRLONDE"), courant = racine;
        for (int i = 0; i < 200; ++i)
        {
            juce::ValueTree enfant("E");
            courant.appendChild(enfant, nullptr);
            // A ValueTree is a handle on a shared node, so this steps down one level without
            // copying, and racine keeps the whole chain of 200.
            courant = enfant;
        }
        blocs.push_back({ "imbrication profonde", etatDe(racine) });
    }
    // Our type with one property, modeVoix, whose value is the raw bytes given.
    const auto avecValeurBrute = [](const char* valeur, size_t taille) {
        juce::MemoryBlock b("TIRVANE_VIRLONDE", 17);
        // A property count of one, in compressed form: one byte follows, and its value is 1.
        b.append("\x01\x01", 2);
        b.append("modeVoix", 9);
        b.append(valeur, taille);
        // A child count of zero closes the tree properly, which leaves the value as the only thing
        // wrong.
        b.append("\x00", 1);
        return b;
    };
    // An array that claims two billion elements.
    blocs.push_back({ "tableau énorme", avecValeurBrute("\x01\x06\x07\x04\xff\xff\xff\x7f", 8) });
    // An empty array whose length hides four more bytes: the framework stops
    // after the elements and reads those bytes as a child count.
    blocs.push_back({ "tableau plus long que ses éléments", avecValeurBrute("\x01\x06\x07\x00\x03\xff\xff\x7f", 8) });
    {
        auto arbre = arbreDeBase();
        // The tree is well formed and 70,000 characters exceed the 65,536 bytes of 64 KiB, so it
        // can be refused only for its size.
        arbre.setProperty("reference", juce::String::repeatedString("x", 70000), nullptr);
        blocs.push_back({ "plus de 64 Kio", etatDe(arbre) });
    }
    for (const auto& [quoi, bloc] : blocs)
    {
        // A new processor for each block, so one wrongly accepted state cannot affect the next
        // check.
        VirlondeProcessor p(tirvane::horlogeSysteme(), false);
        changerTout(p);
        p.setStateInformation(bloc.getData(), (int) bloc.getSize());
        verifierInchange(p, quoi);
    }
    VirlondeProcessor p(tirvane::horlogeSysteme(), false);
    changerTout(p);
    p.setStateInformation(nullptr, 0);
    verifierInchange(p, "pointeur nul");
    // The pointer leads to a valid state, so only the size can cause the refusal, here and in the
    // next call.
    p.setStateInformation(bon.getData(), -5);
    verifierInchange(p, "taille négative");
    p.setStateInformation(bon.getData(), 0);
    verifierInchange(p, "taille nulle");
}

// One byte changed anywhere in a full state: refused, it changes nothing;
// accepted, it reads back as the same tree once written, and the settings it
// gave survive a save and a load.
TEST(Etat, OctetChangeRefuseOuRelu)
{
    // No reference is set, so the saved state holds the version and the four settings, and a
    // changed byte has no path to alter.
    VirlondeProcessor source(tirvane::horlogeSysteme(), false);
    source.modeVoix = false;
    source.styleMix = 4;
    source.cibleLufs = -16.0f;
    juce::MemoryBlock complet;
    source.getStateInformation(complet);

    VirlondeProcessor p(tirvane::horlogeSysteme(), false), relu(tirvane::horlogeSysteme(), false);
    // The fixed seed replays the same 2000 changes on each run, and quoi names the offset and
    // value of a failing one.
    juce::Random hasard(42);
    int acceptes = 0;
    for (int i = 0; i < 2000; ++i)
    {
        // Each round starts from a new copy, so changes never add up. The drawn value may equal
        // the old one, and the state is then simply the original.
        juce::MemoryBlock essai(complet);
        auto* octets = (unsigned char*) essai.getData();
        const int ou = hasard.nextInt((int) essai.getSize());
        octets[ou] = (unsigned char) hasard.nextInt(256);
        const auto quoi = "octet " + std::to_string(ou) + " = " + std::to_string(octets[ou]);

        changerTout(p);
        p.setStateInformation(essai.getData(), (int) essai.getSize());
        // A separate reading of the same bytes decides which outcome to expect: an invalid tree
        // means the processor must have kept what changerTout gave it.
        const auto arbre = etatsauve::lireEtat(essai.getData(), (int) essai.getSize());
        if (! arbre.isValid())
        {
            verifierInchange(p, quoi);
            continue;
        }
        ++acceptes;
        const auto ecrit = etatDe(arbre);
        EXPECT_TRUE(etatsauve::lireEtat(ecrit.getData(), (int) ecrit.getSize()).isEquivalentTo(arbre)) << quoi;
        juce::MemoryBlock sauve;
        p.getStateInformation(sauve);
        // The second processor is moved off the defaults too, so a save that failed to load would
        // leave these values behind and show up as a difference.
        changerTout(relu);
        relu.setStateInformation(sauve.getData(), (int) sauve.getSize());
        const auto a = lire(p), b = lire(relu);
        EXPECT_EQ(a.modeVoix, b.modeVoix) << quoi;
        EXPECT_EQ(a.vueDirect, b.vueDirect) << quoi;
        EXPECT_EQ(a.styleMix, b.styleMix) << quoi;
        // Exact equality, since a float survives the trip through a double unchanged.
        EXPECT_EQ(a.cibleLufs, b.cibleLufs) << quoi;
        EXPECT_EQ(p.copierReference().etat, aucune) << quoi;
    }
    // Both ways are taken many times over.
    EXPECT_GT(acceptes, 200);
    // Without these bounds, a reader that refused everything, or nothing, would leave one of the
    // two branches untested and still pass.
    EXPECT_LT(acceptes, 1800);
}

// The framework takes "~/x.wav" for an absolute path and expands it: a
// saved state would load a file from the home folder of whoever opens the
// project. Only a path absolute as it stands is followed.
TEST(Etat, ReferenceSeulementParCheminAbsolu)
{
    essai::DossierTemporaire maison;
    const auto fichier = maison.fichier("x.wav");
    ASSERT_TRUE(essai::ecrire(fichier, essai::melange(48000.0, 2.0), 48000.0));
    const auto ancienne = juce::SystemStats::getEnvironmentVariable("HOME", {});
    ::setenv("HOME", maison.dossier.getFullPathName().toRawUTF8(), 1);
    // Makes sure the framework does expand the tilde to the file just written. The "~/x.wav" case
    // then points at a real sound, and its refusal cannot be put down to a missing file.
    ASSERT_EQ(juce::File("~/x.wav"), fichier);

    const struct
    {
        juce::String chemin;
        bool suivi;
    } cas[] = {
        { "~/x.wav", false },
        { "~", false },
        { "x.wav", false },
        { "./x.wav", false },
        { "", false },
        { fichier.getFullPathName(), true },
    };
    for (const auto& c : cas)
    {
        VirlondeProcessor p(tirvane::horlogeSysteme(), false);
        auto arbre = arbreDeBase();
        arbre.setProperty("reference", c.chemin, nullptr);
        const auto bloc = etatDe(arbre);
        p.setStateInformation(bloc.getData(), (int) bloc.getSize());
        // Whatever state differs from aucune counts as followed, so the check does not depend on
        // how far the loading has got.
        EXPECT_EQ(p.copierReference().etat != aucune, c.suivi) << c.chemin;
    }
    ::setenv("HOME", ancienne.toRawUTF8(), 1);
}

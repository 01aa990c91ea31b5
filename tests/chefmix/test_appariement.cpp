// Which sibling sits on which of the companion's tracks: by name, by the
// user's instrument menu, and by listening right after a track's solo.

#include "PistesLues.h"
#include "chefmix/NomDuCas.h"
#include "reseau/Message.h"
#include "studio/Banc.h"
#include "studio/Messages.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

using tirvane::mixauto::Famille;
using tirvane::reseau::objet;

namespace
{

// Names go through fromUTF8 because juce::String's plain const char* constructor is meant for
// ASCII; accented track names and the « » of a note would not survive it.
juce::String utf8(const char* texte) { return juce::String::fromUTF8(texte); }

// The companion's track list: one object per name, "db" when given.
juce::var pistes(const std::vector<const char*>& noms, std::optional<double> db = {})
{
    juce::Array<juce::var> liste;
    for (std::size_t i = 0; i < noms.size(); ++i)
    {
        // "piste" counts from 1 while the maps these tests compare are keyed from 0: the first
        // name is piste 1 here and key 0 in associations.
        auto piste = objet({ { "piste", (int) i + 1 }, { "nom", utf8(noms[i]) }, { "valeur", 100 } });
        // Without a level the key is left out rather than set to 0, because a fader at 0 dB and a
        // fader of unknown level are different inputs.
        if (db)
            piste.getDynamicObject()->setProperty("db", *db);
        liste.add(piste);
    }
    return liste;
}

// Holds bare pointers, so build it from string literals, which outlive the parameter tables.
struct Frere
{
    const char* plugin;
    const char* piste;
};

// Introduces the siblings in order: they get the numbers 1, 2, 3…
void brancher(studio::Banc& banc, const std::vector<Frere>& freres)
{
    // The expected maps are written with these numbers, so reordering a case's siblings changes
    // its expected result.
    for (const auto& f : freres)
        banc.reseau.brancher(studio::bonjour(f.plugin, "plugin", utf8(f.piste)));
}

} // namespace

// ---- The master output, by the name of the track a sibling reports.

struct CasMaster
{
    const char* nom;
    const char* piste;
    bool master;
};

class EstLeMaster : public testing::TestWithParam<CasMaster>
{
};

TEST_P(EstLeMaster, ParLeNomRapporte)
{
    // The name is the sole input, so a sibling's place on the master rests entirely on what it
    // reports.
    EXPECT_EQ(estLeMaster(utf8(GetParam().piste)), GetParam().master);
}

// The empty name counts as the master but a single space does not, so blanks are not trimmed
// before the emptiness test. Case is ignored and a fragment anywhere in the name is enough, as in
// "Pre-Master Bus". The fragments must be long enough to spare ordinary tracks: "Stereo Keys" and
// "Outro Pad" share letters with "Stereo Out" and "Output" and are still refused.
INSTANTIATE_TEST_SUITE_P(Cas, EstLeMaster,
                         testing::Values(CasMaster { "Vide", "", true }, CasMaster { "StereoOut", "Stereo Out", true },
                                         CasMaster { "StOutMajuscules", "ST OUT 1", true },
                                         CasMaster { "MasterDansLeNom", "Pre-Master Bus", true },
                                         CasMaster { "Sortie", "Sortie 1-2", true }, CasMaster { "Output", "Main OUTPUT", true },
                                         CasMaster { "UnEspace", " ", false }, CasMaster { "Stereo", "Stereo Keys", false },
                                         CasMaster { "Outro", "Outro Pad", false }, CasMaster { "Kick", "Kick", false }),
                         NomDuCas {});

// ---- Matching by name.

struct CasNoms
{
    const char* nom;
    std::vector<const char*> pistes;
    std::vector<Frere> freres; // numbered 1, 2, 3… in this order
    // A track left without an instance has no entry at all, so an empty map means nothing matched.
    std::map<int, int> attendu; // track index -> instance number
};

class AssocierParNom : public testing::TestWithParam<CasNoms>
{
};

TEST_P(AssocierParNom, ChaquePisteSonInstance)
{
    const auto& cas = GetParam();
    studio::Banc banc;
    brancher(banc, cas.freres);
    // The list is put straight into the conductor, so no companion has to be connected for the
    // match to run.
    banc.chef->pistesCompagnon = essai::pistesLues(pistes(cas.pistes));
    EXPECT_EQ(banc.chef->associer("Nuvorel"), cas.attendu);
}

// Names are compared without spaces or case. An exact match wins; failing that, the track's
// letters must appear in order in the sibling's name, starting with the same character. "gtr" is
// found in "guitarl" but not in "gate", which has no r, and "bass" fails against "subbass" on its
// first letter. An instance serves one track, so the second "Vox" gets number 2. In JamaisLeMaster
// the short track names would fit by subsequence, so the master rule alone keeps them out. The
// product name is compared with its case: "nuvorel" is not "Nuvorel".
INSTANTIATE_TEST_SUITE_P(
    Cas, AssocierParNom,
    testing::Values(
        CasNoms { "EspacesEtCasseOtes", { "Kick 1" }, { { "Nuvorel", "kick1" } }, { { 0, 1 } } },
        CasNoms { "SousSuiteDansLOrdre", { "Gtr" }, { { "Nuvorel", "Guitar L" } }, { { 0, 1 } } },
        CasNoms { "PremiereLettreDifferente", { "Bass" }, { { "Nuvorel", "Sub Bass" } }, {} },
        CasNoms { "PasSousSuite", { "Gtr" }, { { "Nuvorel", "Gate" } }, {} },
        CasNoms { "ExactBatSousSuite", { "Gtr" }, { { "Nuvorel", "Guitar L" }, { "Nuvorel", "gtr" } }, { { 0, 2 } } },
        CasNoms { "EgaliteAuPlusPetitNumero", { "Gtr" }, { { "Nuvorel", "Guitar L" }, { "Nuvorel", "Guitar R" } }, { { 0, 1 } } },
        CasNoms { "MemeNomDeuxPistes", { "Vox", "Vox" }, { { "Nuvorel", "Vox" }, { "Nuvorel", "vox" } }, { { 0, 1 }, { 1, 2 } } },
        // Tracks are served in list order: the first takes the instance by
        // subsequence, although the second would match it exactly.
        CasNoms { "PisteDAvantPrendLInstance", { "Gt", "Gtr" }, { { "Nuvorel", "Gtr" } }, { { 0, 1 } } },
        CasNoms { "JamaisLeMaster",
                  { "St", "Ma", "So", "Ou", "Kick" },
                  { { "Nuvorel", "Stereo Out" }, { "Nuvorel", "MASTER" }, { "Nuvorel", "Sortie" }, { "Nuvorel", "Output" },
                    { "Nuvorel", "" } },
                  {} },
        CasNoms { "PisteHorsMix", { "Bus Drums", "Kick" }, { { "Nuvorel", "Bus Drums" }, { "Nuvorel", "Kick" } }, { { 1, 2 } } },
        CasNoms { "ProduitExact", { "Kick" }, { { "nuvorel", "Kick" }, { "Resquin", "Kick" }, { "Tirvane Mix", "Kick" } }, {} },
        // Only U+0020 is removed: a tab stays and breaks the match.
        CasNoms { "SeulementLesEspaces", { "Kick\t1" }, { { "Nuvorel", "kick1" } }, {} },
        CasNoms { "AccentsParCaractere", { "\xc3\x89" "chos" }, { { "Nuvorel", "\xc3\x89" "chos L" } }, { { 0, 1 } } },
        // "É" and "È" share their first UTF-8 byte, not their first character.
        CasNoms { "PremierCaractereEntier", { "\xc3\x89va" }, { { "Nuvorel", "\xc3\x88ve \xc3\x89va" } }, {} },
        CasNoms { "SansPistes", {}, { { "Nuvorel", "Kick" } }, {} }),
    NomDuCas {});

TEST(Appariement, ListeDePistesIllisible)
{
    studio::Banc banc;
    brancher(banc, { { "Nuvorel", "Kick" } });
    // A plain string stands where an array of tracks is expected; it must give no match even
    // though the sibling's name is that very string.
    banc.chef->pistesCompagnon = essai::pistesLues("Kick");
    EXPECT_TRUE(banc.chef->associer("Nuvorel").empty());
}

// ---- The family the user chose in a volume-and-EQ sibling's menu.

struct FrereMenu
{
    const char* plugin;
    const char* piste;
    std::optional<double> instrument; // none: the parameter is not published
};

struct CasFamille
{
    const char* nom;
    std::vector<FrereMenu> freres;
    const char* nomPiste;
    // Autre is also what the test passes as the guess, so expecting it means the menu gave no
    // usable choice.
    Famille attendue; // the guess is Famille::Autre
};

class FamilleChoisie : public testing::TestWithParam<CasFamille>
{
};

TEST_P(FamilleChoisie, MenuInstrumentSinonDevinee)
{
    const auto& cas = GetParam();
    studio::Banc banc;
    for (const auto& f : cas.freres)
    {
        // "gain" is published in every case, so a sibling without a menu still has a parameter
        // list, just not the one looked for.
        juce::Array<juce::var> parametres { studio::descripteur("gain", 0.0) };
        if (f.instrument)
            parametres.add(studio::descripteur("instrument", *f.instrument));
        banc.reseau.brancher(studio::bonjour(f.plugin, "plugin", f.piste, parametres));
    }
    // The guess is the second argument and comes back unchanged when no sibling of that name
    // settles the family.
    EXPECT_EQ(banc.chef->familleChoisie(cas.nomPiste, Famille::Autre), cas.attendue);
}

// The published number is rounded, halves upward, then must fall in 1 to 12. So 6.5 becomes 7 and
// gives Voix, 12.5 becomes 13 and falls outside, and 0.49 becomes 0. Zero or a missing parameter
// passes the question to the next sibling of the same name. Unlike associer, the name must match
// exactly here: neither "vox" nor "Vox " answers for "Vox".
INSTANTIATE_TEST_SUITE_P(
    Cas, FamilleChoisie,
    testing::Values(CasFamille { "Voix", { { "Nuvorel", "Vox", 7.0 } }, "Vox", Famille::Voix },
                    CasFamille { "BatterieComplete", { { "Nuvorel", "Vox", 4.0 } }, "Vox", Famille::Batterie },
                    CasFamille { "Sub", { { "Nuvorel", "Vox", 6.0 } }, "Vox", Famille::Sub },
                    CasFamille { "DouzeBusSortie", { { "Nuvorel", "Vox", 12.0 } }, "Vox", Famille::BusSortie },
                    CasFamille { "ZeroPuisLaSuivante", { { "Nuvorel", "Vox", 0.0 }, { "Nuvorel", "Vox", 8.0 } }, "Vox",
                                 Famille::Choeurs },
                    CasFamille { "TreizeDevinee", { { "Nuvorel", "Vox", 13.0 } }, "Vox", Famille::Autre },
                    CasFamille { "NegatifDevinee", { { "Nuvorel", "Vox", -1.0 } }, "Vox", Famille::Autre },
                    CasFamille { "SansMenuPuisLaSuivante", { { "Nuvorel", "Vox", {} }, { "Nuvorel", "Vox", 1.0 } }, "Vox",
                                 Famille::Kick },
                    CasFamille { "DemiVersLeHaut", { { "Nuvorel", "Vox", 6.5 } }, "Vox", Famille::Voix },
                    CasFamille { "DouzeEtDemiHorsMenu", { { "Nuvorel", "Vox", 12.5 } }, "Vox", Famille::Autre },
                    CasFamille { "PresqueUnDemi", { { "Nuvorel", "Vox", 0.49 } }, "Vox", Famille::Autre },
                    CasFamille { "NomOctetParOctet", { { "Nuvorel", "vox", 7.0 }, { "Nuvorel", "Vox ", 7.0 } }, "Vox", Famille::Autre },
                    CasFamille { "AutreProduit", { { "Resquin", "Vox", 7.0 } }, "Vox", Famille::Autre }),
    NomDuCas {});

// ---- Names shown for a track and for a sibling.

TEST(Appariement, NomCompletEtNomDuPlugin)
{
    studio::Banc banc;
    brancher(banc, { { "Nuvorel", "KICK" },       // 1: track 0 by name
                     { "Resquin", "Guitar L" },   // 2: track 1 by name
                     { "Nuvorel", "Ma Basse" },   // 3: no name match
                     { "Glorvin", "Stereo Out" }, // 4: on the master
                     { "Nuvorel", "" } });        // 5: on the master, no name
    auto& chef = *banc.chef;
    chef.pistesCompagnon = essai::pistesLues(pistes({ "Kick", "Gtr", "Snare", "Bass" }));
    // Each product has its own map, so one track can hold a Nuvorel and a Resquin at once;
    // nomComplet reads both.
    chef.associations = chef.associer("Nuvorel");
    chef.resquinParPiste = chef.associer("Resquin");
    // These two are ASSERT because the names expected below mean nothing if the starting maps are
    // wrong.
    ASSERT_EQ(chef.associations, (std::map<int, int> { { 0, 1 } }));
    ASSERT_EQ(chef.resquinParPiste, (std::map<int, int> { { 1, 2 } }));

    // The sibling's own spelling is returned, "KICK", not the list's "Kick".
    EXPECT_EQ(chef.nomComplet(0), "KICK");
    EXPECT_EQ(chef.nomComplet(1), "Guitar L");
    // With no sibling in either map the result is empty; the list's "Snare" is not used as a
    // fallback.
    EXPECT_EQ(chef.nomComplet(2), "");
    chef.associations[3] = 3; // as matched by listening
    EXPECT_EQ(chef.nomComplet(3), "Ma Basse");
    chef.associations[1] = 99; // gone: the resonance sibling names the track
    EXPECT_EQ(chef.nomComplet(1), "Guitar L");
    chef.associations[2] = 5; // reports no name
    EXPECT_EQ(chef.nomComplet(2), "");

    // The reverse question: from an instance number to a name and a track index. A sibling matched
    // by name takes the list's spelling, "Kick" for "KICK"; otherwise its own reported name comes
    // back with −1. Number 3 still gives −1 although associations[3] now holds it, so an entry
    // written into that map by hand does not change this answer. An unknown number, 77, gives an
    // empty name.
    struct
    {
        int numero;
        const char* nom;
        int piste;
    } const attendus[] = { { 1, "Kick", 0 }, { 2, "Gtr", 1 }, { 3, "Ma Basse", -1 }, { 4, "Stereo Out", -1 }, { 77, "", -1 } };
    for (const auto& a : attendus)
    {
        // A value no case expects, so the check fails if nomDuPlugin leaves the index unwritten
        // when it finds no track.
        int piste = 123;
        EXPECT_EQ(chef.nomDuPlugin(a.numero, piste), a.nom) << a.numero;
        EXPECT_EQ(piste, a.piste) << a.numero;
    }
}

// ---- Matching by listening, right after a track's solo.

namespace
{

// Shared by solo() and mesures(), so with no offset the two agree zone for zone and the zone part
// of the score is exactly 0.
const double BANDES_SOLO[6] = { -10, -8, -6, -12, -15, -20 };
const double LUFS_SOLO = -20.0;

tirvane::Mesures solo()
{
    // Both flags must be set: clearing either one makes associerParLecoute ignore the track.
    tirvane::Mesures m;
    m.valide = true;
    m.bandesValides = true;
    m.lufs = LUFS_SOLO;
    for (int k = 0; k < 6; ++k)
        m.bandes[k] = BANDES_SOLO[k];
    return m;
}

// "mesures" of a sibling that hears `lufs` and the solo's zones plus `ecart` dB.
juce::var mesures(double lufs, double ecart = 0.0, int nbBandes = 6)
{
    juce::Array<juce::var> bandes;
    // The modulo keeps the index inside the six levels when a case asks for seven zones. The
    // offset moves the zones alone; loudness is set separately, so each part of the score can be
    // tested without the other.
    for (int k = 0; k < nbBandes; ++k)
        bandes.add(BANDES_SOLO[k % 6] + ecart);
    return objet({ { "type", "mesures" }, { "lufs", lufs }, { "bandes", bandes }, { "secondes", 1.0 } });
}

// The conductor just after the solo of track 0 ("Lead", fader at `db`);
// its sibling reports another name.
struct Ecoute
{
    explicit Ecoute(double departMs = 1000.0, std::optional<double> db = -6.0) : banc(departMs)
    {
        banc.chef->pistesCompagnon = essai::pistesLues(pistes({ "Lead", "Keys" }, db));
        // One measurement per track, in list order. Both tracks carry the same solo, so the index
        // passed to associerParLecoute decides which one is served.
        banc.chef->mesuresPistes = { solo(), solo() };
    }

    int nuvorel(const char* piste = "Chant 3")
    {
        // "Chant 3" fits neither "Lead" nor "Keys" by name, which leaves listening as the way to
        // match it.
        return banc.reseau.brancher(studio::bonjour("Nuvorel", "plugin", piste));
    }
    // The message arrives on the sibling's own connection, which is how the conductor knows whose
    // measurement it is.
    void recevoir(int numero, const juce::var& message) { banc.reseau.recevoir(banc.reseau.connexionDe(numero), message); }
    void attendre(double ms) { banc.horloge.avancer(ms); }

    studio::Banc banc;
};

} // namespace

struct CasEcoute
{
    const char* nom;
    double departMs;
    std::optional<double> db; // fader of the track, none: key absent
    juce::var message;        // the sibling's last message
    double ageMs;             // from that message to the match
    bool associe;
};

class AssocierParLecoute : public testing::TestWithParam<CasEcoute>
{
};

TEST_P(AssocierParLecoute, ScoreEtFraicheur)
{
    const auto& cas = GetParam();
    Ecoute e(cas.departMs, cas.db);
    const int n = e.nuvorel();
    e.recevoir(n, cas.message);
    // The wait must come after the message, since age runs from its reception. In the wrap cases
    // the message is stamped 700 ms before 2^32 and the match runs 800 ms after it: a plain
    // subtraction would be hugely negative, while modulo 2^32 it gives the true 1500.
    e.attendre(cas.ageMs);
    // Unlike associer, which returns a map, this writes its result into associations.
    e.banc.chef->associerParLecoute(0);
    const auto attendu = cas.associe ? std::map<int, int> { { 0, n } } : std::map<int, int> {};
    EXPECT_EQ(e.banc.chef->associations, attendu);
}

namespace
{
// The clock just before the 32-bit stamp wraps.
const double AVANT_TOUR = 4294967296.0 - 700.0;
} // namespace

// The score is the zone gap plus half the loudness gap, and 4 is still accepted. Expected loudness
// is the solo's minus the fader: −20 − (−6) = −14. Hearing −6 is 8 dB off, so 4 and accepted;
// hearing −20 with zones 1.5 dB off gives 1.5 + 3 = 4.5 and is refused. Without a fader level, −20
// itself is expected. The message must be of type "mesures", with a loudness and exactly six
// zones, and at most 1500 ms old.
INSTANTIATE_TEST_SUITE_P(
    Cas, AssocierParLecoute,
    testing::Values(
        // The sibling sits before the −6 dB fader: it hears the solo 6 dB louder.
        CasEcoute { "AvantLeFader", 1000, -6.0, mesures(-14.0), 0, true },
        CasEcoute { "ApresLeFaderRefuse", 1000, -6.0, mesures(-20.0, 1.5), 0, false }, // 1.5 + 3
        CasEcoute { "SansFader", 1000, {}, mesures(-20.0), 0, true },
        CasEcoute { "ScoreQuatrePile", 1000, -6.0, mesures(-6.0), 0, true },            // 0.5 × 8
        CasEcoute { "ScoreQuatreParLesZones", 1000, -6.0, mesures(-14.0, 4.0), 0, true },
        CasEcoute { "ScoreQuatreVirguleZeroUn", 1000, -6.0, mesures(-5.98), 0, false },   // 0.5 × 8.02
        CasEcoute { "Age1500", 1000, -6.0, mesures(-14.0), 1500, true },
        CasEcoute { "Age1501", 1000, -6.0, mesures(-14.0), 1501, false },
        CasEcoute { "Age1500ParDessusLeTour", AVANT_TOUR, -6.0, mesures(-14.0), 1500, true },
        CasEcoute { "Age1501ParDessusLeTour", AVANT_TOUR, -6.0, mesures(-14.0), 1501, false },
        CasEcoute { "CinqZones", 1000, -6.0, mesures(-14.0, 0.0, 5), 0, false },
        CasEcoute { "SeptZones", 1000, -6.0, mesures(-14.0, 0.0, 7), 0, false },
        CasEcoute { "SansLufs", 1000, -6.0, objet({ { "type", "mesures" }, { "bandes", mesures(0)["bandes"] } }), 0, false },
        CasEcoute { "ReponseDEcoutePasMesures", 1000, -6.0,
                    objet({ { "type", "ecoute" }, { "lufs", -14.0 }, { "bandes", mesures(0)["bandes"] },
                            { "ecouteChef", objet({ { "n", 1 }, { "fini", true } }) } }),
                    0, false }),
    NomDuCas {});

TEST(Appariement, TamponVenuDuFuturPerime)
{
    Ecoute e(50000.0);
    const int n = e.nuvorel();
    e.recevoir(n, mesures(-14.0));
    // The clock goes back to 1 ms before the reception. That age of −1 is 4294967295 modulo 2^32,
    // far past the limit, so a perfect score does not save the message.
    e.banc.horloge.regler(49999.0);
    e.banc.chef->associerParLecoute(0);
    EXPECT_TRUE(e.banc.chef->associations.empty());
}

TEST(Appariement, EcouteGardeLeMeilleurPuisLePlusPetitNumero)
{
    Ecoute e;
    // Declarators are initialised left to right, so the numbers rise from a to d, which the tie
    // below depends on.
    const int a = e.nuvorel("A"), b = e.nuvorel("B"), c = e.nuvorel("C"), d = e.nuvorel("D");
    e.recevoir(a, mesures(-14.0, 1.0));
    e.recevoir(b, mesures(-14.0, 0.5));
    e.recevoir(c, mesures(-14.0, -0.5));
    e.recevoir(d, mesures(-14.0, 0.5));
    // Loudness is perfect for all four, so the scores are 1, 0.5, 0.5 and 0.5. The gap of −0.5
    // counts as 0.5, which leaves b, c and d level, and b has the smallest number.
    e.banc.chef->associerParLecoute(0);
    EXPECT_EQ(e.banc.chef->associations, (std::map<int, int> { { 0, b } }));
}

TEST(Appariement, EcouteNoteLaPisteEtCompte)
{
    Ecoute e;
    const int kick = e.nuvorel("Keys");
    const int n = e.nuvorel("Chant 3");
    auto& chef = *e.banc.chef;
    // The match by name runs first and takes "Keys" for track 1, leaving track 0 to be found by
    // listening.
    chef.associations = chef.associer("Nuvorel");
    ASSERT_EQ(chef.associations, (std::map<int, int> { { 1, kick } }));
    e.recevoir(n, mesures(-14.0));
    chef.associerParLecoute(0);
    // The new entry is added beside the one found by name, which must stay.
    EXPECT_EQ(chef.associations, (std::map<int, int> { { 0, n }, { 1, kick } }));
    EXPECT_EQ(chef.etatAffiche.nbNuvorel, 2);
    ASSERT_EQ(chef.notesEcoute.size(), 1);
    // The note quotes the list's name for the track, then the name the sibling reports, so the
    // user can see which two differ.
    EXPECT_EQ(chef.notesEcoute[0], utf8("« Lead » : son Nuvorel est au nom de « Chant 3 » (le nom de la piste et celui de la "
                                        "tranche diffèrent) — reconnu à l'écoute."));
}

TEST(Appariement, EcouteIgnoreCeQuiNeCompteRien)
{
    Ecoute e;
    const int pris = e.nuvorel("Keys"); // already serves track 1
    const int master = e.nuvorel("Master");
    const int autre = e.banc.reseau.brancher(studio::bonjour("Resquin", "plugin", "Chant 3"));
    // The three siblings send a perfect measurement, so a refusal can come only from who they are:
    // already in use, on the master, or another product.
    for (const int n : { pris, master, autre })
        e.recevoir(n, mesures(-14.0));
    auto& chef = *e.banc.chef;
    chef.associations = { { 1, pris } };
    chef.associerParLecoute(0);
    EXPECT_EQ(chef.associations.size(), 1u);

    // A track already matched, a silent solo, a track the list does not have.
    const int libre = e.nuvorel();
    // This sibling is free and its score is perfect, so the refusals that follow come from the
    // track's side.
    e.recevoir(libre, mesures(-14.0));
    // Number 99 belongs to no connected sibling, yet the entry still holds the track: listening
    // fills gaps and does not replace.
    chef.associations = { { 0, 99 } };
    chef.associerParLecoute(0);
    EXPECT_EQ(chef.associations, (std::map<int, int> { { 0, 99 } }));
    chef.associations.clear();
    chef.mesuresPistes[0].bandesValides = false;
    chef.associerParLecoute(0);
    // The solo is restored before the other flag is cleared, so each flag is tested alone.
    chef.mesuresPistes[0] = solo();
    chef.mesuresPistes[0].valide = false;
    chef.associerParLecoute(0);
    // Indexes beyond either end of the two-track list must be ignored without reading
    // mesuresPistes.
    chef.associerParLecoute(7);
    chef.associerParLecoute(-1);
    // One check covers the four calls above, since a match by any of them would have left an
    // entry.
    EXPECT_TRUE(chef.associations.empty());
    // No refusal in this test may leave a note, including those of the first three siblings.
    EXPECT_TRUE(chef.notesEcoute.isEmpty());
}

// The rows of the siblings that listened for themselves, in the studio: the
// tuners with the key of the vocals, the denoisers and the gates, and the
// notes of those that said nothing useful.

#include "PistesLues.h"
#include "FreresAuStudio.h"
#include "chefmix/Justesse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

using freres::carte;
using freres::utf8;
using tirvane::mixauto::Famille;
using tirvane::mixauto::Intensite;
using tirvane::reseau::objet;

// Weights for the twelve semitones, index 0 being C. The cases that sing this profile expect C
// Major at a confidence of 100 %.
constexpr double MAJEUR[12] = { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
// Only C, E and G are sung. The cases built on it expect C Major at 41 %, which is too low for the
// key to be kept, so their tonalite stays empty.
constexpr double DO_MI_SOL[12] = { 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0 };
const double PI = 3.14159265358979323846;

// A tuner's histogram: `poids[k]` sung at `cents` above each semitone k, the
// singers `decalage` semitones off, `secondes` of singing.
juce::var histogramme(const double (&poids)[12], double secondes, int cents = 0, double decalage = 0.0)
{
    // 120 slots, ten to a semitone and 10 cents each: slot i belongs to semitone i / 10. With
    // cents = 60 the weights land in slots 6, 16, 26 and so on. A value outside 0 to 99 matches no
    // slot and leaves the histogram all zero.
    juce::Array<juce::var> h;
    for (int i = 0; i < 120; ++i)
        h.add(i % 10 == cents / 10 ? poids[i / 10] : 0.0);
    // The offset is stored as an arrow whose angle is the fraction of a semitone and whose length
    // is the seconds sung. It repeats every whole semitone, so 0.4 and -0.6 give the same pair.
    // With the bare seconds after it, the array holds 123 values.
    h.add(secondes * std::cos(2 * PI * decalage));
    h.add(secondes * std::sin(2 * PI * decalage));
    h.add(secondes);
    return h;
}

// Wraps a histogram as a finished listening and passes it through the real reply reader, so the
// cases depend on the field names used here.
chefmix::ReponseEcoute resultatAccordeur(const juce::var& h)
{
    return chefmix::lireReponseEcoute(objet({ { "n", 1 }, { "fini", true }, { "resultat", objet({ { "histogramme", h } }) } }));
}

// Builds a tuner nobody has touched. The cases then change or remove single values with
// freres::avec and freres::sans, and the proposal must treat whatever differs from this list as
// the user's own setting.
juce::var accordeurUsine()
{
    juce::Array<juce::var> d;
    for (const auto& [id, v] : std::initializer_list<std::pair<const char*, double>> { { "tonique", 0 }, { "gamme", 0 }, { "vitesse", 20 }, { "humanize", 0 } })
        d.add(studio::descripteur(id, v));
    // One switch per semitone, all on, which is the same state as the mask 0xFFF below.
    for (int p = 0; p < 12; ++p)
        d.add(studio::descripteur("n" + juce::String(p), 1));
    return d;
}

// PISTES and FAMILLES are read with the same index, so a track added to one needs its family at
// the same place in the other. "Floor Tom", "Vocal 3", "Stereo Out" and "Vox Bus" are deliberately
// absent: the tests plug siblings into them as tracks the companion does not know.
const char* const PISTES[] = { "Lead Vox", "Backing Vocals", "Guitar", "Tom 1", "Snare", "Vox Double" };
const Famille FAMILLES[] = { Famille::Voix, Famille::Choeurs, Famille::Solo, Famille::Autre, Famille::CaisseClaire, Famille::Voix };

// A bench with a connected companion and six known tracks, ready for siblings. A test plugs them
// in, stores their answers in chef, calls proposerPluginsPistes, then reads back the rows and the
// journal as plain text.
struct Studio
{
    studio::Banc banc;
    // Bound from banc, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    ChefMix& chef = *banc.chef;

    Studio()
    {
        // The companion connects before any sibling. The first sibling plugged in afterwards is #2
        // in the expected rows, so another connection made here would shift those numbers.
        banc.reseau.brancher(studio::bonjourCompagnon());
        juce::Array<juce::var> liste;
        for (int i = 0; i < (int) std::size(PISTES); ++i)
        {
            // The track numbers start at 10, so they cannot be mistaken for the list positions 0
            // to 5.
            liste.add(objet({ { "piste", i + 10 }, { "nom", PISTES[i] }, { "db", 0.0 }, { "valeur", 800 } }));
            // Filled in the same loop as the list, which keeps each family at the position of its
            // track.
            chef.famillesPistes.push_back(FAMILLES[i]);
        }
        chef.pistesCompagnon = essai::pistesLues(liste);
    }

    // Returns the sibling's number, which is the key for everything the tests store about it:
    // resultatsEcoutes, instrumentParId, appliques and the two lists of listenings.
    int brancher(const char* produit, const char* piste, const juce::var& parametres = {})
    {
        return freres::brancher(banc, produit, piste, parametres);
    }

    // Each row as "produit « nom » #numero: raison | id=valeur …".
    std::vector<std::string> lignes() const
    {
        // Rows are flattened to text so that one comparison covers the order of the rows, the
        // reason shown and each setting with its value. The order of the settings counts too.
        std::vector<std::string> r;
        for (const auto& l : chef.etatAffiche.lignes)
        {
            auto s = l.plugin + utf8(" « ") + l.nom + utf8(" » #") + juce::String(l.idPlugin) + ": " + l.raison + " |";
            for (const auto& [id, v] : l.reglages)
                s += " " + id + "=" + juce::String(v);
            r.push_back(s.toStdString());
            // A row for a sibling is expected to point at no track. This is checked on each row
            // here, so the tests that call lignes() need not repeat it.
            EXPECT_EQ(l.piste, -1);
        }
        return r;
    }

    // Copies the journal into standard strings, which the test library can compare and print.
    // Nothing is cleared, so notes from an earlier proposal on the same Studio would still be in
    // it.
    std::vector<std::string> journal() const
    {
        std::vector<std::string> r;
        for (const auto& ligne : chef.etatAffiche.journal)
            r.push_back(ligne.toStdString());
        return r;
    }
};

// Spells out the fourteen settings that make up a key, in the order the rows list them: the tonic,
// the scale, then n0 to n11. Bit p of the mask is the switch of semitone p.
std::string reglagesCle(int tonique, int gamme, int masque)
{
    std::string s = " tonique=" + std::to_string(tonique) + " gamme=" + std::to_string(gamme);
    for (int p = 0; p < 12; ++p)
        s += " n" + std::to_string(p) + "=" + ((masque >> p) & 1 ? "1" : "0");
    return s;
}

// 0xAB5 has bits 0, 2, 4, 5, 7, 9 and 11 set: C, D, E, F, G, A and B. These strings are defined
// above the case table because globals of one file are initialised from top to bottom, and the
// table copies them.
const std::string DO_MAJEUR = reglagesCle(0, 1, 0xAB5);
const std::string CHROMATIQUE = reglagesCle(0, 0, 0xFFF);

// Makes a std::string of a literal so that + can join the pieces; two bare literals cannot be
// added.
std::string s(const char* utf8Texte) { return utf8Texte; }

// One proposal with tuners only: what is plugged in and heard, then the notes, rows and key
// expected from it.
struct CasAccordeurs
{
    // Becomes the end of the test's name, so it must be unique in the table and made of letters
    // and digits only.
    const char* nom;
    Intensite intensite;
    // Runs on a fresh Studio before the proposal. It plugs in the tuners and files each answer
    // under the number that brancher returned.
    std::function<void(Studio&)> preparer;
    std::vector<std::string> journal;
    std::vector<std::string> lignes;
    // The key shown after the proposal, empty when it is uncertain or too little was sung.
    const char* tonalite;
};

// Shared by tuners, denoisers and gates. Each expected note adds its own ending, so only the
// common middle is kept here.
const std::string RIEN_RENDU = " n'a rien rendu (mets-le à jour, ou sa piste ne joue pas sur ce passage)";

const CasAccordeurs CAS_ACCORDEURS[] = {
    { "peuDeChant", Intensite::Normal,
      [](Studio& st) { st.chef.resultatsEcoutes[st.brancher("Pitrov", "Lead Vox", accordeurUsine())] = resultatAccordeur(histogramme(MAJEUR, 1.2)); },
      { s("Pitrov : pas assez de chant entendu (1,2 s) pour trouver la tonalité de tes voix — pas touché. Mets le cycle sur un passage chanté.") },
      {},
      "" },
    { "deuxVoixCertaines", Intensite::Normal,
      [](Studio& st) {
          // Each voice brings 1.0 s, less than the 1.2 s refused in the case above. Pooled they
          // make 2.0 s, which is enough for a key.
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Lead Vox", accordeurUsine())] = resultatAccordeur(histogramme(MAJEUR, 1.0));
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Backing Vocals", accordeurUsine())] = resultatAccordeur(histogramme(MAJEUR, 1.0));
      },
      { s("Pitrov : tonalité de tes voix C Major (confiance 100 %, 2 voix écoutées ensemble, 2,0 s de chant).") },
      { s("Pitrov « Lead Vox » #2: Key C · Scale Major · Retune Speed 50 ms · Humanize 30 % |") + DO_MAJEUR + " vitesse=50 humanize=30",
        s("Pitrov « Backing Vocals » #3: Key C · Scale Major · Retune Speed 50 ms · Humanize 30 % |") + DO_MAJEUR + " vitesse=50 humanize=30" },
      "C Major" },
    { "doMiSolIncertaine", Intensite::Leger,
      [](Studio& st) { st.chef.resultatsEcoutes[st.brancher("Pitrov", "Lead Vox", accordeurUsine())] = resultatAccordeur(histogramme(DO_MI_SOL, 3.0)); },
      { s("Pitrov : tonalité incertaine (confiance 41 %, peut-être C Major) — Chromatic et une correction plus lente, pour ne pas tirer tes voix vers de mauvaises notes.") },
      { s("Pitrov « Lead Vox » #2: Scale Chromatic · Retune Speed 120 ms · Humanize 50 % |") + CHROMATIQUE + " vitesse=120 humanize=50" },
      "" },
    { "fortIncertaine", Intensite::Fort,
      [](Studio& st) { st.chef.resultatsEcoutes[st.brancher("Pitrov", "Lead Vox", accordeurUsine())] = resultatAccordeur(histogramme(DO_MI_SOL, 3.0)); },
      { s("Pitrov : tonalité incertaine (confiance 41 %, peut-être C Major) — Chromatic et une correction plus lente, pour ne pas tirer tes voix vers de mauvaises notes.") },
      { s("Pitrov « Lead Vox » #2: Scale Chromatic · Retune Speed 80 ms · Humanize 30 % |") + CHROMATIQUE + " vitesse=80 humanize=30" },
      "" },
    // Sung 60 cents above each semitone by singers 40 cents sharp: in tune, in C.
    { "chanteursTropHauts", Intensite::Fort,
      [](Studio& st) {
          // On their own, 60 cents lie nearer to the next semitone up. Less the singers' 40 cents,
          // 20 remain, nearer to semitone k, so the key must stay C Major instead of sliding up a
          // semitone.
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Lead Vox", accordeurUsine())] = resultatAccordeur(histogramme(MAJEUR, 2.0, 60, 0.4));
      },
      { s("Pitrov : tonalité de tes voix C Major (confiance 100 %, 1 voix, 2,0 s de chant).") },
      { s("Pitrov « Lead Vox » #2: Key C · Scale Major · Retune Speed 40 ms · Humanize 20 % |") + DO_MAJEUR + " vitesse=40 humanize=20" },
      "C Major" },
    { "humanizeDeLui", Intensite::Normal,
      [](Studio& st) {
          // Humanize is at 25 instead of 0, so it is the user's: the row says it is kept and
          // leaves it out of the settings, while the key and the speed are still proposed.
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Lead Vox", freres::avec(accordeurUsine(), "humanize", 25))] =
              resultatAccordeur(histogramme(MAJEUR, 2.0));
      },
      { s("Pitrov : tonalité de tes voix C Major (confiance 100 %, 1 voix, 2,0 s de chant).") },
      { s("Pitrov « Lead Vox » #2: Key C · Scale Major · Retune Speed 50 ms · ton Humanize gardé |") + DO_MAJEUR + " vitesse=50" },
      "C Major" },
    { "cleEtVitesseDeLui", Intensite::Normal,
      [](Studio& st) {
          // One note switched off is enough to make the whole Key / Scale group the user's, even
          // with the tonic and scale untouched. A speed of 21 against 20 is likewise enough, so
          // only humanize remains to be set.
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Lead Vox", freres::avec(freres::avec(accordeurUsine(), "n3", 0), "vitesse", 21))] =
              resultatAccordeur(histogramme(MAJEUR, 2.0));
      },
      { s("Pitrov : tonalité de tes voix C Major (confiance 100 %, 1 voix, 2,0 s de chant).") },
      { s("Pitrov « Lead Vox » #2: ta Key / Scale gardée · ton Retune Speed gardé · Humanize 30 % | humanize=30") },
      "C Major" },
    { "toutDeLui", Intensite::Normal,
      [](Studio& st) {
          // All three groups were changed, so this tuner gets a note and no row. What it heard
          // still counts: 2.0 s here and 2.0 s from the second voice give the 4.0 s announced.
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Lead Vox", freres::avec(freres::avec(freres::avec(accordeurUsine(), "gamme", 1), "humanize", 10), "vitesse", 35))] =
              resultatAccordeur(histogramme(MAJEUR, 2.0));
          // Only the speed was changed on this one, so it still receives the key and humanize.
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Backing Vocals", freres::avec(accordeurUsine(), "vitesse", 35))] =
              resultatAccordeur(histogramme(MAJEUR, 2.0));
      },
      { s("Pitrov : tonalité de tes voix C Major (confiance 100 %, 2 voix écoutées ensemble, 4,0 s de chant)."),
        s("Pitrov sur « Lead Vox » : déjà réglé par toi (Key, Scale, Retune Speed, Humanize), pas touché.") },
      { s("Pitrov « Backing Vocals » #3: Key C · Scale Major · ton Retune Speed gardé · Humanize 30 % |") + DO_MAJEUR + " humanize=30" },
      "C Major" },
    // A value never published: nothing of it can be put back, so the tuner is the user's.
    { "valeurJamaisPubliee", Intensite::Normal,
      [](Studio& st) {
          // The other values are untouched, yet the note lists all four groups as the user's. The
          // singing heard by this tuner still serves to find the key.
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Lead Vox", freres::sans(accordeurUsine(), "n5"))] =
              resultatAccordeur(histogramme(MAJEUR, 2.0));
      },
      { s("Pitrov : tonalité de tes voix C Major (confiance 100 %, 1 voix, 2,0 s de chant)."),
        s("Pitrov sur « Lead Vox » : déjà réglé par toi (Key, Scale, Retune Speed, Humanize), pas touché.") },
      {},
      "C Major" },
    // Unusable histograms are left out without a word; their tuners still get the key.
    { "histogrammesInutilisables", Intensite::Normal,
      [](Studio& st) {
          // Three ways to be unusable: one value short of 123, a slot that is not a number, and
          // negative seconds. Each carries 5 s, so counting any of them would show in the 2.0 s
          // and the single voice expected.
          auto court = histogramme(MAJEUR, 5.0);
          // getArray gives the array held by the var itself, so the change is made in place.
          court.getArray()->remove(0);
          auto nan = histogramme(DO_MI_SOL, 5.0);
          nan.getArray()->set(4, std::nan(""));
          auto negatif = histogramme(DO_MI_SOL, 5.0);
          // Index 122 is the last value, the seconds sung.
          negatif.getArray()->set(122, -5.0);
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Lead Vox", accordeurUsine())] = resultatAccordeur(court);
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Backing Vocals", accordeurUsine())] = resultatAccordeur(nan);
          // The only usable histogram. The key it gives goes to all four tuners, including the two
          // on "Backing Vocals", which are told apart by their numbers.
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Vox Double", accordeurUsine())] = resultatAccordeur(histogramme(MAJEUR, 2.0));
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Backing Vocals", accordeurUsine())] = resultatAccordeur(negatif);
      },
      { s("Pitrov : tonalité de tes voix C Major (confiance 100 %, 1 voix, 2,0 s de chant).") },
      { s("Pitrov « Lead Vox » #2: Key C · Scale Major · Retune Speed 50 ms · Humanize 30 % |") + DO_MAJEUR + " vitesse=50 humanize=30",
        s("Pitrov « Backing Vocals » #3: Key C · Scale Major · Retune Speed 50 ms · Humanize 30 % |") + DO_MAJEUR + " vitesse=50 humanize=30",
        s("Pitrov « Vox Double » #4: Key C · Scale Major · Retune Speed 50 ms · Humanize 30 % |") + DO_MAJEUR + " vitesse=50 humanize=30",
        s("Pitrov « Backing Vocals » #5: Key C · Scale Major · Retune Speed 50 ms · Humanize 30 % |") + DO_MAJEUR + " vitesse=50 humanize=30" },
      "C Major" },
    { "sansReponseEtHorsVoix", Intensite::Normal,
      [](Studio& st) {
          // Silent but on a voice: it is mentioned in a note and still receives the key found on
          // the other one.
          st.brancher("Pitrov", "Lead Vox", accordeurUsine());
          // The guitar did answer, but its track is not a voice. Its 2.0 s stay out of the total,
          // and number 3 is missing from the rows.
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Guitar", accordeurUsine())] = resultatAccordeur(histogramme(MAJEUR, 2.0));
          st.chef.resultatsEcoutes[st.brancher("Pitrov", "Vox Double", accordeurUsine())] = resultatAccordeur(histogramme(MAJEUR, 2.0));
          // Neither this one nor the one on "Vox Bus" is expected to produce a note or a row,
          // although both gave no answer and the second has "Vox" in its name.
          st.brancher("Pitrov", "Stereo Out", accordeurUsine());
          st.brancher("Pitrov", "Vox Bus", accordeurUsine());
      },
      { s("Pitrov sur « Lead Vox »") + RIEN_RENDU + s(" : il reçoit la tonalité trouvée sur tes autres voix, s'il y en a."),
        s("Pitrov sur « Guitar » : pas reconnue comme une voix (si c'en est une, choisis Lead Vocal ou Backing Vocals dans son Nuvorel) — pas touché."),
        s("Pitrov : tonalité de tes voix C Major (confiance 100 %, 1 voix, 2,0 s de chant).") },
      { s("Pitrov « Lead Vox » #2: Key C · Scale Major · Retune Speed 50 ms · Humanize 30 % |") + DO_MAJEUR + " vitesse=50 humanize=30",
        s("Pitrov « Vox Double » #4: Key C · Scale Major · Retune Speed 50 ms · Humanize 30 % |") + DO_MAJEUR + " vitesse=50 humanize=30" },
      "C Major" },
    { "personneNAChante", Intensite::Normal, [](Studio& st) { st.brancher("Pitrov", "Lead Vox", accordeurUsine()); },
      { s("Pitrov sur « Lead Vox »") + RIEN_RENDU + s(" : il reçoit la tonalité trouvée sur tes autres voix, s'il y en a."),
        s("Pitrov : pas assez de chant entendu (0,0 s) pour trouver la tonalité de tes voix — pas touché. Mets le cycle sur un passage chanté.") },
      {},
      "" },
};

// The test library finds this by the type's namespace and prints the case's name in failures,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const CasAccordeurs& cas, std::ostream* os) { *os << cas.nom; }

class Accordeurs : public testing::TestWithParam<CasAccordeurs>
{
};

// Runs each case through one proposal. The intensity has to be set first, since it decides the
// speed and humanize values: 50 and 30 in Normal, 40 and 20 in Fort when the key is certain.
TEST_P(Accordeurs, LignesNotesEtTonalite)
{
    const auto& cas = GetParam();
    Studio st;
    st.chef.etatAffiche.intensite = cas.intensite;
    // Left over on purpose: it must be replaced even by the cases that find no key.
    st.chef.etatAffiche.tonalite = "Eb Minor"; // from an earlier proposal
    cas.preparer(st);
    st.chef.proposerPluginsPistes();
    EXPECT_EQ(st.journal(), cas.journal);
    EXPECT_EQ(st.lignes(), cas.lignes);
    EXPECT_EQ(st.chef.etatAffiche.tonalite.toStdString(), cas.tonalite);
    // Counts the tuners that get a row; those merely mentioned in the journal are not included.
    EXPECT_EQ(st.chef.etatAffiche.nbPitrov, (int) cas.lignes.size());
    // Nothing is sent before the proposal is applied.
    EXPECT_EQ(st.banc.reseau.envoisDeType("regler").size(), 0u);
}

// The case's own name replaces the default index, so a single case can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(Voix, Accordeurs, testing::ValuesIn(CAS_ACCORDEURS),
                         [](const testing::TestParamInfo<CasAccordeurs>& cas) { return std::string(cas.param.nom); });

// ---- Denoisers and gates.

chefmix::ReponseEcoute reponse(const juce::var& reglages, const char* resume)
{
    // An answer from a denoiser or a gate: the settings it found, and the summary that becomes the
    // reason of its row.
    return chefmix::lireReponseEcoute(
        objet({ { "n", 4 }, { "fini", true }, { "resultat", objet({ { "reglages", reglages }, { "resume", utf8(resume) } }) } }));
}

// A finished listening that failed. It has no result, and its text is expected to appear word for
// word in the journal.
chefmix::ReponseEcoute erreur(const char* texte)
{
    return chefmix::lireReponseEcoute(objet({ { "n", 4 }, { "fini", true }, { "erreur", utf8(texte) } }));
}

// Puts each outcome of a listening side by side in one proposal, so the order of notes and rows is
// checked too: the denoisers come before the gates.
TEST(DebruiteursEtGates, LignesEtNotes)
{
    Studio st;
    auto& chef = st.chef;
    // Five denoisers for five outcomes: no answer, an error, settings that were applied, an empty
    // answer, and settings of which none was applied.
    const int hSansReponse = st.brancher("Hushven", "Lead Vox");
    const int hErreur = st.brancher("Hushven", "Backing Vocals");
    const int hRegle = st.brancher("Hushven", "Vox Double");
    const int hVide = st.brancher("Hushven", "Vocal 3");
    const int hRienPose = st.brancher("Hushven", "Vocal 4");
    // All five are listed as listened to, including the one with no answer, which is therefore
    // expected in the journal.
    chef.ecoutesAmont = { hSansReponse, hErreur, hRegle, hVide, hRienPose };
    // It found a hum, but appliques holds nothing for it, so neither a row nor a note is expected.
    chef.resultatsEcoutes[hRienPose] = reponse(objet({ { "ronflement", 1 } }), "Ronflement 50 Hz");
    chef.resultatsEcoutes[hErreur] = erreur("signal trop faible");
    chef.resultatsEcoutes[hRegle] = reponse(objet({ { "reduction", 8 }, { "lissage", 60 }, { "sensibilite", 6.5 } }), "Souffle à −52 dB");
    // "lissage" was never published: the listening did not set it.
    chef.appliques = { { hRegle, "reduction", 8.0f }, { hRegle, "sensibilite", 6.5f } };
    // Nothing to remove is not a failure: no row and no note.
    chef.resultatsEcoutes[hVide] = reponse(objet({}), "Rien à enlever");

    const int gTom = st.brancher("Gatrel", "Tom 1");
    const int gGuitare = st.brancher("Gatrel", "Guitar");
    const int gVoix = st.brancher("Gatrel", "Lead Vox");
    const int gCaisse = st.brancher("Gatrel", "Snare");
    const int gFloor = st.brancher("Gatrel", "Floor Tom");
    const int gChoeurs = st.brancher("Gatrel", "Backing Vocals");
    // Even the guitar is marked "voix" and is still refused below, so this entry alone does not
    // make a track a voice.
    for (const int g : { gTom, gGuitare, gVoix, gCaisse, gFloor, gChoeurs })
        chef.instrumentParId[g] = "voix";
    chef.resultatsEcoutes[gTom] = reponse(objet({ { "seuil", -32 }, { "mix", 100 } }), "Toms : seuil −32 dB");
    // A good answer is not enough: the track is neither a voice, nor a snare, nor toms, so the
    // gate stays neutral and the journal says so.
    chef.resultatsEcoutes[gGuitare] = reponse(objet({ { "mix", 100 } }), "Guitare");
    chef.resultatsEcoutes[gVoix] = erreur("trop de fuite");
    chef.resultatsEcoutes[gFloor] = reponse(objet({ { "seuil", -28 } }), "Floor");
    chef.resultatsEcoutes[gChoeurs] = reponse(objet({ { "seuil", -45 }, { "relache", 200 } }), "Choeurs");
    // These two were measured after the denoiser. The mention must appear both in a note, for the
    // lead voice's error, and in a row, for the backing vocals.
    chef.avalDemandes = { gVoix, gChoeurs };

    chef.proposerPluginsPistes();

    const std::vector<std::string> journal = {
        s("Hushven sur « Lead Vox »") + RIEN_RENDU + s(" — laissé au neutre (Reduction 0, Hum Off)."),
        s("Hushven sur « Backing Vocals » : signal trop faible — laissé au neutre (Reduction 0, Hum Off)."),
        s("Gatrel sur « Guitar » : ni une voix, ni une caisse claire, ni des toms — laissé au neutre (Mix 0 %)."),
        s("Gatrel sur « Lead Vox » : trop de fuite (mesuré après le débruiteur) — laissé au neutre (Mix 0 %)."),
        s("Gatrel sur « Snare »") + RIEN_RENDU + s(" — laissé au neutre."),
    };
    EXPECT_EQ(st.journal(), journal);
    // The numbers come from brancher instead of being written out, so plugging in one more sibling
    // above does not break the expected text.
    const auto n = [](int numero) { return std::to_string(numero); };
    const std::vector<std::string> lignes = {
        s("Hushven « Vox Double » #") + n(hRegle) + s(": Souffle à −52 dB (réglé dès l'écoute, avant Gatrel) | reduction=8 sensibilite=6.5"),
        s("Gatrel « Tom 1 » #") + n(gTom) + s(": Toms : seuil −32 dB | seuil=-32 mix=100"),
        // Not one of the companion's tracks: its own name, and a tom by that name.
        s("Gatrel « Floor Tom » #") + n(gFloor) + s(": Floor | seuil=-28"),
        s("Gatrel « Backing Vocals » #") + n(gChoeurs) + s(": Choeurs (mesuré après le débruiteur) | seuil=-45 relache=200"),
    };
    EXPECT_EQ(st.lignes(), lignes);
    // One denoiser and three gates have rows. The siblings that only got a note are not counted.
    EXPECT_EQ(chef.etatAffiche.nbHushven, 1);
    EXPECT_EQ(chef.etatAffiche.nbGatrel, 3);
    EXPECT_EQ(chef.etatAffiche.nbPitrov, 0);
    EXPECT_TRUE(chef.etatAffiche.tonalite.isEmpty());

    // Each proposal counts afresh.
    chef.etatAffiche.lignes.clear();
    // The stored answers are still there, so the second call must find the same rows. Counts added
    // to the earlier ones would read 2 and 6 instead of 1 and 3.
    chef.proposerPluginsPistes();
    EXPECT_EQ(chef.etatAffiche.nbHushven, 1);
    EXPECT_EQ(chef.etatAffiche.nbGatrel, 3);
}

} // namespace

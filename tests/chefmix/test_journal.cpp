// The journal file of the automatic mix, as a run in the studio writes it:
// its place, its bytes, the order and type of every key, the nulls; a
// recompute and the multiband round's addition; and paths where nothing can
// be written, which must never stop the mix.

#include "NomDuCas.h"
#include "PropositionStudio.h"
#include "SessionEcoute.h"
#include "commun/Essai.h"
#include "mixauto/Fabrique.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace essai;
using studio::Instrument;

namespace
{

// An environment variable set (or unset) for one scope, then put back.
class Variable
{
public:
    Variable(const char* variable, std::optional<juce::String> valeur) : nom(variable)
    {
        if (const char* avant = std::getenv(nom))
            ancienne = juce::String::fromUTF8(avant);
        if (valeur)
            ::setenv(nom, valeur->toRawUTF8(), 1);
        else
            ::unsetenv(nom);
    }
    ~Variable()
    {
        if (ancienne)
            ::setenv(nom, ancienne->toRawUTF8(), 1);
        else
            ::unsetenv(nom);
    }

private:
    const char* nom;
    std::optional<juce::String> ancienne;
};

std::vector<std::string> cles(const juce::var& objet)
{
    std::vector<std::string> liste;
    if (auto* o = objet.getDynamicObject())
        for (const auto& p : o->getProperties())
            liste.push_back(p.name.toString().toStdString());
    return liste;
}

using Cles = std::vector<std::string>;
const Cles CLES_JOURNAL = { "date",      "modeVoix", "style",    "intensite", "mixOrigine", "glorvin",
                            "crestok",   "cible",    "ancre",    "decalage",  "plugins",    "reference",
                            "mix",       "pistes",   "proposition", "ecoutes", "tonalite" };
const Cles CLES_MESURES = { "valide", "lufs", "crete", "bandes", "secondes" };
const Cles CLES_EQ = { "coupeBas", "boue", "presence", "air" };

// A kick too quiet to be soloed, a bass, and a voice with a gate that
// listens; the glue compressor and the clipper on the master.
struct Journal : SessionEcoute
{
    studio::Frere* gate = nullptr;

    Journal()
    {
        s.ajouterPiste("Kick", Instrument::Kick, -120.0);
        s.ajouterFrere(cat::NUVOREL, s.ajouterPiste("Bass", Instrument::Basse, -6.0).id);
        const int voix = s.ajouterPiste("Lead Vocal", Instrument::Voix).id;
        s.ajouterFrere(cat::NUVOREL, voix);
        gate = &s.ajouterFrere(cat::GATREL, voix);
        s.ajouterFrere(cat::GLORVIN, 0);
        s.ajouterFrere(cat::CRESTOK, 0);
        s.brancherCompagnon();
        s.avancer(100.0);
    }

    // "Écouter et proposer" up to the proposal.
    void proposer()
    {
        chef().lancer();
        ASSERT_TRUE(jusquAuRepos());
        ASSERT_EQ(etat().phase, Phase::PropositionPrete) << etat().texteEtat;
        ASSERT_FALSE(etat().echoue);
        chef().attendreJournalPourEssais();
    }
};

// A fresh folder, the journal pointed at a path that `preparer` makes in
// it, and the session, for one test.
struct JournalVers
{
    essai::DossierTemporaire d { "journal-mix" };
    juce::File fichier;
    Variable variable;
    Journal j;

    template <typename Preparer>
    explicit JournalVers(Preparer preparer)
        : fichier(preparer(d.dossier)), variable("TIRVANE_JOURNAL_MIX", fichier.getFullPathName())
    {
    }
    explicit JournalVers(const char* chemin) : JournalVers([chemin](const juce::File& r) { return r.getChildFile(chemin); }) {}
};

juce::MemoryBlock octets(const juce::File& f)
{
    juce::MemoryBlock bloc;
    f.loadFileAsData(bloc);
    return bloc;
}

juce::var lire(const juce::File& f)
{
    return juce::JSON::parse(f.loadFileAsString());
}

} // namespace

TEST(JournalMix, UnePropositionEcritChaqueCleDansLOrdreEtAvecSonType)
{
    JournalVers v("pas/encore/journal.json");
    auto& [d, fichier, variable, j] = v;
    ASSERT_NO_FATAL_FAILURE(j.proposer());

    // The folders were made, and only the journal is left in them.
    ASSERT_TRUE(fichier.existsAsFile());
    EXPECT_EQ(fichier.getParentDirectory().getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);

    // UTF-8 without a byte-order mark, CR LF line ends only, and the text is
    // the journal object as the framework writes it.
    const auto bloc = octets(fichier);
    const std::string texte(static_cast<const char*>(bloc.getData()), bloc.getSize());
    ASSERT_FALSE(texte.empty());
    EXPECT_EQ(texte.front(), '{');
    EXPECT_NE(texte.find("\r\n"), std::string::npos);
    for (std::size_t k = 0; k < texte.size(); ++k)
    {
        if (texte[k] == '\n')
        {
            ASSERT_TRUE(k > 0 && texte[k - 1] == '\r') << "LF seul à l'octet " << k;
        }
    }
    EXPECT_EQ(juce::String::fromUTF8(texte.data(), (int) texte.size()), juce::JSON::toString(j.chef().journalJson(), false));

    const auto journal = lire(fichier);
    EXPECT_EQ(cles(journal), CLES_JOURNAL);
    EXPECT_TRUE(juce::Time::fromISO8601(journal["date"].toString()).toMilliseconds() > 0) << journal["date"].toString();
    EXPECT_TRUE(journal["date"].toString().containsChar('T'));
    EXPECT_TRUE(journal["modeVoix"].isBool());
    EXPECT_EQ(journal["style"].toString(), utf8(tirvane::mixauto::nomStyle(j.etat().style)));
    EXPECT_EQ((int) journal["intensite"], 1);
    EXPECT_TRUE(journal["intensite"].isInt());
    EXPECT_NEAR((double) journal["mixOrigine"], j.chef().mixOrigine, 1e-9);
    EXPECT_EQ(journal["glorvin"], juce::var(true));
    EXPECT_EQ(journal["crestok"], juce::var(true));
    EXPECT_NEAR((double) journal["cible"], (double) j.s.hote->cibleLufs(), 1e-6);
    EXPECT_TRUE(journal["ancre"].isString());
    EXPECT_TRUE(journal["decalage"].isDouble() || journal["decalage"].isInt());
    EXPECT_TRUE(journal["reference"].isVoid()) << "pas de référence chargée";
    EXPECT_TRUE(journal["tonalite"].isString());

    // Every listed peer, in number order: the siblings, then the companion.
    const auto* plugins = journal["plugins"].getArray();
    ASSERT_NE(plugins, nullptr);
    ASSERT_EQ(plugins->size(), (int) j.s.freres.size() + 1);
    for (const auto& p : *plugins)
        EXPECT_EQ(cles(p), (Cles { "plugin", "piste", "role" }));
    EXPECT_EQ((*plugins)[2]["plugin"].toString(), cat::GATREL);
    EXPECT_EQ((*plugins)[2]["piste"].toString(), "Lead Vocal");
    EXPECT_EQ(plugins->getLast()["role"].toString(), cat::ROLE_TABLE);

    EXPECT_EQ(cles(journal["mix"]), CLES_MESURES);
    EXPECT_EQ(journal["mix"]["bandes"].size(), 6);
    EXPECT_EQ(journal["mix"]["valide"], juce::var(true));

    // The tracks, in the companion's order; the kick never soloed writes its
    // unmeasured levels as nulls.
    const auto* pistes = journal["pistes"].getArray();
    ASSERT_NE(pistes, nullptr);
    ASSERT_EQ(pistes->size(), 3);
    for (const auto& p : *pistes)
    {
        EXPECT_EQ(cles(p), (Cles { "piste", "nom", "fader", "nomComplet", "plageBas", "plageHaut", "famille", "nuvorel",
                                   "eqActuel", "mesures" }));
        EXPECT_EQ(cles(p["eqActuel"]), CLES_EQ);
        EXPECT_EQ(cles(p["mesures"]), CLES_MESURES);
    }
    const auto& kick = (*pistes)[0];
    EXPECT_EQ(kick["nom"].toString(), "Kick");
    EXPECT_EQ((int) kick["piste"], 1);
    EXPECT_EQ(kick["famille"].toString(), "kick");
    EXPECT_EQ(kick["nuvorel"], juce::var(false));
    EXPECT_EQ(kick["mesures"]["valide"], juce::var(false));
    EXPECT_TRUE(kick["mesures"]["lufs"].isVoid());
    EXPECT_TRUE(kick["mesures"]["crete"].isVoid());
    const auto& voix = (*pistes)[2];
    EXPECT_EQ(voix["famille"].toString(), "voix");
    EXPECT_EQ(voix["nuvorel"], juce::var(true));
    EXPECT_EQ(voix["mesures"]["valide"], juce::var(true));
    EXPECT_TRUE(voix["mesures"]["lufs"].isDouble());

    // One entry per change the engine proposed; an EQ only where it changed one.
    const auto* proposition = journal["proposition"].getArray();
    ASSERT_NE(proposition, nullptr);
    EXPECT_FALSE(proposition->isEmpty());
    for (const auto& r : *proposition)
    {
        EXPECT_EQ(cles(r), (Cles { "nom", "gain", "eq", "raison" }));
        EXPECT_TRUE(r["eq"].isVoid() || cles(r["eq"]) == CLES_EQ);
        EXPECT_TRUE(r["raison"].isString());
    }

    // The gate's own listening, and the answer it gave, whole.
    const auto* ecoutes = journal["ecoutes"].getArray();
    ASSERT_NE(ecoutes, nullptr);
    ASSERT_EQ(ecoutes->size(), 1);
    const auto& ecoute = (*ecoutes)[0];
    EXPECT_EQ(cles(ecoute), (Cles { "plugin", "nom", "famille", "instrument", "ecoute" }));
    EXPECT_EQ(ecoute["plugin"].toString(), cat::GATREL);
    EXPECT_EQ(ecoute["nom"].toString(), "Lead Vocal");
    EXPECT_EQ(ecoute["famille"].toString(), "voix");
    EXPECT_EQ(ecoute["instrument"].toString(), "voix");
    EXPECT_EQ(juce::JSON::toString(ecoute["ecoute"], true),
              juce::JSON::toString(j.chef().resultatsEcoutes.begin()->second.telle, true));
}

TEST(JournalMix, LeTourMultibandeAjouteSaPartEtUnRecalculLaRetire)
{
    JournalVers v("journal.json");
    auto& [d, fichier, variable, j] = v;
    ASSERT_NO_FATAL_FAILURE(j.proposer());

    // The multiband round's results go last, and the file is written again.
    auto suite = std::make_shared<chefmix::DonneesJournal>(*j.chef().journalProposition);
    suite->splinor.push_back({ "Stereo Out", tirvane::reseau::objet({ { "bandes", 4 } }) });
    j.chef().journalProposition = suite;
    j.chef().ecrireJournal();
    j.chef().attendreJournalPourEssais();
    auto lu = lire(fichier);
    auto attendues = CLES_JOURNAL;
    attendues.push_back("splinor");
    EXPECT_EQ(cles(lu), attendues);
    EXPECT_EQ(lu["splinor"][0]["nom"].toString(), "Stereo Out");
    EXPECT_EQ((int) lu["splinor"][0]["resultat"]["bandes"], 4);

    // The gate leaves; the proposal computed again replaces the whole file.
    // Its listening stays, with nothing left to say which product it was.
    j.s.debrancher(*j.gate);
    j.s.pas();
    j.chef().calculer();
    j.chef().attendreJournalPourEssais();
    lu = lire(fichier);
    EXPECT_EQ(cles(lu), CLES_JOURNAL);
    const auto& ecoute = lu["ecoutes"][0];
    EXPECT_EQ(ecoute["plugin"].toString(), "");
    EXPECT_EQ(ecoute["famille"].toString(), "");
    EXPECT_EQ(ecoute["instrument"].toString(), "voix");
    EXPECT_TRUE(ecoute["ecoute"].isObject());
    EXPECT_EQ(lu["plugins"].size(), (int) j.s.freres.size());

    // A new listening pass forgets the journal: nothing is written until
    // its proposal, and the last file stays as it was.
    const auto avant = octets(fichier);
    j.chef().lancer();
    j.s.avancerJusqua([&] { return j.chef().etatAffiche.phase == Phase::EcouteMixTelQuel; }, 10000.0);
    EXPECT_TRUE(j.chef().journalJson().isVoid());
    j.chef().ecrireJournal();
    j.chef().attendreJournalPourEssais();
    EXPECT_EQ(octets(fichier), avant);
}

// The settings as the processor holds them, a ready reference, a mix whose
// first listen gave no loudness, and the proposal entry by entry.
TEST(JournalMix, ReprendLesReglagesLaReferenceEtLaPropositionTelles)
{
    PropositionStudio s;
    const Zones voix = { -40, -22, -7, -3, -9, -20 };
    s.nuvorel(s.piste("Kick", mesure(-18, tirvane::MOINS_INFINI)), { { "volume", -2 } });
    s.piste("Snare", mesure(-20, -6), -5.0, 712);
    s.nuvorel(s.piste("Lead Vox", mesure(-8, -2, voix)), { { "volume", 1 }, { "cloche1Freq", 300 }, { "cloche1Gain", 1 } });
    s.chef.mesureMix = mesure(-7, -1);
    s.chef.mixOrigine = tirvane::MOINS_INFINI;
    s.chef.etatAffiche.intensite = tirvane::mixauto::Intensite::Fort;
    s.banc.hote.style = (int) tirvane::mixauto::Style::Rock;
    s.banc.hote.voix = false;
    s.banc.hote.cible = -14.0f;
    s.banc.hote.reference = { true, mesure(-9.5, -0.5) };
    const auto& etat = s.calculer();
    // What the file holds: the object through the framework's writer.
    const auto journal = juce::JSON::parse(juce::JSON::toString(s.chef.journalJson(), false));

    EXPECT_EQ(cles(journal), CLES_JOURNAL);
    EXPECT_EQ(journal["modeVoix"], juce::var(false));
    EXPECT_EQ(journal["style"].toString(), "rock");
    EXPECT_EQ((int) journal["intensite"], 2);
    EXPECT_TRUE(journal["mixOrigine"].isVoid());
    EXPECT_EQ(journal["glorvin"], juce::var(false));
    EXPECT_EQ(journal["crestok"], juce::var(false));
    EXPECT_EQ((double) journal["cible"], -14.0);
    EXPECT_EQ(cles(journal["reference"]), CLES_MESURES);
    EXPECT_EQ((double) journal["reference"]["lufs"], -9.5);
    EXPECT_EQ((double) journal["mix"]["crete"], -1.0);
    EXPECT_EQ(journal["plugins"].size(), 2);
    EXPECT_TRUE(journal["ecoutes"].isArray());
    EXPECT_EQ(journal["ecoutes"].size(), 0);
    EXPECT_EQ(journal["tonalite"].toString(), "");

    const auto& kick = journal["pistes"][0];
    EXPECT_EQ((int) kick["piste"], 100);
    EXPECT_EQ(kick["mesures"]["valide"], juce::var(true));
    EXPECT_EQ((double) kick["mesures"]["lufs"], -18.0);
    EXPECT_TRUE(kick["mesures"]["crete"].isVoid());
    EXPECT_EQ((double) journal["pistes"][1]["fader"], -5.0);
    EXPECT_EQ((double) journal["pistes"][2]["eqActuel"]["boue"], 1.0);

    // The track rows come first, in the engine's order: each entry says the same.
    const auto* proposition = journal["proposition"].getArray();
    ASSERT_NE(proposition, nullptr);
    ASSERT_FALSE(proposition->isEmpty());
    ASSERT_LE((std::size_t) proposition->size(), etat.lignes.size());
    bool avecEq = false, sansEq = false;
    for (int k = 0; k < proposition->size(); ++k)
    {
        const auto& entree = (*proposition)[k];
        const auto& ligne = etat.lignes[(std::size_t) k];
        SCOPED_TRACE(ligne.nom);
        EXPECT_EQ(entree["nom"].toString(), ligne.nom);
        EXPECT_EQ((double) entree["gain"], ligne.gain);
        EXPECT_EQ(entree["raison"].toString(), ligne.raison.upToFirstOccurrenceOf(utf8(" · pan"), false, false));
        EXPECT_EQ(entree["eq"].isVoid(), ! ligne.eqPresent);
        if (ligne.eqPresent)
        {
            EXPECT_EQ((double) entree["eq"]["presence"], (double) ligne.eq.presence);
        }
        (ligne.eqPresent ? avecEq : sansEq) = true;
    }
    EXPECT_TRUE(avecEq && sansEq) << "une entrée avec EQ et une sans";
}

// Paths where the journal cannot go: the mix goes on as if it had been written.
struct CheminInutilisable
{
    const char* nom;
    // The path, in a fresh folder that the case prepares.
    std::function<juce::File(const juce::File&)> preparer;
};

class JournalIntrouvable : public testing::TestWithParam<CheminInutilisable>
{
};

TEST_P(JournalIntrouvable, LeMixContinueSansRienEcrire)
{
    JournalVers v(GetParam().preparer);
    auto& [d, chemin, variable, j] = v;
    const auto contenu = [&d = d] {
        juce::StringArray noms;
        for (const auto& f : d.dossier.findChildFiles(juce::File::findFilesAndDirectories, true, "*"))
            noms.add(f.getRelativePathFrom(d.dossier));
        noms.sort(false);
        return noms.joinIntoString(" ");
    };
    const auto avant = contenu();
    ASSERT_NO_FATAL_FAILURE(j.proposer());
    EXPECT_TRUE(j.chef().journalJson().isObject());
    EXPECT_FALSE(chemin.existsAsFile());

    // The proposal is applied as usual, with nothing left behind.
    j.chef().ecouterApres();
    EXPECT_TRUE(j.jusquAuRepos());
    EXPECT_EQ(j.etat().phase, Phase::Fini) << j.etat().texteEtat;
    EXPECT_EQ(contenu(), avant);
}

INSTANTIATE_TEST_SUITE_P(
    Chemins, JournalIntrouvable,
    testing::Values(CheminInutilisable { "UnDossierALaPlace",
                                         [](const juce::File& r) {
                                             const auto c = r.getChildFile("journal.json");
                                             c.createDirectory();
                                             c.getChildFile("dedans").createDirectory();
                                             return c;
                                         } },
                    CheminInutilisable { "SousUnFichier",
                                         [](const juce::File& r) {
                                             r.getChildFile("fichier").replaceWithText("x");
                                             return r.getChildFile("fichier/journal.json");
                                         } },
                    CheminInutilisable { "DansUnSystemeEnLectureSeule",
                                         [](const juce::File&) { return juce::File("/proc/quendril/journal.json"); } }),
    NomDuCas());

// Where the journal goes, with the home folder and the working directory
// moved into a fresh folder for the run.
struct Place
{
    const char* nom;
    std::optional<const char*> variable; // TIRVANE_JOURNAL_MIX; none: unset
    const char* attendu;                 // under the fresh folder
};

class PlaceDuJournal : public testing::TestWithParam<Place>
{
};

TEST_P(PlaceDuJournal, CheminLuCommeLUtilisateurLEntend)
{
    essai::DossierTemporaire d { "journal-mix" };
    const auto maison = d.dossier.getChildFile("maison"), travail = d.dossier.getChildFile("travail");
    maison.createDirectory();
    travail.createDirectory();
    Variable home("HOME", maison.getFullPathName());
    const struct Travail
    {
        juce::File avant = juce::File::getCurrentWorkingDirectory();
        explicit Travail(const juce::File& ici) { ici.setAsCurrentWorkingDirectory(); }
        ~Travail() { avant.setAsCurrentWorkingDirectory(); }
    } ici(travail);
    std::optional<juce::String> valeur;
    if (GetParam().variable)
        valeur = juce::String(*GetParam().variable);
    {
        Variable variable("TIRVANE_JOURNAL_MIX", valeur);
        Journal j;
        ASSERT_NO_FATAL_FAILURE(j.proposer());
    }

    const auto attendu = d.dossier.getChildFile(GetParam().attendu);
    EXPECT_TRUE(attendu.existsAsFile()) << attendu.getFullPathName();
    EXPECT_EQ(d.dossier.findChildFiles(juce::File::findFiles, true, "*").size(), 1);
    EXPECT_EQ(cles(lire(attendu)), CLES_JOURNAL);
}

constexpr const char* PAR_DEFAUT = "maison/.config/Tirvane/Quendril/mix-auto-derniere-ecoute.json";

INSTANTIATE_TEST_SUITE_P(Places, PlaceDuJournal,
                         testing::Values(Place { "SansVariable", std::nullopt, PAR_DEFAUT },
                                         Place { "VariableVide", "", PAR_DEFAUT },
                                         Place { "Relatif", "journaux/mix.json", "travail/journaux/mix.json" },
                                         Place { "RelatifQuiRemonte", "../ailleurs/mix.json", "ailleurs/mix.json" },
                                         Place { "DansLaMaison", "~/mix.json", "maison/mix.json" }),
                         NomDuCas());

// The writer makes only the newest of the writes not begun, and its end
// writes what it was given without waiting for the pause.
TEST(EcrivainJournal, LaPlusRecenteEstEcriteEtLaFinNePerdRien)
{
    const essai::DossierTemporaire dossier { "journal-mix" };
    const auto fichier = dossier.fichier("journal.json");
    const auto donnees = [](const char* date) {
        auto j = std::make_shared<chefmix::DonneesJournal>();
        j->date = date;
        return std::shared_ptr<const chefmix::DonneesJournal>(j);
    };
    const auto dateEcrite = [&] { return juce::JSON::parse(fichier.loadFileAsString())["date"].toString(); };
    {
        chefmix::EcrivainJournal ecrivain;
        ecrivain.ecrire(fichier, donnees("premiere"));
        ecrivain.ecrire(fichier, donnees("seconde"));
        ecrivain.attendrePourEssais();
        EXPECT_EQ(dateEcrite(), "seconde");
        ecrivain.ecrire(fichier, donnees("derniere"));
    }
    EXPECT_EQ(dateEcrite(), "derniere");
}

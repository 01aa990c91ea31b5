// Failure, stop, keep and cancel as one table of phase × action: what is
// sent and to whom, the text, the failure mark, the phase left and whether
// the timer still runs. The conductor is set by hand in each phase with the
// same undo lists, so each row shows only what the action itself does.

#include "NomDuCas.h"
#include "pairs/ReponseCompagnon.h"
#include "reseau/Catalogue.h"
#include "reseau/Message.h"
#include "studio/Banc.h"
#include "studio/Messages.h"

#include <gtest/gtest.h>

namespace cat = tirvane::reseau::catalogue;
using Phase = ChefMix::Phase;

namespace
{
// The expected texts hold accents and typographic signs, and juce::String's plain const char*
// constructor is meant for ASCII, so they are decoded as UTF-8 before being compared.
juce::String utf8(const char* texte) { return juce::String::fromUTF8(texte); }

enum class Action
{
    Echec,
    Arret,
    Garde,
    Annule,
    Bascule, // "Avant" or "Après", whichever side is not in place
};

// One row of the table: a starting phase and an action, then what must be observed. cas() fills
// the first eight fields by position, so their order matters; the variants come last with
// defaults, so that a plain row leaves them out.
struct Cas
{
    const char* nom;
    Phase phase;
    Action action;
    // Compared whole and in order, so a missing, extra or swapped message fails the row. A setting
    // reads "N:volume=-3"; another message reads "T:placer", with a final "!" when it carries no
    // CLE_N.
    std::vector<std::string> envois; // "T:" the companion, "M" master, "P" preset, "N" track sibling
    const char* texte;               // nullptr: "Avant." unchanged
    // Separate from the phase left: a switch refused because the companion is gone sets this mark,
    // yet the comparison goes on in Fini.
    bool echoue;
    // Equal to the starting phase when the action has no effect there, as when keep is asked
    // during a solo.
    Phase apres;
    // The constructor starts the timer in every row, so false means the action stopped it and true
    // means the action left it running.
    bool minuterie;
    // Variants of the starting state.
    bool fadersBouges = false;
    // A fader request has been sent and is still unanswered when the action comes, so nobody can
    // tell yet whether the faders moved: the failure text then asks the user to check them.
    bool fadersDemandes = false;
    // Sets both the side the conductor shows and the side the fader row has confirmed, so the two
    // agree at the start. Keep has something to send only when this is false.
    bool apresEnPlace = true;
    bool sansCompagnon = false; // the companion has left
};

// googletest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

// A companion, a master compressor, a gate in its listening role and a
// track sibling, with the undo lists a run would hold in any phase.
struct Fins : testing::TestWithParam<Cas>
{
    studio::Banc banc;
    // Connection number to the letter used in the expected lists. Every sibling plugged in needs
    // its entry here, since envois() looks the numbers up with at().
    std::map<int, std::string> noms;
    int compagnon = 0, master = 0, preset = 0, piste = 0;

    // The order counts: the siblings are plugged in first because the undo lists are keyed by
    // their numbers, then the state is set, then the companion may leave, and the record of sent
    // messages is emptied last.
    Fins()
    {
        using studio::descripteur;
        compagnon = banc.reseau.brancher(studio::bonjourCompagnon());
        master = banc.reseau.brancher(studio::bonjour(cat::GLORVIN, cat::ROLE_PLUGIN, "Stereo Out", juce::Array<juce::var> { descripteur("mix", 0) }));
        // On the same track name as the volume sibling below, so only the connection number tells
        // their messages apart.
        preset = banc.reseau.brancher(studio::bonjour(cat::GATREL, cat::ROLE_PLUGIN, "Lead Vocal", juce::Array<juce::var> { descripteur("mix", 0) }));
        piste = banc.reseau.brancher(studio::bonjour(cat::NUVOREL, cat::ROLE_PLUGIN, "Lead Vocal", juce::Array<juce::var> { descripteur("volume", -1) }));
        noms = { { compagnon, "T" }, { master, "M" }, { preset, "P" }, { piste, "N" } };

        auto& chef = *banc.chef;
        const auto& cas = GetParam();
        // The undo lists hold different values on each side, so a sent value shows which list it
        // came from: the gate's mix is 100 before and 0 after, the volume −3 before and −1 after.
        chef.masterSauve = { { master, "mix", 100.0f } };
        chef.originaux = { { preset, "mix", 100.0f } };
        chef.appliques = { { preset, "mix", 0.0f } };
        chef.instantaneAvant = { { preset, "mix", 100.0f }, { piste, "volume", -3.0f } };
        chef.instantaneApres = { { preset, "mix", 0.0f }, { piste, "volume", -1.0f } };
        // The only fader row, which is why the texts that count faders say "1 fader" or "1 fader
        // sur 1". Its two sides differ, −6 dB against −4 dB, so going from one to the other is a
        // real move.
        ChefMix::Ligne fader;
        fader.piste = 7;
        fader.plugin = "fader";
        fader.valeur = 800;
        fader.avant = -6.0;
        fader.apres = -4.0;
        fader.valeurApres = 850;
        // As the companion last reported it in the comparison.
        fader.faderConfirme = cas.apresEnPlace ? ChefMix::Cote::Apres : ChefMix::Cote::Avant;
        chef.etatAffiche.lignes = { fader };
        chef.etatAffiche.journal.add("Une note.");
        chef.etatAffiche.phase = cas.phase;
        // A marker text: a row whose texte is nullptr expects to find it untouched, which shows
        // that the action said nothing.
        chef.etatAffiche.texteEtat = "Avant.";
        chef.etatAffiche.propositionEnPlace = cas.apresEnPlace;
        // The comparison comes once the faders moved.
        chef.fadersBouges = cas.fadersBouges || cas.phase == Phase::Fini;
        if (cas.fadersDemandes)
        {
            chef.envoyer(tirvane::reseau::objet({ { cat::CLE_TYPE, cat::FADERS } }), cat::FADERS_FAITS, 34.0);
            // The follow-up does nothing, so it adds no message or text of its own to what the row
            // checks.
            chef.suiteReponse = [](const chefmix::ReponseCompagnon&) {};
        }
        chef.demarrerMinuteriePourEssai();
        if (cas.sansCompagnon)
            banc.reseau.debrancher(compagnon);
        // Must stay last: the fader request sent above for some rows would otherwise head their
        // list of messages.
        banc.reseau.oublierEnvois();
    }

    std::vector<std::string> envois() const
    {
        // Turns the recorded messages into short lines, in sending order: setting mix to 100 on
        // the master gives "M:mix=100", and a message without CLE_N, such as the one that ends the
        // solos, gives "T:solos-off!".
        std::vector<std::string> liste;
        for (const auto& e : banc.reseau.envois())
        {
            const auto& m = e.message;
            // at() throws for a number without a letter, so a message to an unexpected connection
            // fails the test instead of passing unseen.
            auto ligne = noms.at(e.numero) + ":";
            if (m[cat::CLE_TYPE].toString() == cat::REGLER)
                ligne += (m[cat::CLE_PARAMETRE].toString() + "=" + juce::String((double) m[cat::CLE_BRUT])).toStdString();
            else
                ligne += m[cat::CLE_TYPE].toString().toStdString() + (m.hasProperty(cat::CLE_N) ? "" : "!");
            liste.push_back(ligne);
        }
        return liste;
    }

    // The companion does what was asked and answers, as a host would.
    void repondre()
    {
        // Needs at least one message already sent to the companion, since back() on an empty list
        // is undefined; the test calls this only while the conductor waits for an answer. The last
        // request is the one answered.
        const auto requete = banc.reseau.envoisA(compagnon).back();
        pairs::Issue issue;
        // The results are built from the request itself, so this stands for a companion that
        // succeeds in everything; a refusal or a partial move is not played here.
        issue.resultats = pairs::commeDemande(requete);
        banc.reseau.recevoir(banc.reseau.connexionDe(compagnon), pairs::reponseCompagnon(requete, {}, issue));
        banc.tick();
    }
};

TEST_P(Fins, CeQueChaqueFinEnvoieEtDit)
{
    const auto& cas = GetParam();
    auto& chef = *banc.chef;
    // The counter belongs to the bench and only its change matters, so it is read just before the
    // action and subtracted afterwards.
    const int remises = banc.hote.remises;
    switch (cas.action)
    {
        // The reason is given by the test, so each failure text starts with "Raté."; what follows
        // it in some rows is added by the conductor according to the state of the faders.
        case Action::Echec: chef.echec(utf8("Raté.")); break;
        case Action::Arret: chef.arreter(); break;
        case Action::Garde: chef.garder(); break;
        case Action::Annule: chef.annuler(); break;
        // Asks for the side opposite to the one shown, so that the switch always has something to
        // change.
        case Action::Bascule: chef.placer(! chef.etatAffiche.propositionEnPlace); break;
    }
    // Before/after sides that move faders end once the companion confirms.
    if (chef.etatAffiche.attenteReponse)
        repondre();

    // Read after the companion's answer, so the list also holds what the conductor sends once the
    // faders are confirmed, such as the second "P:mix=100" of a cancel.
    EXPECT_EQ(envois(), cas.envois);
    EXPECT_EQ(chef.etatAffiche.texteEtat, cas.texte != nullptr ? utf8(cas.texte) : juce::String("Avant."));
    EXPECT_EQ(chef.etatAffiche.echoue, cas.echoue);
    EXPECT_EQ(chef.etatAffiche.phase, cas.apres);
    EXPECT_EQ(chef.minuterieActive(), cas.minuterie);
    // Only for a run that really ended: a row that starts at rest, or whose action is ignored, has
    // no clean-up to prove.
    if (cas.apres == Phase::Repos && cas.phase != Phase::Repos)
    {
        EXPECT_FALSE(chef.etatAffiche.attenteReponse);
        EXPECT_TRUE(chef.originaux.empty());
        EXPECT_TRUE(chef.appliques.empty());
        EXPECT_GT(banc.hote.gainsAnnules, 0);
    }
    // Only keep restarts the measurement; only cancel empties the table.
    EXPECT_EQ(banc.hote.remises - remises, cas.action == Action::Garde && cas.apres == Phase::Repos ? 1 : 0);
    // Asking to cancel is not enough: during a solo or while applying, the request is ignored and
    // the row and note set by the constructor must still be there.
    const bool annule = cas.action == Action::Annule && cas.apres == Phase::Repos;
    EXPECT_EQ(chef.etatAffiche.lignes.empty(), annule);
    EXPECT_EQ(chef.etatAffiche.journal.isEmpty(), annule);
    // The snapshots stay for the next comparison.
    EXPECT_EQ(chef.instantaneAvant.size(), 2u);
    // Checked in every row, even after a cancel, where the table and the journal are emptied but
    // both snapshots must keep their two entries.
    EXPECT_EQ(chef.instantaneApres.size(), 2u);
}

const char* const RATE = "Raté.";
const char* const ARRET_ECOUTE = "Écoute arrêtée. Tes solos et ton master ont été rendus.";
const char* const ARRET_APPLICATION = "Arrêté. Tes plugins sont revenus comme avant.";
const char* const GARDE = "C'est gardé : tes Nuvorel, tes Resquin, ton master et tes faders restent sur la proposition.";
const char* const ANNULE = "Annulé : ton mix est exactement comme avant.";
// While listening, the solos are released first, then the master and the gate get their saved mix
// back. The track's volume is absent because listening restores only what it changed to listen.
const std::vector<std::string> RENDU_ECOUTE { "T:solos-off!", "M:mix=100", "P:mix=100" };
// Once the proposal is being applied, the "before" snapshot goes back instead. Nothing goes to the
// companion: the faders stay where they are, and the texts tell the user how to undo them.
const std::vector<std::string> RENDU_AVANT { "P:mix=100", "N:volume=-3" };
// An expectation in its own right: the action must send no message at all.
const std::vector<std::string> RIEN {};

Cas cas(const char* nom, Phase phase, Action action, std::vector<std::string> envois, const char* texte, bool echoue,
        Phase apres, bool minuterie)
{
    return { nom, phase, action, std::move(envois), texte, echoue, apres, minuterie };
}

// Takes the row by value and returns the changed copy. All three flags must be given, so a caller
// that changes one repeats the defaults of the others, as in false, true, true for faders only
// requested.
Cas avec(Cas c, bool fadersBouges, bool fadersDemandes, bool apresEnPlace)
{
    c.fadersBouges = fadersBouges;
    c.fadersDemandes = fadersDemandes;
    c.apresEnPlace = apresEnPlace;
    return c;
}

// Leaves fadersBouges alone: its rows are all in Fini, where the constructor already counts the
// faders as moved.
Cas sansCompagnon(Cas c, bool apresEnPlace = true)
{
    c.sansCompagnon = true;
    c.apresEnPlace = apresEnPlace;
    return c;
}

// Reading the rows together shows the rules. Keep sends nothing when the "after" side is in place;
// otherwise it sends the "after" snapshot, then "T:placer". Cancel in the comparison sends the
// "before" snapshot, "T:placer", then the gate's original mix again; with only a proposal shown,
// that original mix is enough. Without the companion the same lists lose "T:placer" and the text
// counts the faders left behind. A failure in the comparison sends nothing and stays in Fini, so
// the user can still keep or cancel.
INSTANTIATE_TEST_SUITE_P(
    PhaseParAction, Fins,
    testing::Values(
        // Failure.
        // At rest the lists are empty after any end; whatever they held goes back.
        cas("EchecAuRepos", Phase::Repos, Action::Echec, { "M:mix=100", "P:mix=100" }, RATE, true, Phase::Repos, false),
        cas("EchecEnAttenteDeLecture", Phase::AttenteLecture, Action::Echec, RENDU_ECOUTE, RATE, true, Phase::Repos, false),
        cas("EchecPendantUnSolo", Phase::EcoutePiste, Action::Echec, RENDU_ECOUTE, RATE, true, Phase::Repos, false),
        cas("EchecEnAttenteDesFreres", Phase::AttenteEcoutesPlugins, Action::Echec, RENDU_ECOUTE, RATE, true, Phase::Repos, false),
        cas("EchecPropositionAffichee", Phase::PropositionPrete, Action::Echec, { "M:mix=100", "P:mix=100" }, RATE, true,
            Phase::Repos, false),
        cas("EchecAvantLesFaders", Phase::EcouteApres, Action::Echec, RENDU_AVANT, RATE, true, Phase::Repos, false),
        avec(cas("EchecFadersDemandes", Phase::EcouteApres, Action::Echec, RENDU_AVANT,
                 "Raté. Tes plugins sont revenus comme avant ; Tirvane Mix a peut-être déjà bougé des faders : vérifie-les.",
                 true, Phase::Repos, false),
             false, true, true),
        avec(cas("EchecFadersBouges", Phase::Couleur, Action::Echec, RENDU_AVANT,
                 "Raté. Tes plugins sont revenus comme avant ; pour les faders, Cmd+Z dans ton logiciel.", true, Phase::Repos,
                 false),
             true, false, true),
        cas("EchecEnComparaison", Phase::Fini, Action::Echec, RIEN, RATE, true, Phase::Fini, false),
        // Stop.
        cas("ArretAuRepos", Phase::Repos, Action::Arret, RIEN, nullptr, false, Phase::Repos, true),
        cas("ArretPendantUnSolo", Phase::EcoutePiste, Action::Arret, RENDU_ECOUTE, ARRET_ECOUTE, false, Phase::Repos, false),
        cas("ArretEnAttenteDesFreres", Phase::AttenteEcoutesPlugins, Action::Arret, RENDU_ECOUTE, ARRET_ECOUTE, false,
            Phase::Repos, false),
        cas("ArretPropositionAffichee", Phase::PropositionPrete, Action::Arret, RIEN, nullptr, false, Phase::PropositionPrete,
            true),
        cas("ArretAvantLesFaders", Phase::EcouteApres, Action::Arret, RENDU_AVANT, ARRET_APPLICATION, false, Phase::Repos,
            false),
        avec(cas("ArretFadersBouges", Phase::Couleur, Action::Arret, RENDU_AVANT,
                 "Arrêté. Tes plugins sont revenus comme avant. Tes plugins sont revenus comme avant ; pour les faders, "
                 "Cmd+Z dans ton logiciel.",
                 false, Phase::Repos, false),
             true, false, true),
        // The comparison ends too; the faders stay where they are.
        cas("ArretEnComparaison", Phase::Fini, Action::Arret, RENDU_AVANT,
            "Arrêté. Tes plugins sont revenus comme avant ; pour les faders, Cmd+Z dans ton logiciel.", false,
            Phase::Repos, false),
        // Keep.
        cas("GardeApresEnPlace", Phase::Fini, Action::Garde, RIEN, GARDE, false, Phase::Repos, false),
        avec(cas("GardeAvantEnPlace", Phase::Fini, Action::Garde, { "P:mix=0", "N:volume=-1", "T:placer" }, GARDE, false,
                 Phase::Repos, false),
             false, false, false),
        cas("GardePropositionAffichee", Phase::PropositionPrete, Action::Garde, RIEN, nullptr, false, Phase::PropositionPrete,
            true),
        cas("GardePendantUnSolo", Phase::EcoutePiste, Action::Garde, RIEN, nullptr, false, Phase::EcoutePiste, true),
        // Cancel.
        cas("AnnulePropositionAffichee", Phase::PropositionPrete, Action::Annule, { "P:mix=100" }, ANNULE, false, Phase::Repos,
            false),
        cas("AnnuleEnComparaison", Phase::Fini, Action::Annule, { "P:mix=100", "N:volume=-3", "T:placer", "P:mix=100" },
            ANNULE, false, Phase::Repos, false),
        cas("AnnulePendantUnSolo", Phase::EcoutePiste, Action::Annule, RIEN, nullptr, false, Phase::EcoutePiste, true),
        cas("AnnuleEnApplication", Phase::Couleur, Action::Annule, RIEN, nullptr, false, Phase::Couleur, true),
        // The companion gone during the comparison: keep and cancel still end
        // the run, the siblings on their side; a switch moves nothing.
        sansCompagnon(cas("AnnuleSansCompagnon", Phase::Fini, Action::Annule, { "P:mix=100", "N:volume=-3", "P:mix=100" },
                          "Annulé, mais pas tout à fait comme avant. Attention : 1 fader est resté où il est, Tirvane Mix "
                          "n'est plus branché (Cmd+Z dans ton logiciel pour le remettre).",
                          false, Phase::Repos, false)),
        sansCompagnon(cas("GardeSansCompagnonAvantEnPlace", Phase::Fini, Action::Garde, { "P:mix=0", "N:volume=-1" },
                          "C'est gardé : tes Nuvorel, tes Resquin et ton master restent sur la proposition ; 1 fader sur "
                          "1 reste où il est : Tirvane Mix n'est plus branché.",
                          false, Phase::Repos, false),
                      false),
        sansCompagnon(cas("BasculeSansCompagnon", Phase::Fini, Action::Bascule, RIEN,
                          "Tirvane Mix n'est plus branché : tes faders ne peuvent plus bouger, rien n'a changé. "
                          "Relance-le pour comparer, ou garde / annule (tes faders resteront où ils sont).",
                          true, Phase::Fini, true))),
    NomDuCas());

} // namespace

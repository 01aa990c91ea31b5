#pragma once

// The mix conductor: the state machine of the automatic mix. It lives on the
// message thread only: its 50 ms timer, the panel's buttons and the
// continuations of its companion requests are its only entry points. It talks
// to the peers through `ReseauMix` and reads the processor through `HoteMix`.
//
// Phases, and what moves each one on:
//   0  Repos                  idle; a panel button starts a run
//   1  AttenteLecture         "lecture" answered, then the host plays
//   2  EcouteMixTelQuel       timed listen of the untouched mix ends
//   3  EcouteMixEntier        timed listen with the master neutral ends
//   4  AttenteSolo            "solo-fait" arrives
//   5  EcoutePiste            timed listen of the soloed track ends
//   6  AttenteSolosOff        "solos-off-fait" arrives
//   7  AttenteEcoutesPlugins  every sibling's own listening is done or lost
//   8  PropositionPrete       the user applies, recomputes or cancels
//   9  EcouteApres            "faders-faits" / "placer-fait" arrive
//   10..17                    application rounds end (compression, balance,
//                             colour, level, multiband, glue, volume, check)
//   18 Fini                   the user compares, keeps or cancels
// A failure or a stop from any phase goes back to 0 through `echec` / `arreter`.

#include "chefmix/Compression.h"
#include "chefmix/EcrivainJournal.h"
#include "chefmix/Equilibre.h"
#include "chefmix/Interfaces.h"
#include "chefmix/LectureCompagnon.h"
#include "chefmix/LectureFreres.h"
#include "chefmix/LectureSolo.h"
#include "chefmix/Niveau.h"
#include "chefmix/Parcours.h"
#include "mixauto/Familles.h"
#include "mixauto/Proposition.h"

#include <juce_events/juce_events.h>

#include <array>
#include <cmath>
#include <limits>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace chefmix
{
class PluginsDuPassage;
}

class ChefMix : private juce::Timer
{
public:
    enum class Phase : int
    {
        Repos = 0,
        AttenteLecture = 1,
        EcouteMixTelQuel = 2,
        EcouteMixEntier = 3,
        AttenteSolo = 4,
        EcoutePiste = 5,
        AttenteSolosOff = 6,
        AttenteEcoutesPlugins = 7,
        PropositionPrete = 8,
        EcouteApres = 9,
        Compression = 10,
        Equilibre = 11,
        Couleur = 12,
        Niveau = 13,
        Multibande = 14,
        Colle = 15,
        Volume = 16,
        Verification = 17,
        Fini = 18,
    };

    // A side of the comparison.
    enum class Cote
    {
        Aucun,
        Avant,
        Apres,
    };

    // One row of the proposal table.
    struct Ligne
    {
        juce::int64 piste = 0; // the companion's track id, exactly; -1 for plug-in rows
        juce::String nom;
        juce::String raison;
        juce::String plugin; // "fader", "sortie" or the product that carries the change
        double avant = 0.0, gain = 0.0, apres = 0.0;
        chefmix::Position valeur = 0;   // raw fader position before (fader rows)
        chefmix::Position valeurApres;  // reported after the fader step; none until then
        // Fader rows: the side the companion last reported this fader on, in
        // "faders-faits" or "placer-fait" (see `surLeCote` in Application.cpp).
        // Aucun until the first report, while a request is moving it, and when
        // it was reported anywhere else. Only this lets an end say the faders
        // are where it claims.
        Cote faderConfirme = Cote::Aucun;
        bool estMaster = false;
        bool eqPresent = false;
        tirvane::mixauto::EqPiste eq;
        bool compresseur = false;
        float compSeuil = -18.0f, compRatio = 4.0f, compAttaque = 10.0f, compRelache = 120.0f;
        float reductionVisee = 0.0f;
        float compGain = 0.0f;
        float pan = std::numeric_limits<float>::quiet_NaN();
        float graveGain = std::numeric_limits<float>::quiet_NaN();
        float cloche3Gain = std::numeric_limits<float>::quiet_NaN();
        int idNuvorel = 0;
        int idPlugin = 0;
        std::vector<std::pair<juce::String, float>> reglages;

        // A row the companion carries out on a host fader.
        bool estFader() const { return plugin == "fader" || plugin == "sortie"; }
    };

    // What the panel shows, copied whole on each refresh.
    struct Etat
    {
        Phase phase = Phase::Repos;
        juce::String texteEtat;
        bool echoue = false;
        float progression = 0.0f;
        std::vector<Ligne> lignes;
        juce::StringArray journal;
        bool propositionEnPlace = false;
        bool attenteReponse = false;
        double volumeAvant = 0.0, volumeApres = 0.0;
        bool avecReference = false;
        tirvane::mixauto::Intensite intensite = tirvane::mixauto::Intensite::Normal;
        tirvane::mixauto::Style style = tirvane::mixauto::Style::PopVariete;
        int nbNuvorel = 0;
        int nbResquin = 0;
        bool aGlorvin = false, aCrestok = false, aNuvorelMaster = false, aSpanvel = false;
        int nbRoles = 0;
        int nbPitrov = 0, nbGatrel = 0, nbSplinor = 0, nbHushven = 0;
        juce::String tonalite;
    };

    // One raw value of one sibling parameter: the unit of undo and of the
    // before/after snapshots. Valid when numero > 0 and valeur is finite.
    struct Valeur
    {
        int numero = 0;
        juce::String parametre;
        float valeur = 0.0f;

        bool valide() const { return numero > 0 && std::isfinite(valeur); }
    };

    // What the application rounds follow, one per followed sibling; each
    // record stands beside the round that owns it.
    using SuiviComp = chefmix::SuiviComp;
    using SuiviLumbrel = chefmix::SuiviLumbrel;
    using SuiviEquilibre = chefmix::SuiviEquilibre;
    using SuiviNiveau = chefmix::SuiviNiveau;

    // One pending listening request.
    struct Demande
    {
        int n = 0;
        double t = 0.0;
    };

    ChefMix(HoteMix& hote, ReseauMix& reseau);
    ~ChefMix() override;

    // ---- What the panel reads and writes.
    std::function<void()> surChangement;
    Etat etatAffiche;

    // Last raw value a sibling reported for one parameter, else `defaut`.
    float brut(int numero, const juce::String& parametre, float defaut) const;

    // ---- Constants of a run.
    const double attenteAvantMesure = 0.7;
    const double dureeMesure = 2.6;
    const double dureeTourDirect = 3.4;
    const double creteKick = -12.0;
    const double plafondMaster = -6.0;
    int tentativesSolo = 0;
    float plafondCrestok = -1.2f;

    // ---- Tick and companion requests.
    // One tick at `maintenant` (ms on the host's clock); the timer calls it.
    void pas(double maintenant);
    // Sends a request to the companion and arms the wait for its answer;
    // the caller installs `suiteReponse` right after.
    void envoyer(juce::var message, const juce::String& typeAttendu, double secondes);
    // What a continuation gets: the answer as the companion's reading made it.
    using Suite = std::function<void(const chefmix::ReponseCompagnon&)>;
    // The companion: the first listed peer whose role is "table", 0 none.
    int compagnon() const;
    bool minuterieActive() const { return isTimerRunning(); }
    // Starts the 50 ms timer as the start of a run does; for tests that
    // check who stops it.
    void demarrerMinuteriePourEssai() { startTimer(50); }

    // ---- Failure, stop, keep and cancel (the roads back to rest).
    // Every failure of every phase. What it writes back depends on where the
    // run was: the solos, the master and the listening presets up to the
    // proposal; the before-snapshot during the application. In Fini it
    // leaves the run where it is, so that Annuler stays offered.
    void echec(const juce::String& texte);
    // The user's stop: a failure without the failure mark. During the
    // comparison it ends the run too: the siblings go back to the before
    // side and the faders stay where they are.
    void arreter();
    void garder();
    void annuler();

    // ---- The listening pass.
    // "Écouter et proposer": the companion re-reads the tracks, then
    // demarrerEcoute() starts the pass.
    void lancer();
    void demarrerEcoute();

    // ---- Applying the proposal, before and after.
    // Applies the proposal (PropositionPrete), or puts the after side back (Fini).
    void ecouterApres();
    // Puts one side in place: its snapshot, then the faders through the companion.
    void placer(bool apres);
    // The one way the application sets a sibling value: only one whose value
    // before is in the before-snapshot (else counted in `nonSauvees`),
    // and recorded in envoisApplication for the after-snapshot. The
    // correction rounds set their values through it too.
    // True when the value went out; a round that must know whether the
    // sibling moved reads it.
    bool reglerApplication(int numero, const juce::String& parametre, float valeur);
    // Notes that the run changed what is heard, now: a value sent, or faders
    // the companion says it moved. A round reads the analyser's live record
    // only once all the audio behind it was played after the latest such
    // change (releverDirect).
    void noterChangement();
    // True when the value before of (numero, parametre) is in the
    // before-snapshot; otherwise it is noted among the settings not sent. A
    // round that must not move without it asks before sending anything.
    bool sauveAvant(int numero, const juce::String& parametre);
    // The same for values that only move together (an EQ band's frequency,
    // Q and gain): true when every one was saved, each that was not being
    // noted. Null ids (a band without Q) are skipped.
    bool sauvesAvant(int numero, std::initializer_list<const char*> parametres);
    // Where the correction rounds start once the faders are placed.
    void demarrerCompression();
    // The chain of the correction rounds: each start that finds nothing to
    // do goes on at once to the next.
    void apresCompression();
    void apresEquilibre();
    void apresCouleur();
    void apresMultibande();
    void demarrerEquilibre();
    void demarrerCouleur();
    void demarrerNiveau();
    void demarrerMultibande();
    void demarrerColle();
    void demarrerVolume();
    void demarrerVerification();
    // One round of the tracks' EQ toward the target zones; true when a band
    // value was sent. `strict`: only the zones out of the green, unless the
    // Médium zone itself is out.
    bool corrigerCouleurPistes(const tirvane::Mesures& m, bool strict);
    // One round of the master EQ toward the target zones; true when a gain
    // was sent.
    bool corrigerCouleur(const tirvane::Mesures& m, bool);
    // One band of the width sibling (0..3) to a widening and a mono amount;
    // true when it was sent.
    bool reglerLargeur(int bande, float elargir, float mono);
    // True when an amount of a width band was saved before, so can be set.
    bool largeurReglable(int bande) const;
    // The end of the application: the after-snapshot, and Fini.
    void finirApplication();
    void finirVerification(const juce::String& ligne);
    // Values the application sent, in order (the after-snapshot is the
    // before-snapshot with these written over it).
    std::vector<Valeur> envoisApplication;

private:
    enum class Placement
    {
        Fait,          // the side is in place
        EnAttente,     // the companion is placing the faders
        Echoue,        // the failure path has run
        SansCompagnon, // faders to move and no companion: nothing was sent
    };
    // Puts one side in place; once the companion has placed the faders,
    // `etape` (when given) ends the run instead of the switch step.
    Placement placerCote(bool apres, void (ChefMix::*etape)() = nullptr);
    // The siblings' side of a switch: its snapshot, and the trim at 0 dB.
    void envoyerCote(bool apres);
    // Fader rows that the companion has not reported on that side, and all
    // of them; only once this run moved the faders.
    int fadersHorsDuCote(bool apres) const;
    int nombreFaders() const;
    // "Arrêter" during the comparison: the siblings go back, the faders stay.
    void arreterComparaison();
    // Puts one side in place, then runs `etape` (at once, or once the
    // companion has placed the faders); nothing more when placing failed.
    void placerPuis(bool apres, void (ChefMix::*etape)());
    void basculer(bool apres);
    void etapeGarder();
    void etapeAnnuler();
    // Sends a request to the companion and installs its continuation, only
    // when the wait was armed (a failure arms none).
    void demander(juce::var message, const char* requete, int reglages, Suite suite);
    void trouverMaster();
    void soloSuivant();
    void surSolo(const chefmix::ReponseCompagnon& reponse, const juce::String& nom);
    void surSolosOff(const chefmix::ReponseCompagnon& reponse);
    void surFaders(const chefmix::ReponseCompagnon& reponse);
    // What "faders-faits" says of the fader rows a request moved (those
    // `concerne` names): the positions and levels reached, and whether each
    // is confirmed on the after side.
    void prendreFadersFaits(const chefmix::ReponseCompagnon& reponse, const std::function<bool(const Ligne&)>& concerne);
    // Moves the faders of tracks whose fader is all they have, each by its
    // amount (track index, dB), through the companion, their rows saying
    // `raison`; the round's readings start again once the companion has
    // placed them. False when no fader moved.
    bool deplacerFaders(const std::vector<std::pair<int, double>>& ecarts, const juce::String& raison);
    // A round's fader moves are in place: its next readings start now.
    void surFadersDesTours(const chefmix::ReponseCompagnon& reponse, const std::vector<juce::int64>& pistes);
    bool ecoutesEnCours();
    void finirEcoute();
    // Sends a list of values; a valid one whose sibling left (numbers are
    // never given again) is noted in valeursPerdues instead.
    void renvoyer(const std::vector<Valeur>& valeurs);
    // Values of this run that could not be put back or in place, each once;
    // every end of the run says how many.
    std::set<std::pair<int, juce::String>> valeursPerdues;
    juce::String avertirPerdues() const;
    // At destruction: a run under way writes back what it changed, and the
    // network gets a bounded moment to send it.
    void rendreALaFermeture();

public:

    // ---- Matching sibling instances to tracks.
    std::map<int, int> associer(const juce::String& produit) const;
    // The same on one copy of the registry.
    std::map<int, int> associer(const std::vector<tirvane::reseau::Instance>& registre, const juce::String& produit) const;
    tirvane::mixauto::Famille familleChoisie(const juce::String& nomPiste, tirvane::mixauto::Famille devine) const;
    // The instrument chosen in the menu of each track's volume-and-EQ
    // sibling, read once from the registry, for a loop over the siblings.
    static std::map<juce::String, tirvane::mixauto::Famille> menusDesPistes(const std::vector<tirvane::reseau::Instance>& registre);
    static tirvane::mixauto::Famille familleChoisie(const std::map<juce::String, tirvane::mixauto::Famille>& menus,
                                                    const juce::String& nomPiste, tirvane::mixauto::Famille devine);
    juce::String nomComplet(int piste) const;
    // The same on one copy of the registry, for a loop over the tracks.
    juce::String nomComplet(const std::vector<tirvane::reseau::Instance>& registre, int piste) const;
    // The name of a listening sibling's row (see `chefmix::PluginsDuPassage`,
    // which a pass over many siblings uses).
    juce::String nomDuPlugin(int numero, int& piste) const;
    void associerParLecoute(int piste);
    // While a track is heard alone, takes what its volume-and-EQ sibling
    // reads, with the vocal compressors on the same track (every such
    // sibling not yet matched, when the track has none yet);
    // `finirLectureSolo` keeps the reading of the sibling matched to it.
    void lireFreresDuSolo(int piste);
    // Each window the analyser closes on the track alone, set against what
    // its siblings read of the same 3 s.
    void apparierSolo();
    // Whether the track alone was heard long enough: its siblings' readings
    // set against the analyser's, or, without a sibling, its level settled.
    bool soloEntendu(double depuisRemiseMs) const;
    void finirLectureSolo(int piste);
    // While the listening pass runs, takes what every track sibling reads.
    void suivreLeParcours();
    // At the end of the pass: each track's measurement becomes what it
    // played over the whole time it was heard (VolumesPistes.h).
    void mesurerAuLongCours();

    // ---- Sibling listening requests.
    // What `etatEcoute` answers for the last request sent to a sibling.
    enum EtatEcoute : int
    {
        EcouteEnCours = 0,
        EcouteFinie = 1,
        EcoutePerdue = 2,
    };
    void demanderEcoute(int numero, const juce::var& requete);
    int etatEcoute(int numero);
    void suivreEcoutesAmont();
    // Sets one value a finished listening proposed, once its value before is
    // saved in `originaux`; a value that cannot be saved is not set, only
    // counted in `nonSauvees`.
    void appliquerEcoute(int numero, const juce::String& parametre, float valeur);
    // Settings (sibling, parameter) that could not be set for want of a
    // saved value before, each counted once however often it was tried.
    std::set<std::pair<int, juce::String>> nonSauvees;
    int valeursNonSauvees() const { return (int) nonSauvees.size(); }
    void noterNonSauvee(int numero, const juce::String& parametre);
    void oublierNonSauvees();

    // ---- The proposal from the listening results.
    // Prepares the tracks, asks the proposal engine, builds the rows, the
    // lines under the table and the summary, and ends in PropositionPrete.
    // Runs again from the panel on the same measurements.
    void calculer();
    // Rows of the tuning, denoiser and gate siblings, and their notes.
    void proposerPluginsPistes();
    void proposerPluginsPistes(const std::vector<tirvane::reseau::Instance>& registre);
    // The journal of one proposal, stored in `journalProposition`.
    void construireJournal(const std::vector<tirvane::reseau::Instance>& registre,
                           std::shared_ptr<const std::vector<tirvane::mixauto::Piste>> pistes,
                           std::shared_ptr<const tirvane::mixauto::Proposition> proposition, const ReferencePubliee& reference);
    // Writes `journalProposition` to the journal file, on the journal writer's thread.
    void ecrireJournal();
    // The JSON object of the last proposal's journal; void when there is none.
    juce::var journalJson() const
    {
        return journalProposition != nullptr ? chefmix::journalEnJson(*journalProposition) : juce::var();
    }
    // Returns once the journal file holds what ecrireJournal gave. For tests.
    void attendreJournalPourEssais() { ecrivainJournal.attendrePourEssais(); }
    // A track sibling's EQ as the proposal engine models it: a band counts
    // only where it sits at the engine's frequency, else it reads 0.
    tirvane::mixauto::EqPiste eqLue(int numero) const;
    // The tracks as the engine takes them, one per companion track; sets
    // famillesPistes and the stacks line of notesEcoute.
    std::vector<tirvane::mixauto::Piste> preparerPistes();
    // The same on the registry read once for the whole proposal.
    std::vector<tirvane::mixauto::Piste> preparerPistes(const std::vector<tirvane::reseau::Instance>& registre);

private:
    void noterPiles(const std::vector<juce::String>& piles);
    void lignesDesPistes(const std::vector<tirvane::reseau::Instance>& registre, const tirvane::mixauto::Proposition& proposition,
                         const std::vector<tirvane::mixauto::Piste>& pistes);
    void placerEnStereo(const std::vector<tirvane::reseau::Instance>& registre);
    void lignesDesPlugins(const std::vector<tirvane::reseau::Instance>& registre);
    void lignesSousLeTableau(const tirvane::mixauto::Proposition& proposition);
    juce::String resume(const tirvane::mixauto::Proposition& proposition, tirvane::mixauto::Style styleMix) const;

public:

    // ---- Listening roles and plug-in rows.
    // What a sibling is set to for the listening pass, and the instrument its
    // own listening is asked for (empty: not asked).
    struct Role
    {
        std::vector<std::pair<juce::String, float>> reglages;
        juce::String instrument;
    };
    // The role of a track sibling by product, the track's family and the
    // intensity chosen; `tom` says the track holds toms (for the gate).
    static Role roleDEcoute(const juce::String& produit, tirvane::mixauto::Famille famille,
                            tirvane::mixauto::Intensite intensite, bool tom);
    static Role roleResquin(tirvane::mixauto::Famille famille);
    // The master chain out of the way, saved in `masterSauve`.
    void masterAuRepos();
    void reglerResquin();
    void reglerRoles();
    // Sets one value of a track sibling and records it in `appliques`, only
    // when its value before is in `originaux`; otherwise counts it in
    // `nonSauvees`, which `masterAuRepos` restarts for each pass.
    void reglerSauve(int numero, const juce::String& parametre, float valeur);
    // True when the instance's settings are the user's: some value differs
    // from the factory value, or is not published.
    bool splinorDeLui(int numero) const;
    bool debruiteurDeLui(int numero) const;
    bool gatrelDeLui(int numero) const;
    // The voice tuners' rows and the key of the vocals: the first step of
    // `proposerPluginsPistes`.
    void proposerAccordeurs(chefmix::PluginsDuPassage& plugins);
    // The track name a listed sibling reports, empty when it is not listed.
    static juce::String pisteSignalee(const std::vector<tirvane::reseau::Instance>& liste, int numero);

    // ---- Saving before changing (the undo rule: the first save wins).
    // Appends {numero, id, current raw value} for each id not yet in the
    // list; a value never published is not saved, nor anything for numero ≤ 0.
    void sauver(std::vector<Valeur>& liste, int numero, std::initializer_list<const char*> ids) const;
    void sauver(std::vector<Valeur>& liste, int numero, const juce::StringArray& ids) const;
    static bool tient(const std::vector<Valeur>& liste, int numero, const juce::String& parametre);
    static bool tient(const std::vector<Valeur>& liste, int numero);

    // An undo list and what it holds, for passes that save and ask about
    // thousands of values. Indexed, it answers from sets built on the first
    // question, then catches up with what was appended since; so while it
    // lives the list only grows (a pass, or the life of a ListeSauvee's
    // list, which drops it on any other change). Not indexed, it reads the
    // list itself, for the passes that ask a few times.
    class Repertoire
    {
    public:
        Repertoire(std::vector<Valeur>& l, bool avecIndex) : liste(l), indexe(avecIndex) {}
        bool tient(int numero, const juce::String& parametre);
        bool tient(int numero);
        // The key's first position in the list; none when it holds none.
        std::optional<std::size_t> position(int numero, const juce::String& parametre);

        std::vector<Valeur>& liste;

    private:
        void rattraper();

        const bool indexe;
        // Each sibling's values as {hash of the id, position}, in list
        // order: a sibling has a few dozen, and a table with a node per
        // value would spend its time allocating; the hash spares comparing
        // the texts of ids that differ.
        std::unordered_map<int, std::vector<std::pair<std::size_t, std::size_t>>> parNumero;
        std::size_t vus = 0;
    };
    // `registre`: the registry read once for a whole pass, by ascending
    // number; none: the network is asked for this sibling.
    void sauver(Repertoire& repertoire, int numero, const juce::StringArray& ids,
                const std::vector<tirvane::reseau::Instance>* registre = nullptr) const;

    // The before-snapshot of an application, with its index kept from one
    // round step to the next: the rounds ask it about thousands of values at
    // each step. Appending through `repertoire()` keeps the index; replacing
    // or clearing the list drops it.
    class ListeSauvee
    {
    public:
        ListeSauvee() = default;
        ListeSauvee(const ListeSauvee& autre) : valeurs(autre.valeurs) {}
        ListeSauvee& operator=(const ListeSauvee& autre) { return *this = autre.valeurs; }
        ListeSauvee& operator=(std::vector<Valeur> v)
        {
            index.reset();
            valeurs = std::move(v);
            return *this;
        }
        operator const std::vector<Valeur>&() const { return valeurs; }
        const std::vector<Valeur>& liste() const { return valeurs; }
        bool empty() const { return valeurs.empty(); }
        std::size_t size() const { return valeurs.size(); }
        const Valeur& operator[](std::size_t i) const { return valeurs[i]; }
        std::vector<Valeur>::const_iterator begin() const { return valeurs.begin(); }
        std::vector<Valeur>::const_iterator end() const { return valeurs.end(); }
        void clear()
        {
            index.reset();
            valeurs.clear();
        }
        void reserver(std::size_t n) { valeurs.reserve(n); }
        Repertoire& repertoire()
        {
            if (index == nullptr)
                index = std::make_unique<Repertoire>(valeurs, true);
            return *index;
        }
        bool tient(int numero, const juce::String& parametre) { return repertoire().tient(numero, parametre); }

    private:
        std::vector<Valeur> valeurs;
        std::unique_ptr<Repertoire> index;
    };
    void sauver(ListeSauvee& liste, int numero, const juce::StringArray& ids) const { sauver(liste.repertoire(), numero, ids); }
    void sauver(ListeSauvee& liste, int numero, std::initializer_list<const char*> ids) const
    {
        sauver(liste.repertoire(), numero, juce::StringArray(ids.begin(), (int) ids.size()));
    }

    // ---- State of a run (message thread only).
    // The companion's tracks as read at the start of the pass; a track index
    // anywhere in the conductor is a position in this list.
    std::vector<chefmix::PisteCompagnon> pistesCompagnon;
    std::vector<int> ordre;
    std::size_t curseur = 0;
    std::vector<tirvane::Mesures> mesuresPistes;
    // What each track's siblings read during its solo, by track index, and
    // during the solo under way.
    std::map<int, chefmix::LectureSolo> lecturesSolo;
    chefmix::EcouteDuSolo ecouteDuSolo;
    // What each track volume-and-EQ sibling heard along the song from the
    // listening with the siblings in their roles to the proposal, by sibling
    // number (Parcours.h); the siblings so followed.
    std::map<int, chefmix::Parcours> parcours;
    std::vector<int> freresDuParcours;
    tirvane::Mesures mesureMix;
    double mixOrigine = 0.0;
    juce::StringArray notesEcoute;
    double debutEtape = 0.0;
    bool remiseFaite = false;
    std::map<int, int> associations;
    std::map<int, int> resquinParPiste;
    std::vector<Valeur> originaux;
    std::vector<Valeur> appliques;
    int idGlorvin = 0;
    int idCrestok = 0;
    int idNuvorelMaster = 0;
    int idSplinorMaster = 0;
    std::vector<int> splinorsARegler;
    std::map<int, Demande> demandes;
    std::map<int, chefmix::ReponseEcoute> resultatsEcoutes;
    std::map<int, juce::String> instrumentParId;
    int numeroDemande = 0;
    std::vector<int> ecoutesAmont;
    std::set<int> amontFinis;
    std::map<int, int> enAttente;
    std::set<int> avalDemandes;
    std::vector<tirvane::mixauto::Famille> famillesPistes;
    // The last proposal's journal; a change replaces it with a changed copy,
    // as the writer may still be reading the one it was given.
    std::shared_ptr<const chefmix::DonneesJournal> journalProposition;
    chefmix::EcrivainJournal ecrivainJournal;
    std::array<float, 5> gainsEqMaster {};
    int correctionsPistes = 0;
    int idSpanvel = 0;
    std::array<float, 4> elargirSpanvel {}, monoSpanvel {};
    ListeSauvee instantaneAvant;
    std::vector<Valeur> instantaneApres;
    std::vector<Valeur> masterSauve;
    float seuilColle = -10.0f;
    float entreeCrestok = 0.0f;
    int tour = 0;
    std::vector<double> echantillons;
    double niveauMesure = std::numeric_limits<double>::quiet_NaN();
    // The glue compressor's dernierMessageA of the last message taken (level
    // and glue rounds); the glue round also moves it to each threshold sent,
    // so that only a later message is a new reading.
    double dernierRecuA = 0.0;
    double arretLecture = 0.0;
    std::vector<int> lumbrelsVoix, sibraksVoix;
    std::vector<SuiviComp> suiviComps;
    std::vector<SuiviLumbrel> suiviLumbrels, suiviSibraks;
    std::vector<SuiviEquilibre> suiviEquilibres;
    std::vector<SuiviNiveau> suiviNiveaux;
    std::vector<tirvane::mixauto::Famille> famillesProposees;
    // How the proposal treated each track, by track index: the rounds move
    // the same tracks the proposal moved.
    std::vector<tirvane::mixauto::Participation> participationsProposees;
    float entreeMaxCrestok = 24.0f;
    double dernierReleve = 0.0;
    double lufsTourPrecedent = 0.0;
    // Final-volume round: how many times the clipper's input was moved.
    int mouvementsEntree = 0;
    // Where the audio stream stood at the latest change noted
    // (HoteMix::positionFlux, s); minus infinity before any.
    double fluxChangement = tirvane::MOINS_INFINI;
    bool fadersBouges = false;
    int numeroMessage = 0;
    juce::String typeAttendu;
    double echeanceReponse = 0.0;
    Suite suiteReponse;

    // Sends each valid value of a list, in order.
    void envoyerValeurs(const std::vector<Valeur>& valeurs);

private:
    HoteMix& hote;
    ReseauMix& reseau;
    // The companion a request went to, and how many of its payloads had been
    // refused for their size then: one more, and the answer was too large.
    // Once that number is no longer listed, nothing will answer the request.
    int compagnonDemande = 0;
    int refusesAuDepart = 0;

    // ---- Frame of the tick.
    void attendreReponse(double maintenant);
    // Phases 10 to 17: false when the host's playback is stopped or has
    // just come back, and the phase's step must wait.
    bool lectureEnCours(double maintenant);
    // One step of each phase that has one, at the tick's time.
    void pasAttenteLecture(double maintenant);
    void pasEcouteMinutee(double maintenant);
    void pasAttenteEcoutesPlugins(double maintenant);
    void pasCompression(double maintenant);
    void pasEquilibre(double maintenant);
    void pasCouleur(double maintenant);
    void pasNiveau(double maintenant);
    void pasMultibande(double maintenant);
    void pasColle(double maintenant);
    void pasVolume(double maintenant);
    void pasVerification(double maintenant);
    // A round's reading of the live record, once its 3.4 s are over: none
    // while the latest window still holds audio from before the latest
    // change (for at most a little over two refreshes; then the reading
    // comes back empty, a round that heard nothing). Moves `debutEtape` to
    // `maintenant` when it gives a reading.
    std::optional<tirvane::Mesures> releverDirect(double maintenant);

    void timerCallback() override;
    void signaler();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChefMix)
};

// The conductor's numbers in text: `decimales` decimals (0: at most six
// significant digits, no trailing zeros), a decimal comma and the
// typographic minus.
juce::String virgule(double x, int decimales);
// The glue compressor's make-up and aimed mean reduction (dB) for a style.
float colleParStyle(tirvane::mixauto::Style style);
// A reported track name that designates the master output.
bool estLeMaster(const juce::String& piste);

// The compression round: thresholds moved toward each compressor's aim
// from the reductions it reports, samples taken once each, the make-up
// gains at the end, and what the round leaves for the after side and the
// undo.

#include "FreresAuStudio.h"
#include "chefmix/Identifiants.h"
#include "NomDuCas.h"
#include "SessionEcoute.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

using essai::Phase;
using freres::utf8;
using studio::Instrument;
using tirvane::mixauto::Intensite;
using tirvane::reseau::objet;
namespace cat = tirvane::reseau::catalogue;

namespace
{
enum class Quoi
{
    Piste,   // the compressor stage of a track's volume-and-EQ sibling
    Lumbrel, // a vocal compressor
    Sibrak,  // a de-esser
};

// One followed compressor on the bench. Each sibling reports a "mesures"
// every 100 ms; its peak reduction in a round is scripted (the last value
// holds for the later rounds) and its mean reduction is half of it. A
// de-esser's loudest "s" comes once a round, the others 2 dB lower.
struct RondeCompression : testing::Test
{
    studio::Banc banc;
    ChefMix& chef = *banc.chef;
    std::map<int, std::vector<double>> cretes; // by instance number, per round
    std::map<int, double> secondes;

    RondeCompression() { banc.hote.publication.enLecture = true; }

    // A track compressor aiming at 4 dB, ratio 4, from `seuil`.
    int piste(float seuil, std::vector<double> parTour)
    {
        const int n = freres::brancher(banc, cat::NUVOREL, "Bass", freres::carte(
            { "volume", "compActif", "compSeuil", "compRatio", "compAttaque", "compRelache", "compGain", "compMix" }, 0.0));
        ChefMix::Ligne l;
        l.nom = "Bass";
        l.plugin = cat::NUVOREL;
        l.idNuvorel = n;
        l.compresseur = true;
        l.compSeuil = seuil;
        l.compRatio = 4.0f;
        l.reductionVisee = 4.0f;
        chef.etatAffiche.lignes.push_back(l);
        chef.sauver(chef.instantaneAvant, n, chefmix::ids::liste(chefmix::ids::NUVOREL));
        cretes[n] = std::move(parTour);
        return n;
    }

    // A vocal compressor or de-esser in its listening preset, at `seuil`;
    // the preset's values are what the listening pass recorded.
    int voix(Quoi quoi, float seuil, std::vector<double> parTour, const juce::String& sansBrut = {})
    {
        const char* produit = quoi == Quoi::Lumbrel ? cat::LUMBREL : cat::SIBRAK;
        const auto preset = ChefMix::roleDEcoute(produit, tirvane::mixauto::Famille::Voix, chef.etatAffiche.intensite, false);
        juce::Array<juce::var> carte;
        for (const auto& [id, valeur] : preset.reglages)
            carte.add(id == sansBrut ? studio::descripteurSansBrut(id) : studio::descripteur(id, id == "seuil" ? seuil : valeur));
        const int n = freres::brancher(banc, produit, "Lead Vocal", carte);
        juce::StringArray ids;
        for (const auto& r : preset.reglages)
            ids.add(r.first);
        chef.sauver(chef.instantaneAvant, n, ids);
        for (const auto& r : preset.reglages)
            if (r.first != sansBrut)
                chef.appliques.push_back({ n, r.first, r.first == "seuil" ? seuil : r.second });
        (quoi == Quoi::Lumbrel ? chef.lumbrelsVoix : chef.sibraksVoix).push_back(n);
        cretes[n] = std::move(parTour);
        return n;
    }

    double creteDe(int n)
    {
        const auto& parTour = cretes[n];
        const double c = parTour[(std::size_t) std::min<int>(chef.tour, (int) parTour.size() - 1)];
        const auto deesseur = std::find_if(chef.suiviSibraks.begin(), chef.suiviSibraks.end(),
                                           [n](const auto& s) { return s.id == n; });
        if (deesseur == chef.suiviSibraks.end())
            return c;
        return deesseur->reductionsCrete.size() == 2 ? c : std::max(0.0, c - 2.0);
    }

    void mesurer(int n, double crete)
    {
        secondes[n] += 0.1;
        banc.reseau.recevoir(banc.reseau.connexionDe(n),
                             objet({ { "type", "mesures" }, { "lufs", -20.0 }, { "secondes", secondes[n] },
                                     { "reduction", crete / 2.0 }, { "reductionCrete", crete } }));
    }

    // Runs the round until it ends (at most a minute), every sibling
    // reporting every 100 ms.
    // The rounds after this one, to the end of the application.
    void auBout() { banc.tickerJusqua([&] { return chef.etatAffiche.phase == Phase::Fini; }, 120000.0); }

    void jusquALaFin()
    {
        for (int k = 0; k < 1200 && chef.etatAffiche.phase == Phase::Compression; ++k)
        {
            if (k % 2 == 0)
                for (const auto& [n, parTour] : cretes)
                    mesurer(n, creteDe(n));
            banc.tick();
        }
    }
};

struct Cas
{
    const char* nom;
    Quoi quoi;
    Intensite intensite;
    float seuil;
    std::vector<double> cretes;
    const char* envois;   // what the sibling received, in order
    const char* statut;   // the status text once started
    std::string journal;  // the lines the round added
};

const std::string PISTES_0 = "Compresseurs de Nuvorel réglés à l'écoute sur 0 pistes (seuil ajusté, Make-Up = la réduction moyenne).";
const std::string PISTES_1 = "Compresseurs de Nuvorel réglés à l'écoute sur 1 pistes (seuil ajusté, Make-Up = la réduction moyenne).";
const std::string LUMBREL = "Lumbrel sur 1 voix : seuil réglé à l'écoute (~4 dB de réduction sur les phrases).|" + PISTES_0;
const char* const STATUT_0 = "Je règle les compresseurs de tes Nuvorel (0 pistes)…";
const char* const STATUT_1 = "Je règle les compresseurs de tes Nuvorel (1 pistes)…";

std::string deesseur(const char* visee)
{
    return "Sibrak sur 1 voix : seuil réglé à l'écoute (les « s » les plus forts calmés d'environ " + std::string(visee)
           + " dB).|" + PISTES_0;
}

const Cas CAS[] = {
    // 8 dB, then 5.5, then 4.2: two moves, and the make-up from the last mean.
    { "PisteConvergeEnDeuxTours", Quoi::Piste, Intensite::Normal, -18.0f, { 8.0, 5.5, 4.2 },
      "compSeuil=-13.5 compSeuil=-12 compGain=2", STATUT_1, PISTES_1 },
    { "PisteDansLaToleranceGardeSonSeuilMaisPrendSonMakeUp", Quoi::Piste, Intensite::Normal, -18.0f, { 4.6 },
      "compGain=2.5", STATUT_1, PISTES_1 },
    { "PisteTroisToursAuPlusSeuilEtMakeUpBornesEnHaut", Quoi::Piste, Intensite::Normal, -18.0f, { 60.0 },
      "compSeuil=0 compSeuil=0 compSeuil=0 compGain=24", STATUT_1, PISTES_1 },
    { "PisteSeuilBorneEnBas", Quoi::Piste, Intensite::Normal, -38.0f, { 0.0 },
      "compSeuil=-40 compSeuil=-40 compSeuil=-40 compGain=0", STATUT_1, PISTES_1 },
    // Only a vocal compressor: the status and the last line count 0 tracks.
    { "LumbrelVersQuatreDb", Quoi::Lumbrel, Intensite::Normal, -24.0f, { 1.0, 3.5 }, "seuil=-27.5 gain=2", STATUT_0,
      LUMBREL },
    { "LumbrelTropFortRemonteEtGainBorne", Quoi::Lumbrel, Intensite::Normal, -2.0f, { 70.0 },
      "seuil=0 seuil=0 seuil=0 gain=30", STATUT_0, LUMBREL },
    // The loudest "s" of the round is judged, not the mean (2 dB lower).
    { "SibrakNormalVersCinqDb", Quoi::Sibrak, Intensite::Normal, -20.0f, { 2.0, 4.5 }, "seuil=-22.5", STATUT_0, deesseur("5") },
    { "SibrakLegerDejaATroisDb", Quoi::Sibrak, Intensite::Leger, -20.0f, { 3.4 }, "", STATUT_0, deesseur("3") },
    { "SibrakFortBorneEnHaut", Quoi::Sibrak, Intensite::Fort, -6.0f, { 12.0 }, "seuil=-5 seuil=-5 seuil=-5", STATUT_0,
      deesseur("7") },
    { "SibrakMuetAMoins35LaisseTranquille", Quoi::Sibrak, Intensite::Normal, -35.0f, { 0.4 }, "", STATUT_0, deesseur("5") },
    { "SibrakMuetPlusHautDescendJusquAMoins35", Quoi::Sibrak, Intensite::Normal, -33.0f, { 0.4 }, "seuil=-35", STATUT_0,
      deesseur("5") },
};

void PrintTo(const Cas& cas, std::ostream* os) { *os << cas.nom; }

class ScenariosCompression : public RondeCompression, public testing::WithParamInterface<Cas>
{
};
} // namespace

TEST_P(ScenariosCompression, SeuilsEnvoyesParTourEtFin)
{
    const auto& cas = GetParam();
    chef.etatAffiche.intensite = cas.intensite;
    const int n = cas.quoi == Quoi::Piste ? piste(cas.seuil, cas.cretes) : voix(cas.quoi, cas.seuil, cas.cretes);
    const auto appliquesAvant = chef.appliques.size();

    chef.demarrerCompression();
    ASSERT_EQ(chef.etatAffiche.phase, Phase::Compression);
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8(cas.statut));
    jusquALaFin();

    EXPECT_EQ(freres::envois(banc, n), cas.envois);
    EXPECT_EQ(chef.etatAffiche.journal.joinIntoString("|"), utf8(cas.journal.c_str()));
    // The later rounds, with nothing more measured here, run out on their own.
    auBout();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Fini);
    EXPECT_EQ(chef.valeursNonSauvees(), 0);

    // What the sibling last received is what the after side holds, and what
    // the row (track) or the listening record (voice) says.
    std::map<juce::String, float> derniers;
    for (const auto& e : banc.reseau.envoisA(n))
        derniers[e[cat::CLE_PARAMETRE].toString()] = (float) (double) e[cat::CLE_BRUT];
    for (const auto& [id, valeur] : derniers)
    {
        const auto apres = std::find_if(chef.instantaneApres.begin(), chef.instantaneApres.end(),
                                        [&](const auto& v) { return v.numero == n && v.parametre == id; });
        ASSERT_NE(apres, chef.instantaneApres.end()) << id;
        EXPECT_EQ(apres->valeur, valeur) << id;
        if (cas.quoi == Quoi::Piste)
        {
            if (id == "compSeuil" || id == "compGain")
            {
                EXPECT_EQ(id == "compSeuil" ? chef.etatAffiche.lignes[0].compSeuil : chef.etatAffiche.lignes[0].compGain, valeur);
            }
            continue;
        }
        for (const auto& v : chef.appliques)
        {
            if (v.numero == n && v.parametre == id)
            {
                EXPECT_EQ(v.valeur, valeur) << id;
            }
        }
    }
    EXPECT_EQ(chef.appliques.size(), appliquesAvant);
}

INSTANTIATE_TEST_SUITE_P(Compression, ScenariosCompression, testing::ValuesIn(CAS), NomDuCas());

// A sample is a new measurement: for a track compressor a new "secondes"
// (of a track that plays), for a vocal sibling a new last message (the
// "parametres" a sibling sends after each "regler" is not one). Too few
// samples by 6 s end the entry, which keeps its threshold.
TEST_F(RondeCompression, UneMesureNeCompteQuUneFoisEtTropPeuFinitLEntree)
{
    const int p = piste(-18.0f, {});
    const int l = voix(Quoi::Lumbrel, -24.0f, {});
    chef.demarrerCompression();
    const double debut = banc.maintenant();
    const auto compte = [&] {
        return std::to_string(chef.suiviComps[0].reductionsCrete.size()) + "/"
               + std::to_string(chef.suiviLumbrels[0].reductionsCrete.size());
    };
    const auto envoyer = [&](int n, juce::var m) { banc.reseau.recevoir(banc.reseau.connexionDe(n), m); };
    const auto mesure = [](double t, double lufs) {
        return objet({ { "type", "mesures" }, { "lufs", lufs }, { "secondes", t }, { "reduction", 2.0 },
                       { "reductionCrete", 4.0 } });
    };

    // Nothing is taken while the round settles.
    envoyer(p, mesure(1.0, -20.0));
    envoyer(l, mesure(1.0, -20.0));
    banc.tick(1000.0);
    EXPECT_EQ(compte(), "0/0");
    banc.tick(400.0);
    EXPECT_EQ(compte(), "1/1");

    const std::pair<std::function<void()>, const char*> etapes[] = {
        { [] {}, "1/1" },                                                       // nothing new
        { [&] { envoyer(p, mesure(1.0, -20.0)); }, "1/1" },                     // the same "secondes"
        { [&] { envoyer(l, objet({ { "type", "parametres" }, { "parametres", juce::Array<juce::var>() } })); }, "1/1" },
        { [&] { envoyer(l, mesure(1.0, -20.0)); }, "1/2" },                     // a new arrival, same values
        { [&] { envoyer(p, mesure(1.1, -75.0)); }, "1/2" },                     // the track does not play here
        { [&] { envoyer(p, objet({ { "type", "mesures" }, { "lufs", -20.0 }, { "secondes", 1.2 } })); }, "1/2" },
        { [&] { envoyer(p, mesure(1.3, -20.0)); }, "2/2" },
    };
    for (const auto& [etape, attendu] : etapes)
    {
        etape();
        banc.tick(400.0);
        EXPECT_EQ(compte(), attendu);
    }

    // Two samples each by the 6 s limit: both leave, thresholds untouched,
    // and the make-ups are set from no reduction.
    banc.tickerJusqua([&] { return chef.etatAffiche.phase != Phase::Compression; }, 6000.0);
    EXPECT_GT(banc.maintenant() - debut, 6000.0);
    EXPECT_LE(banc.maintenant() - debut, 6400.0);
    EXPECT_EQ(freres::envois(banc, p), "compGain=0");
    EXPECT_EQ(freres::envois(banc, l), "gain=0");
}

// Phase 10 starts only when something can be followed and put back.
TEST_F(RondeCompression, RienASuivreOuRienDeSauvePasseAussitot)
{
    // A row without the compressor flag, one without a sibling, one whose
    // threshold was never published, a vocal compressor whose listening
    // preset could not be saved (one value never published).
    piste(-18.0f, {});
    chef.etatAffiche.lignes[0].compresseur = false;
    ChefMix::Ligne sansFrere;
    sansFrere.compresseur = true;
    chef.etatAffiche.lignes.push_back(sansFrere);
    const int jamaisPublie = freres::brancher(banc, cat::NUVOREL, "Kick", freres::carte({ "volume", "compGain" }, 0.0));
    chef.sauver(chef.instantaneAvant, jamaisPublie, chefmix::ids::liste(chefmix::ids::NUVOREL));
    ChefMix::Ligne l = chef.etatAffiche.lignes[0];
    l.idNuvorel = jamaisPublie;
    l.compresseur = true;
    chef.etatAffiche.lignes.push_back(l);
    const int incomplet = voix(Quoi::Lumbrel, -24.0f, {}, "mode");

    chef.demarrerCompression();
    EXPECT_TRUE(chef.suiviComps.empty());
    EXPECT_TRUE(chef.suiviLumbrels.empty());
    EXPECT_NE(chef.etatAffiche.phase, Phase::Compression);
    EXPECT_TRUE(chef.etatAffiche.journal.isEmpty());
    auBout();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Fini);
    EXPECT_EQ(freres::envois(banc, incomplet), "");
    EXPECT_EQ(freres::envois(banc, jamaisPublie), "");
    EXPECT_EQ(chef.valeursNonSauvees(), 0);
}

namespace
{
// Kick, bass and two voices, each with its volume-and-EQ sibling; the lead
// (singing words, so with "s", near its place in the mix: the proposal
// leaves its level, so that the compressors after its sibling hear it as
// they did in the listening) with a vocal compressor and a de-esser; the
// backing voice with a vocal compressor that never published its "mode",
// so its listening preset could not be saved; glue and clipper on the
// master.
struct SessionCompression : essai::SessionEcoute
{
    studio::Frere* lumbrel = nullptr;
    studio::Frere* sibrak = nullptr;
    studio::Frere* lumbrelIncomplet = nullptr;

    SessionCompression()
    {
        const int kick = s.ajouterPiste("Kick", Instrument::Kick, -4.0).id;
        const int basse = s.ajouterPiste("Bass", Instrument::Basse, -5.0).id;
        const int voix = s.ajouterPiste("Lead Vocal", Instrument::VoixSifflante, -12.0).id;
        const int choeurs = s.ajouterPiste("Backing Vocal", Instrument::Voix, -8.0).id;
        for (const int piste : { kick, basse, voix, choeurs })
            s.ajouterFrere(cat::NUVOREL, piste);
        lumbrel = &s.ajouterFrere(cat::LUMBREL, voix);
        sibrak = &s.ajouterFrere(cat::SIBRAK, voix);
        lumbrelIncomplet = &s.ajouterFrere(cat::LUMBREL, choeurs);
        lumbrelIncomplet->sansBrut = { "mode" };
        lumbrelIncomplet->regler("mode", lumbrelIncomplet->brut("mode")); // publishes without it
        s.ajouterFrere(cat::GLORVIN, 0);
        s.ajouterFrere(cat::CRESTOK, 0);
        s.brancherCompagnon();
        s.avancer(100.0);
    }

    // Each compressor's reported peak reductions, one per new measurement,
    // with the studio time they came at.
    std::map<const studio::Frere*, std::vector<std::pair<double, double>>> releves;
    void relever()
    {
        for (const auto& f : s.freres)
        {
            const auto& m = f->derniereMesure;
            auto& liste = releves[f.get()];
            const double t = (double) m.getProperty(cat::CLE_SECONDES, 0.0);
            if (m.hasProperty(cat::CLE_REDUCTION_CRETE) && (liste.empty() || t != liste.back().first))
                liste.push_back({ t, (double) m[cat::CLE_REDUCTION_CRETE] });
        }
    }
    // Mean and largest of the peak reductions over the last `secondes` of
    // the sibling's measurements.
    std::pair<double, double> dernieres(const studio::Frere& f, double secondes)
    {
        const auto& liste = releves[&f];
        double somme = 0.0, plus = 0.0;
        int n = 0;
        for (const auto& [t, r] : liste)
            if (t > liste.back().first - secondes)
            {
                somme += r;
                plus = std::max(plus, r);
                ++n;
            }
        return { n > 0 ? somme / n : -1.0, plus };
    }
};
} // namespace

// The round closes its loops on the studio's compressors: by its end each
// followed one reduces about as much as it aims at (measured over its last
// round, before the make-ups raise what the next ones hear); the vocal
// compressor whose preset was never applied is left as the user set it; and
// "Annuler" puts every parameter map and fader back.
TEST(CompressionAuStudio, ConvergeEtAnnulerRendTout)
{
    SessionCompression session;
    auto& s = session.s;
    auto& chef = session.chef();
    const auto avant = session.table();

    chef.lancer();
    ASSERT_TRUE(session.jusquAuRepos());
    ASSERT_EQ(session.etat().phase, Phase::PropositionPrete) << session.etat().texteEtat;
    chef.ecouterApres();
    juce::String statut;
    ASSERT_TRUE(s.avancerJusqua([&] {
        if (session.etat().phase == Phase::Compression && statut.isEmpty())
            statut = session.etat().texteEtat;
        if (session.etat().phase == Phase::Compression)
            session.relever();
        return session.etat().phase > Phase::Compression;
    }, 60000.0));
    EXPECT_EQ(statut, utf8("Je règle les compresseurs de tes Nuvorel (4 pistes)…"));
    ASSERT_TRUE(session.jusquAuRepos());
    ASSERT_EQ(session.etat().phase, Phase::Fini) << session.etat().texteEtat;
    const auto journal = session.etat().journal.joinIntoString("|");
    EXPECT_TRUE(journal.contains(utf8("Lumbrel sur 1 voix : ")));
    EXPECT_TRUE(journal.contains(utf8("Sibrak sur 1 voix : ")));
    EXPECT_TRUE(journal.contains(utf8("Compresseurs de Nuvorel réglés à l'écoute sur 4 pistes")));

    constexpr double FENETRE_S = 2.5, ECART_DB = 1.5;
    int suivis = 0;
    for (const auto& l : session.etat().lignes)
        for (const auto& f : s.freres)
            if (l.compresseur && l.idNuvorel == s.numeroDe(*f))
            {
                ++suivis;
                EXPECT_NEAR(session.dernieres(*f, FENETRE_S).first, l.reductionVisee, ECART_DB) << l.nom;
            }
    EXPECT_EQ(suivis, 4);
    EXPECT_NEAR(session.dernieres(*session.lumbrel, FENETRE_S).first, 4.0, ECART_DB);
    // The round judges the loudest of the few measurements it polls; the
    // loudest of all of them runs a little higher.
    EXPECT_NEAR(session.dernieres(*session.sibrak, FENETRE_S).second, 5.0, ECART_DB + 0.5);
    EXPECT_EQ(session.lumbrelIncomplet->reglagesRecus, 0);

    chef.annuler();
    ASSERT_TRUE(session.jusquAuRepos());
    EXPECT_EQ(session.etat().phase, Phase::Repos);
    const auto apres = session.table();
    EXPECT_EQ(apres, avant) << essai::ecarts(avant, apres);
}

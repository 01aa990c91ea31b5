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
#include <iostream>
#include <map>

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
struct Ronde : testing::Test
{
    studio::Banc banc;
    ChefMix& chef = *banc.chef;
    std::map<int, std::vector<double>> cretes; // by instance number, per round
    std::map<int, double> secondes;
    std::map<int, int> envoyes;

    Ronde() { banc.hote.publication.enLecture = true; }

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

    void mesurer(int n, double crete, double lufs = -20.0)
    {
        secondes[n] += 0.1;
        banc.reseau.recevoir(banc.reseau.connexionDe(n),
                             objet({ { "type", "mesures" }, { "lufs", lufs }, { "secondes", secondes[n] },
                                     { "reduction", crete / 2.0 }, { "reductionCrete", crete } }));
    }

    // Runs the round until it ends (at most a minute), every sibling
    // reporting every 100 ms.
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
    const char* journal;  // the lines the round added
};

const char* const LIGNE_LUMBREL = "Lumbrel sur 1 voix : seuil réglé à l'écoute (~4 dB de réduction sur les phrases).";
const char* const PISTES_0 = "Compresseurs de Nuvorel réglés à l'écoute sur 0 pistes (seuil ajusté, Make-Up = la réduction moyenne).";
const char* const PISTES_1 = "Compresseurs de Nuvorel réglés à l'écoute sur 1 pistes (seuil ajusté, Make-Up = la réduction moyenne).";
const char* const STATUT_0 = "Je règle les compresseurs de tes Nuvorel (0 pistes)…";
const char* const STATUT_1 = "Je règle les compresseurs de tes Nuvorel (1 pistes)…";

std::string deesseur(int visee)
{
    return "Sibrak sur 1 voix : seuil réglé à l'écoute (les « s » les plus forts calmés d'environ " + std::to_string(visee)
           + " dB).|" + PISTES_0;
}

const Cas CAS[] = {
    // 8 dB, then 5.5, then 4.2: two moves, and the make-up from the last mean.
    { "PisteConvergeEnDeuxTours", Quoi::Piste, Intensite::Normal, -18.0f, { 8.0, 5.5, 4.2 },
      "compSeuil=-13.5 compSeuil=-12 compGain=2", STATUT_1, PISTES_1 },
    { "PisteDansLaToleranceGardeSonSeuilMaisPrendSonMakeUp", Quoi::Piste, Intensite::Normal, -18.0f, { 4.6 },
      "compGain=2.5", STATUT_1, PISTES_1 },
    { "PisteTroisTourAuPlusSeuilEtMakeUpBornesEnHaut", Quoi::Piste, Intensite::Normal, -18.0f, { 60.0 },
      "compSeuil=0 compSeuil=0 compSeuil=0 compGain=24", STATUT_1, PISTES_1 },
    { "PisteSeuilBorneEnBas", Quoi::Piste, Intensite::Normal, -38.0f, { 0.0 },
      "compSeuil=-40 compSeuil=-40 compSeuil=-40 compGain=0", STATUT_1, PISTES_1 },
    // Only a vocal compressor: the status and the last line count 0 tracks.
    { "LumbrelVersQuatreDb", Quoi::Lumbrel, Intensite::Normal, -24.0f, { 1.0, 3.5 }, "seuil=-27.5 gain=2", STATUT_0,
      "" },
    { "LumbrelTropFortRemonteEtGainBorne", Quoi::Lumbrel, Intensite::Normal, -2.0f, { 70.0 },
      "seuil=0 seuil=0 seuil=0 gain=30", STATUT_0, "" },
    // The loudest "s" of the round is judged, not the mean (2 dB lower).
    { "SibrakNormalVersCinqDb", Quoi::Sibrak, Intensite::Normal, -20.0f, { 2.0, 4.5 }, "seuil=-22.5", STATUT_0, "5" },
    { "SibrakLegerDejaATroisDb", Quoi::Sibrak, Intensite::Leger, -20.0f, { 3.4 }, "", STATUT_0, "3" },
    { "SibrakFortBorneEnHaut", Quoi::Sibrak, Intensite::Fort, -6.0f, { 12.0 }, "seuil=-5 seuil=-5 seuil=-5", STATUT_0,
      "7" },
    { "SibrakMuetAMoins35LaisseTranquille", Quoi::Sibrak, Intensite::Normal, -35.0f, { 0.4 }, "", STATUT_0, "5" },
    { "SibrakMuetPlusHautDescendJusquAMoins35", Quoi::Sibrak, Intensite::Normal, -33.0f, { 0.4 }, "seuil=-35", STATUT_0,
      "5" },
};

class ScenariosCompression : public Ronde, public testing::WithParamInterface<Cas>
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
    const std::string journal = cas.quoi == Quoi::Lumbrel ? std::string(LIGNE_LUMBREL) + "|" + PISTES_0
                                : cas.quoi == Quoi::Sibrak ? deesseur(std::atoi(cas.journal))
                                                           : std::string(cas.journal);
    EXPECT_EQ(chef.etatAffiche.journal.joinIntoString("|"), utf8(journal.c_str()));
    // The stubs of the later rounds pass on to the end of the application.
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Fini);
    EXPECT_EQ(chef.valeursNonSauvees, 0);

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
            EXPECT_EQ(id == "compSeuil" ? chef.etatAffiche.lignes[0].compSeuil : chef.etatAffiche.lignes[0].compGain, valeur);
        else
            for (const auto& v : chef.appliques)
                if (v.numero == n && v.parametre == id)
                    EXPECT_EQ(v.valeur, valeur) << id;
    }
    EXPECT_EQ(chef.appliques.size(), appliquesAvant);
}

INSTANTIATE_TEST_SUITE_P(Compression, ScenariosCompression, testing::ValuesIn(CAS), NomDuCas());

namespace
{
// Kick, bass and two voices, each with its volume-and-EQ sibling; the lead
// with a vocal compressor and a de-esser; the backing voice with a vocal
// compressor that never published its "mode" (its listening preset cannot
// be saved); glue and clipper on the master.
struct SessionCompression : essai::SessionEcoute
{
    studio::Frere* lumbrel = nullptr;
    studio::Frere* sibrak = nullptr;
    studio::Frere* lumbrelIncomplet = nullptr;
    std::vector<studio::Frere*> nuvorels;

    SessionCompression()
    {
        const int kick = s.ajouterPiste("Kick", Instrument::Kick, -4.0).id;
        const int basse = s.ajouterPiste("Bass", Instrument::Basse, -5.0).id;
        const int voix = s.ajouterPiste("Lead Vocal", Instrument::Voix, -2.0).id;
        const int choeurs = s.ajouterPiste("Backing Vocal", Instrument::Voix, -8.0).id;
        for (const int piste : { kick, basse, voix, choeurs })
            nuvorels.push_back(&s.ajouterFrere(cat::NUVOREL, piste));
        lumbrel = &s.ajouterFrere(cat::LUMBREL, voix);
        sibrak = &s.ajouterFrere(cat::SIBRAK, voix);
        lumbrelIncomplet = &s.ajouterFrere(cat::LUMBREL, choeurs);
        lumbrelIncomplet->sansBrut = { "mode" };
        lumbrelIncomplet->regler("mode", lumbrelIncomplet->brut("mode"));
        s.ajouterFrere(cat::GLORVIN, 0);
        s.ajouterFrere(cat::CRESTOK, 0);
        s.brancherCompagnon();
        s.avancer(100.0);
    }
};
} // namespace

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
    bool vuCompression = false;
    s.avancerJusqua([&] {
        if (session.etat().phase == Phase::Compression)
        {
            vuCompression = true;
            std::cout << session.etat().texteEtat << "\n";
        }
        return session.auRepos();
    }, 240000.0);
    s.pas();
    EXPECT_TRUE(vuCompression);
    ASSERT_EQ(session.etat().phase, Phase::Fini) << session.etat().texteEtat;
    for (const auto& l : session.etat().journal)
        std::cout << l << "\n";
    for (auto* f : { session.lumbrel, session.sibrak, session.lumbrelIncomplet })
        std::cout << f->produit << " " << freres::texte({}) << " seuil=" << f->brut("seuil") << " gain=" << f->brut("gain")
                  << " red=" << (double) f->derniereMesure["reductionCrete"] << "\n";
    for (auto* f : session.nuvorels)
        std::cout << "nuvorel seuil=" << f->brut("compSeuil") << " gain=" << f->brut("compGain") << " actif=" << f->brut("compActif")
                  << " red=" << (double) f->derniereMesure["reductionCrete"] << "\n";
    for (const auto& l : session.etat().lignes)
        if (l.compresseur)
            std::cout << l.nom << " visee=" << l.reductionVisee << " seuil=" << l.compSeuil << " gain=" << l.compGain << "\n";

    chef.annuler();
    ASSERT_TRUE(session.jusquAuRepos());
    EXPECT_EQ(session.etat().phase, Phase::Repos);
    const auto apres = session.table();
    EXPECT_EQ(apres, avant) << essai::ecarts(avant, apres);
}

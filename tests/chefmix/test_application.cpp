// Applying a proposal: what is saved first, what is sent and in which
// order, the fader request and its answer, the after-snapshot that holds
// exactly what went out, and the before/after switch.

#include "FreresAuStudio.h"
#include "MixAuVert.h"
#include "chefmix/Identifiants.h"
#include "pairs/ReponseCompagnon.h"

#include <gtest/gtest.h>

#include <optional>

namespace cat = tirvane::reseau::catalogue;
using Phase = ChefMix::Phase;
using freres::utf8;
using tirvane::reseau::objet;

namespace
{
// Every id of a list at one value.
juce::var publies(const juce::StringArray& ids, double valeur, const juce::String& sauf = {})
{
    juce::Array<juce::var> d;
    for (const auto& id : ids)
        d.add(id == sauf ? studio::descripteurSansBrut(id) : studio::descripteur(id, valeur));
    return d;
}

ChefMix::Ligne fader(int piste, const char* plugin, int valeur, double avant, double apres)
{
    ChefMix::Ligne l;
    l.piste = piste;
    l.plugin = plugin;
    l.valeur = valeur;
    l.avant = avant;
    l.apres = apres;
    return l;
}

// A proposal ready to apply: a vocal track sibling (its pan never
// published), a gate in its listening role, a master EQ with the user's own
// 1 kHz bell, a multiband, a track fader and the output fader.
struct Appliquer : testing::Test
{
    studio::Banc banc;
    ChefMix& chef = *banc.chef;
    int compagnon = banc.reseau.brancher(studio::bonjourCompagnon());
    int voix = freres::brancher(banc, cat::NUVOREL, "Lead Vocal", publies(chefmix::ids::liste(chefmix::ids::NUVOREL), 0.0, "pan"));
    int gate = freres::brancher(banc, cat::GATREL, "Lead Vocal", freres::carte({ { "seuil", -40 }, { "mix", 0 } }));
    int eqMaster = freres::brancher(banc, cat::NUVOREL, "Stereo Out",
                                    freres::avec(freres::avec(publies(chefmix::ids::liste(chefmix::ids::NUVOREL_MASTER), 0.0),
                                                              "cloche2Freq", 1000.0),
                                                 "cloche2Gain", 3.0));
    int multibande = freres::brancher(banc, cat::SPLINOR, "Stereo Out", publies(chefmix::ids::splinor(), 1.0));

    Appliquer()
    {
        banc.hote.publication.enLecture = true;
        chef.associations = { { 0, voix } };
        chef.idNuvorelMaster = eqMaster;
        chef.splinorsARegler = { multibande };
        // The gate's mix was 100 before its listening role.
        chef.originaux = { { gate, "mix", 100.0f } };
        chef.appliques = { { gate, "mix", 0.0f } };

        ChefMix::Ligne piste;
        piste.piste = 11;
        piste.plugin = cat::NUVOREL;
        piste.idNuvorel = voix;
        piste.avant = 0.0;
        piste.apres = -2.5;
        piste.eqPresent = true;
        piste.eq.coupeBas = 0.0;
        piste.eq.boue = -1.5;
        piste.eq.presence = 2.0;
        piste.eq.air = 1.0;
        piste.compresseur = true;
        piste.compSeuil = -20.0f;
        piste.compRatio = 3.0f;
        piste.compAttaque = 15.0f;
        piste.compRelache = 150.0f;
        piste.compGain = 4.0f;
        piste.pan = 30.0f;
        ChefMix::Ligne gatrel;
        gatrel.piste = -1;
        gatrel.plugin = cat::GATREL;
        gatrel.idPlugin = gate;
        gatrel.reglages = { { "seuil", -30.0f }, { "mix", 100.0f } };
        ChefMix::Ligne splinor;
        splinor.piste = -1;
        splinor.plugin = cat::SPLINOR;
        splinor.idPlugin = multibande;
        splinor.reglages = { { "seuil1", -20.0f } };
        chef.etatAffiche.lignes = { piste, fader(12, "fader", 700, -6.0, -4.0), fader(13, "sortie", 900, -1.0, -2.0), gatrel, splinor };
        chef.etatAffiche.phase = Phase::PropositionPrete;
        // The correction rounds hear a mix that is already right.
        banc.hote.publication.enLecture = true;
        banc.hote.publication.direct = essai::mixAuVert();
    }

    // The companion answers its last request with `resultats`, by default
    // each fader where it was asked.
    void repondre(std::optional<juce::Array<juce::var>> resultats = std::nullopt)
    {
        const auto requete = banc.reseau.envoisA(compagnon).back();
        pairs::Issue issue;
        issue.resultats = resultats.value_or(pairs::commeDemande(requete));
        banc.reseau.recevoir(banc.reseau.connexionDe(compagnon), pairs::reponseCompagnon(requete, {}, issue));
        banc.tick();
    }

    std::vector<std::string> faders(const juce::var& requete) const
    {
        std::vector<std::string> liste;
        for (const auto& r : *requete[cat::CLE_REGLAGES].getArray())
            liste.push_back(juce::JSON::toString(r, true).toStdString());
        return liste;
    }

    // The correction rounds that follow the faders, with the host playing:
    // each ends by its own rule.
    void finirLesTours()
    {
        banc.hote.publication.enLecture = true;
        banc.tickerJusqua([&] { return chef.etatAffiche.phase == Phase::Fini; }, 120000.0, 100.0);
    }

    void appliquer()
    {
        chef.ecouterApres();
        repondre(juce::Array<juce::var> { objet({ { cat::CLE_PISTE, 12 }, { cat::CLE_VALEUR, 750 }, { cat::CLE_DB, -4.1 } }),
                   objet({ { cat::CLE_PISTE, 13 }, { cat::CLE_VALEUR, 880 } }) });
        finirLesTours();
        banc.reseau.oublierEnvois();
    }
};
} // namespace

TEST_F(Appliquer, SauveDAbordPuisEnvoieLaPropositionDansLOrdre)
{
    chef.ecouterApres();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::EcouteApres);
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Je règle tes Nuvorel et tes faders…"));
    EXPECT_TRUE(chef.minuterieActive());

    // The value from before the listening role comes first and wins.
    ASSERT_FALSE(chef.instantaneAvant.empty());
    EXPECT_EQ(freres::texte({ chef.instantaneAvant[0] }), juce::String(gate).toStdString() + ":mix=100");
    EXPECT_TRUE(ChefMix::tient(chef.instantaneAvant, gate, "seuil"));
    EXPECT_FALSE(ChefMix::tient(chef.instantaneAvant, voix, "pan")); // never published
    EXPECT_TRUE(ChefMix::tient(chef.instantaneAvant, multibande, "bypass4"));
    EXPECT_EQ(chef.instantaneAvant.size(), 1u + 25u + 1u + 13u + 31u);

    // The pan that could not be saved is not sent; the multiband waits for
    // its own round.
    EXPECT_EQ(freres::envois(banc, voix),
              "volume=-2.5 coupeBas=20 penteBas=1 cloche1Freq=300 cloche1Q=1.2 cloche1Dyn=0 cloche2Dyn=0 cloche1Gain=-1.5 "
              "cloche2Freq=3500 cloche2Q=1 cloche2Gain=2 aiguFreq=10000 aiguGain=1 compRatio=3 compAttaque=15 "
              "compRelache=150 compSeuil=-20 compGain=0 compMix=100 compActif=1");
    EXPECT_EQ(freres::envois(banc, gate), "seuil=-30 mix=100");
    EXPECT_EQ(freres::envois(banc, multibande), "");
    EXPECT_EQ(freres::envois(banc, eqMaster), "");
    EXPECT_EQ(chef.etatAffiche.lignes[0].compGain, 0.0f);
    EXPECT_EQ(chef.valeursNonSauvees(), 1);

    // The faders go last, in row order, with 30 s + 4 s per fader.
    const auto requete = banc.reseau.envoisA(compagnon).back();
    EXPECT_EQ(requete[cat::CLE_TYPE].toString(), cat::FADERS);
    EXPECT_EQ(faders(requete), (std::vector<std::string> { "{\"piste\": 12, \"db\": -4.0}", "{\"piste\": 13, \"db\": -2.0}" }));
    EXPECT_DOUBLE_EQ(chef.echeanceReponse - banc.maintenant(), 38000.0);
    EXPECT_FALSE(chef.fadersBouges);

    // The companion's answer: a reported level is taken, a missing one
    // keeps the proposal's; then the application ends.
    repondre(juce::Array<juce::var> { objet({ { cat::CLE_PISTE, 12 }, { cat::CLE_VALEUR, 750 }, { cat::CLE_DB, -4.1 } }),
               objet({ { cat::CLE_PISTE, 13 }, { cat::CLE_VALEUR, 880 } }) });
    finirLesTours();
    const auto& lignes = chef.etatAffiche.lignes;
    EXPECT_EQ(lignes[1].valeurApres, 750);
    EXPECT_DOUBLE_EQ(lignes[1].apres, -4.1);
    EXPECT_EQ(lignes[2].valeurApres, 880);
    EXPECT_DOUBLE_EQ(lignes[2].apres, -2.0);
    EXPECT_TRUE(chef.fadersBouges);
    finirLesTours();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Fini);
    EXPECT_TRUE(chef.etatAffiche.propositionEnPlace);
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Tu entends l'APRÈS. Compare avec « Avant », puis garde ou annule."));
    EXPECT_TRUE(chef.etatAffiche.journal.contains(
        utf8("1 réglage de la proposition pas envoyé : sa valeur d'avant n'était pas publiée, je n'aurais pas pu "
             "la remettre.")));
}

TEST_F(Appliquer, LApresNeTientQueCeQuiAEteEnvoye)
{
    appliquer();
    // The before-snapshot, entry for entry, with the last value sent over
    // each: nothing the application only read is recorded.
    const auto& avant = chef.instantaneAvant;
    const auto& apres = chef.instantaneApres;
    ASSERT_EQ(apres.size(), avant.size());
    for (std::size_t k = 0; k < avant.size(); ++k)
    {
        EXPECT_EQ(apres[k].numero, avant[k].numero);
        EXPECT_EQ(apres[k].parametre, avant[k].parametre);
        float attendu = avant[k].valeur;
        for (const auto& e : chef.envoisApplication)
            if (e.numero == avant[k].numero && e.parametre == avant[k].parametre)
                attendu = e.valeur;
        EXPECT_EQ(apres[k].valeur, attendu) << freres::texte({ apres[k] });
    }
    // The user's master bell (1 kHz, +3) stays on the before side; the
    // colour round set the master flat, and the after side holds that. The
    // gate's mix, set for the listening and then by its row, ends on the
    // row's value.
    const auto valeurDe = [](const std::vector<ChefMix::Valeur>& liste, int numero, const char* id) {
        for (const auto& v : liste)
            if (v.numero == numero && v.parametre == id)
                return v.valeur;
        return -999.0f;
    };
    const auto valeur = [&](int numero, const char* id) { return valeurDe(apres, numero, id); };
    EXPECT_EQ(valeurDe(avant, eqMaster, "cloche2Freq"), 1000.0f);
    EXPECT_EQ(valeurDe(avant, eqMaster, "cloche2Gain"), 3.0f);
    EXPECT_EQ(valeur(eqMaster, "cloche2Freq"), 3500.0f);
    EXPECT_EQ(valeur(eqMaster, "cloche2Gain"), 0.0f);
    EXPECT_EQ(valeur(gate, "mix"), 100.0f);
    EXPECT_EQ(valeur(gate, "seuil"), -30.0f);
}

TEST_F(Appliquer, AvantEtApresBasculentExactement)
{
    appliquer();
    for (int tour = 0; tour < 3; ++tour)
    {
        chef.placer(false);
        EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Retour à l'avant…"));
        auto requete = banc.reseau.envoisA(compagnon).back();
        EXPECT_EQ(faders(requete), (std::vector<std::string> { "{\"piste\": 12, \"valeur\": 700, \"db\": -6.0}",
                                                               "{\"piste\": 13, \"valeur\": 900, \"db\": -1.0}" }));
        EXPECT_DOUBLE_EQ(chef.echeanceReponse - banc.maintenant(), 36000.0);
        repondre();
        EXPECT_FALSE(chef.etatAffiche.propositionEnPlace);
        EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Tu entends l'AVANT (ton mix d'origine)."));

        chef.ecouterApres();
        requete = banc.reseau.envoisA(compagnon).back();
        EXPECT_EQ(faders(requete), (std::vector<std::string> { "{\"piste\": 12, \"valeur\": 750, \"db\": -4.1}",
                                                               "{\"piste\": 13, \"valeur\": 880, \"db\": -2.0}" }));
        repondre();
        EXPECT_TRUE(chef.etatAffiche.propositionEnPlace);
        EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Tu entends l'APRÈS (la proposition)."));
    }
    // Each side sent its whole snapshot, in order, every time.
    std::string attendu;
    for (int tour = 0; tour < 3; ++tour)
        for (const auto* cote : std::initializer_list<const std::vector<ChefMix::Valeur>*> { &chef.instantaneAvant.liste(), &chef.instantaneApres })
            for (const auto& v : *cote)
                attendu += std::to_string(v.numero) + ":" + v.parametre.toStdString() + "=" + juce::String(v.valeur).toStdString() + " ";
    std::string envoye;
    for (const auto& e : banc.reseau.envois())
        if (e.message[cat::CLE_TYPE].toString() == cat::REGLER)
            envoye += std::to_string(e.numero) + ":" + e.message[cat::CLE_PARAMETRE].toString().toStdString() + "="
                      + juce::String((double) e.message[cat::CLE_BRUT]).toStdString() + " ";
    EXPECT_EQ(envoye, attendu);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Fini);
}

TEST_F(Appliquer, SansFaderNiChangementRienNEstEnvoye)
{
    chef.etatAffiche.lignes.erase(chef.etatAffiche.lignes.begin(), chef.etatAffiche.lignes.begin() + 3);
    chef.etatAffiche.lignes.resize(1);
    chef.etatAffiche.lignes[0].reglages.clear();
    chef.appliques.clear();
    chef.idNuvorelMaster = 0; // nothing for the colour round either
    chef.splinorsARegler.clear();
    chef.ecouterApres();
    finirLesTours();
    EXPECT_TRUE(banc.reseau.envois().empty());
    EXPECT_TRUE(chef.fadersBouges);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Fini);
    EXPECT_EQ(freres::texte(chef.instantaneApres), freres::texte(chef.instantaneAvant));
    // Switching with no fader to move needs no companion.
    chef.placer(false);
    EXPECT_FALSE(chef.etatAffiche.attenteReponse);
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Tu entends l'AVANT (ton mix d'origine)."));
}

TEST_F(Appliquer, UnEchecEnComparaisonLaisseAnnulerPossible)
{
    appliquer();
    chef.placer(false);
    // The companion never confirms the faders.
    banc.tickerJusqua([&] { return ! chef.etatAffiche.attenteReponse; }, 40000.0);
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Tirvane Mix ne répond plus (placer-fait)."));
    EXPECT_TRUE(chef.etatAffiche.echoue);
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Fini);
    EXPECT_FALSE(chef.etatAffiche.propositionEnPlace);
    EXPECT_FALSE(chef.instantaneAvant.empty());

    // Keep would first put the after side back; cancel still works.
    chef.annuler();
    repondre();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Repos);
    EXPECT_FALSE(chef.etatAffiche.echoue);
    EXPECT_EQ(chef.etatAffiche.texteEtat, utf8("Annulé : ton mix est exactement comme avant."));
}

TEST_F(Appliquer, UnFrerePartiEmpecheDeDireQueToutEstRevenu)
{
    appliquer();
    banc.reseau.debrancher(gate);
    chef.annuler();
    repondre();
    EXPECT_EQ(chef.etatAffiche.phase, Phase::Repos);
    // Its two saved values could not go back.
    EXPECT_EQ(chef.etatAffiche.texteEtat,
              utf8("Annulé, mais pas tout à fait comme avant. Attention : 2 réglages n'ont pas pu être remis, leur plugin "
                   "n'est plus branché."));
    EXPECT_EQ(banc.reseau.perdus, 0);
}

// The index of a pass answers as the list does, after every value appended
// since its last answer, and reads again a list made shorter.
TEST(Repertoire, RepondCommeLaListeApresChaqueAjout)
{
    std::vector<ChefMix::Valeur> liste { { 3, "volume", 1.0f } };
    ChefMix::Repertoire index(liste, true);
    EXPECT_TRUE(index.tient(3, "volume"));
    EXPECT_FALSE(index.tient(3, "pan"));
    EXPECT_FALSE(index.tient(4));
    liste.push_back({ 4, "pan", 0.0f });
    liste.push_back({ 3, "pan", 0.0f });
    EXPECT_TRUE(index.tient(4, "pan"));
    EXPECT_TRUE(index.tient(3, "pan"));
    EXPECT_TRUE(index.tient(4));
    liste = { { 5, "volume", 0.0f } };
    EXPECT_FALSE(index.tient(3, "volume"));
    EXPECT_FALSE(index.tient(4));
    EXPECT_TRUE(index.tient(5, "volume"));
}

// The before-snapshot keeps its index from one round step to the next:
// values saved through it are known at once, and a list put in its place,
// even as long as the old one, is read as it is, never through the old index.
TEST(Repertoire, LInstantaneGardeSonIndexEtLOublieQuandOnLeRemplace)
{
    ChefMix::ListeSauvee avant;
    avant = std::vector<ChefMix::Valeur> { { 3, "volume", 1.0f }, { 3, "pan", 0.0f }, { 3, "volume", 9.0f } };
    auto& index = avant.repertoire();
    EXPECT_TRUE(avant.tient(3, "volume"));
    EXPECT_EQ(index.position(3, "volume"), std::optional<std::size_t>(0)); // the first of two wins
    index.liste.push_back({ 4, "mix", 2.0f });
    EXPECT_TRUE(avant.tient(4, "mix"));
    EXPECT_EQ(&avant.repertoire(), &index);

    avant = std::vector<ChefMix::Valeur> { { 7, "volume", 0.0f }, { 7, "pan", 0.0f }, { 8, "mix", 1.0f }, { 8, "pan", 0.0f } };
    EXPECT_FALSE(avant.tient(3, "volume"));
    EXPECT_FALSE(avant.tient(4, "mix"));
    EXPECT_TRUE(avant.tient(8, "pan"));
    EXPECT_EQ(avant.repertoire().position(8, "mix"), std::optional<std::size_t>(2));

    const ChefMix::ListeSauvee copie = avant;
    avant.clear();
    EXPECT_FALSE(avant.tient(8, "pan"));
    EXPECT_EQ(copie.size(), 4u);
}

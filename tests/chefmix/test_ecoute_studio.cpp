// The listening pass end to end in the studio: which tracks are soloed, what
// each peer receives and in which order, a solo refused, a stop in the
// middle, a silent mix, and the cycle's note.

#include "SessionEcoute.h"

#include <gtest/gtest.h>

using namespace essai;
using studio::Instrument;

namespace
{
// The regler messages one sibling received, as "id=value", in order.
std::vector<std::string> reglages(const studio::Frere& f)
{
    std::vector<std::string> liste;
    for (const auto& m : f.recus)
        if (m[cat::CLE_TYPE].toString() == cat::REGLER)
            liste.push_back((m[cat::CLE_PARAMETRE].toString() + "=" + juce::String((double) m[cat::CLE_BRUT])).toStdString());
        else
            liste.push_back(m[cat::CLE_TYPE].toString().toStdString() + ":" + m[cat::CLE_INSTRUMENT].toString().toStdString());
    return liste;
}

std::vector<std::string> sauves(const studio::Frere& f, std::initializer_list<const char*> ids)
{
    std::vector<std::string> liste;
    for (const char* id : ids)
        liste.push_back(id + ("=" + juce::String(f.brut(id)).toStdString()));
    return liste;
}

std::vector<std::string> suite(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A voice with a gate, the glue compressor and the clipper on the master.
struct Voix : SessionEcoute
{
    studio::Frere* gate = nullptr;
    studio::Frere* glorvin = nullptr;
    studio::Frere* crestok = nullptr;
    std::vector<juce::String> textes;

    void brancher()
    {
        gate = &s.ajouterFrere(cat::GATREL, (int) s.console.pistes.back().id);
        glorvin = &s.ajouterFrere(cat::GLORVIN, 0);
        crestok = &s.ajouterFrere(cat::CRESTOK, 0);
        s.brancherCompagnon();
        chef().surChangement = [this] {
            if (textes.empty() || textes.back() != etat().texteEtat)
                textes.push_back(etat().texteEtat);
        };
        s.avancer(100.0);
    }
};
} // namespace

TEST(EcouteAuStudio, SeuleLaPisteAudibleEstEcouteeEtChaquePairRecoitSaPart)
{
    Voix v;
    v.s.ajouterPiste("Kick", Instrument::Kick, -120.0);
    v.s.ajouterPiste("Bus Drums", Instrument::CaisseClaire);
    v.s.ajouterPiste("Lead Vocal", Instrument::Voix);
    v.brancher();
    const auto avant = v.table();

    v.chef().lancer();
    ASSERT_TRUE(v.jusquAuRepos());
    ASSERT_EQ(v.etat().phase, Phase::PropositionPrete) << v.etat().texteEtat;
    EXPECT_FALSE(v.etat().echoue);

    // Only the vocals are soloed, as track 1 of 1.
    EXPECT_EQ(v.requetes(), (std::vector<std::string> { "inventaire", "lecture", "solo", "solos-off" }));
    EXPECT_EQ((int) v.s.compagnon.recus[2][cat::CLE_PISTE], 3);
    EXPECT_EQ(v.textes[0], utf8("Je relis tes pistes (comme elles sont maintenant dans ta table de mixage)…"));
    EXPECT_NE(std::find(v.textes.begin(), v.textes.end(), utf8("J'écoute « Lead Vocal» seule (1 / 1)")), v.textes.end());
    EXPECT_EQ(v.chef().ordre, (std::vector<int> { 2 }));
    EXPECT_TRUE(v.chef().mesuresPistes[2].valide);
    EXPECT_FALSE(v.chef().mesuresPistes[0].valide);
    EXPECT_TRUE(std::isfinite(v.chef().mixOrigine));
    EXPECT_FALSE(v.s.console.soloActif());

    // The master was neutral for the solos, then got its own values back;
    // the gate took its role and was asked to listen to the voice.
    EXPECT_EQ(reglages(*v.glorvin),
              suite({ "mix=0" }, sauves(*v.glorvin, { "threshold", "ratio", "attack", "release", "makeUp", "mix", "scHpf" })));
    EXPECT_EQ(reglages(*v.crestok),
              suite({ "entree=0", "delta=0" }, sauves(*v.crestok, { "entree", "plafond", "caractere", "douceur", "delta" })));
    EXPECT_EQ(reglages(*v.gate), (std::vector<std::string> { "mix=0", "ecoute-chef:voix" }));
    EXPECT_EQ(v.gate->brut("mix"), 0.0);

    // Cancelling the proposal gives every value back.
    v.chef().annuler();
    v.s.avancer(100.0);
    EXPECT_EQ(v.table(), avant) << ecarts(avant, v.table());
    EXPECT_EQ(v.etat().texteEtat, utf8("Annulé : ton mix est exactement comme avant."));
    EXPECT_TRUE(v.etat().lignes.empty());
    EXPECT_EQ(v.s.compagnon.recus.size(), 4u);
}

TEST(EcouteAuStudio, UnSoloRefuseDeuxFoisFaitRelireLesPistesPuisPasse)
{
    Voix v;
    v.s.ajouterPiste("Kick", Instrument::Kick, -6.0);
    v.s.ajouterPiste("Lead Vocal", Instrument::Voix);
    v.brancher();
    int refus = 0;
    v.s.compagnon.refuse = [&refus](const juce::var& r) { return r[cat::CLE_TYPE].toString() == cat::SOLO && refus++ < 2; };
    const auto avant = v.table();

    v.chef().lancer();
    ASSERT_TRUE(v.jusquAuRepos());
    ASSERT_EQ(v.etat().phase, Phase::PropositionPrete) << v.etat().texteEtat;
    EXPECT_FALSE(v.etat().echoue);
    EXPECT_EQ(v.chef().tentativesSolo, 2);
    // Each refusal releases the solos and starts again from the track list.
    const std::vector<std::string> passe { "inventaire", "lecture", "solo" };
    EXPECT_EQ(v.requetes(), suite(suite(suite(suite(suite(passe, { "solos-off!" }), passe), { "solos-off!" }), passe),
                                  { "solo", "solos-off" }));
    EXPECT_EQ(std::count(v.textes.begin(), v.textes.end(),
                         utf8("Ta table de mixage a changé pendant l'écoute (une pile de pistes ouverte ou fermée ?) : "
                              "je relis tes pistes et je recommence…")),
              2);
    // Every pass put the master back before the next one saved it.
    EXPECT_EQ(v.glorvin->brut("mix"), 100.0);
    v.chef().annuler();
    v.s.avancer(100.0);
    EXPECT_EQ(v.table(), avant) << ecarts(avant, v.table());
}

TEST(EcouteAuStudio, UnTroisiemeRefusFinitLEcoute)
{
    Voix v;
    v.s.ajouterPiste("Lead Vocal", Instrument::Voix);
    v.brancher();
    v.s.compagnon.refuse = [](const juce::var& r) { return r[cat::CLE_TYPE].toString() == cat::SOLO; };
    const auto avant = v.table();

    v.chef().lancer();
    ASSERT_TRUE(v.jusquAuRepos());
    EXPECT_EQ(v.etat().phase, Phase::Repos);
    EXPECT_TRUE(v.etat().echoue);
    EXPECT_EQ(v.etat().texteEtat,
              utf8("Tirvane Mix n'a pas pu mettre « Lead Vocal » en solo, même après avoir relu tes pistes : écoute "
                   "arrêtée, tes solos ont été rendus. N'ouvre pas et ne ferme pas de pile de pistes pendant l'écoute."));
    const auto requetes = v.requetes();
    EXPECT_EQ(std::count(requetes.begin(), requetes.end(), "solos-off!"), 3);
    EXPECT_EQ(v.table(), avant) << ecarts(avant, v.table());
    EXPECT_FALSE(v.chef().minuterieActive());
}

TEST(EcouteAuStudio, UnArretPendantUnSoloRendSolosMasterEtRoles)
{
    Voix v;
    v.s.ajouterPiste("Kick", Instrument::Kick, -6.0);
    v.s.ajouterPiste("Lead Vocal", Instrument::Voix);
    v.brancher();
    const auto avant = v.table();

    v.chef().lancer();
    ASSERT_TRUE(v.s.avancerJusqua([&] { return v.etat().phase == Phase::EcoutePiste; }, 60000.0));
    v.s.avancer(1000.0);
    ASSERT_TRUE(v.s.console.soloActif());
    ASSERT_EQ(v.gate->brut("mix"), 0.0);
    ASSERT_EQ(v.glorvin->brut("mix"), 0.0);
    const auto recuesAvantArret = v.requetes().size();

    v.chef().arreter();
    EXPECT_EQ(v.etat().texteEtat, utf8("Écoute arrêtée. Tes solos et ton master ont été rendus."));
    EXPECT_FALSE(v.etat().echoue);
    EXPECT_EQ(v.etat().phase, Phase::Repos);
    EXPECT_FALSE(v.chef().minuterieActive());
    v.s.avancer(100.0);
    EXPECT_EQ(v.requetes().size(), recuesAvantArret + 1);
    EXPECT_EQ(v.requetes().back(), "solos-off!");
    EXPECT_FALSE(v.s.console.soloActif());
    EXPECT_EQ(v.table(), avant) << ecarts(avant, v.table());
}

TEST(EcouteAuStudio, UnMixSilencieuxArreteLEcouteSansRienToucher)
{
    Voix v;
    v.s.ajouterPiste("Lead Vocal", Instrument::Voix, -90.0);
    v.brancher();
    const auto avant = v.table();

    v.chef().lancer();
    ASSERT_TRUE(v.jusquAuRepos());
    EXPECT_EQ(v.etat().texteEtat, utf8("Le mix est silencieux à cet endroit : place le cycle sur un passage qui joue."));
    EXPECT_TRUE(v.etat().echoue);
    EXPECT_EQ(v.requetes(), (std::vector<std::string> { "inventaire", "lecture", "solos-off!" }));
    EXPECT_TRUE(v.glorvin->recus.empty());
    EXPECT_TRUE(v.gate->recus.empty());
    EXPECT_EQ(v.table(), avant);
}

TEST(EcouteAuStudio, LeCycleEteintLaisseUneNoteSousLeTableau)
{
    Voix v;
    v.s.ajouterPiste("Lead Vocal", Instrument::Voix);
    v.brancher();
    v.s.console.cycle = false;

    v.chef().lancer();
    ASSERT_TRUE(v.jusquAuRepos());
    ASSERT_EQ(v.etat().phase, Phase::PropositionPrete) << v.etat().texteEtat;
    const auto note = utf8("Le cycle n'était pas allumé : chaque piste a été écoutée à un autre endroit du morceau. Pour une "
                           "proposition plus juste, mets le cycle sur ton refrain ou ton drop.");
    EXPECT_TRUE(v.etat().journal.contains(note));
    // Recomputed from the panel, the note stays.
    v.chef().calculer();
    EXPECT_TRUE(v.etat().journal.contains(note));
}

TEST(EcouteAuStudio, UnReglageSansValeurDAvantNEstPasPoseEtUneNoteLeDit)
{
    Voix v;
    v.s.ajouterPiste("Lead Vocal", Instrument::Voix);
    auto& debruiteur = v.s.ajouterFrere(cat::HUSHVEN, 1);
    // Its listening proposes a value it never published: nothing could put it back.
    debruiteur.ecoute.resultat = tirvane::reseau::objet(
        { { cat::CLE_REGLAGES, tirvane::reseau::objet({ { "reduction", 8.0 }, { "profil", 3.0 } }) }, { cat::CLE_RESUME, "Bruit" } });
    v.brancher();

    v.chef().lancer();
    ASSERT_TRUE(v.jusquAuRepos());
    ASSERT_EQ(v.etat().phase, Phase::PropositionPrete) << v.etat().texteEtat;
    EXPECT_EQ(debruiteur.brut("reduction"), 8.0);
    for (const auto& m : debruiteur.recus)
        EXPECT_NE(m[cat::CLE_PARAMETRE].toString(), "profil");
    EXPECT_TRUE(v.etat().journal.contains(utf8("1 réglage laissé tel quel pendant l'écoute : sa valeur d'avant n'était "
                                               "pas publiée, je n'aurais pas pu la remettre.")))
        << v.etat().journal.joinIntoString("|");
}

// Listening requests to the siblings: what is sent, how an answer read from
// the sibling's last message moves a request to done or lost, and the
// denoiser that must finish before the gate of its track is asked.

#include "chefmix/NomDuCas.h"
#include "reseau/Message.h"
#include "studio/Banc.h"
#include "studio/Messages.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using tirvane::reseau::chargeDe;
using tirvane::reseau::objet;

namespace
{

constexpr int EN_COURS = ChefMix::EcouteEnCours;
constexpr int FINIE = ChefMix::EcouteFinie;
constexpr int PERDUE = ChefMix::EcoutePerdue;

juce::var ecouteChef(int n, bool fini, const juce::var& resultat = {})
{
    auto reponse = objet({ { "n", n }, { "fini", fini } });
    if (! resultat.isVoid())
        reponse.getDynamicObject()->setProperty("resultat", resultat);
    return reponse;
}

// A sibling's periodic message, carrying `reponse` when it is not void.
juce::var mesures(const juce::var& reponse = {})
{
    auto message = objet({ { "type", "mesures" }, { "lufs", -20.0 }, { "secondes", 1.0 } });
    if (! reponse.isVoid())
        message.getDynamicObject()->setProperty("ecouteChef", reponse);
    return message;
}

juce::var reglages(std::initializer_list<std::pair<const char*, juce::var>> valeurs)
{
    return objet({ { "reglages", objet(valeurs) }, { "resume", "ok" } });
}

// A vocal track's denoiser (published values) and its gate, which waits
// for the denoiser.
struct Voix
{
    Voix()
    {
        juce::Array<juce::var> parametres { studio::descripteur("reduction", 12.0), studio::descripteur("sensibilite", 5.0),
                                            studio::descripteur("lissage", 50.0) };
        debruiteur = banc.reseau.brancher(studio::bonjour("Hushven", "plugin", "Voix", parametres));
        gate = banc.reseau.brancher(studio::bonjour("Gatrel", "plugin", "Voix"));
    }

    void recevoir(int numero, const juce::var& message) { banc.reseau.recevoir(banc.reseau.connexionDe(numero), message); }
    // The clock at `ms` after the request `t0`.
    void a(double ms) { banc.horloge.regler(t0 + ms); }

    // What the conductor set on a sibling, in order.
    std::vector<std::pair<juce::String, double>> regles(int numero) const
    {
        std::vector<std::pair<juce::String, double>> liste;
        for (const auto& m : banc.reseau.envoisA(numero))
            if (tirvane::reseau::typeDe(m) == "regler")
                liste.emplace_back(m["parametre"].toString(), (double) m["brut"]);
        return liste;
    }

    studio::Banc banc;
    int debruiteur = 0;
    int gate = 0;
    double t0 = 0.0;
};

} // namespace

// ---- The request itself.

TEST(EcoutesPlugins, RequeteNumeroteeEtEnvoyee)
{
    Voix v;
    auto& chef = *v.banc.chef;
    const auto requete = objet({ { "instrument", "voix" } });
    chef.demanderEcoute(v.debruiteur, requete);
    chef.demanderEcoute(v.gate, "pas un objet");
    chef.demanderEcoute(0, requete);
    chef.demanderEcoute(-2, requete);

    EXPECT_EQ(chargeDe(v.banc.reseau.envoisA(v.debruiteur).at(0)), R"({"instrument": "voix", "type": "ecoute-chef", "n": 1})");
    EXPECT_EQ(chargeDe(v.banc.reseau.envoisA(v.gate).at(0)), R"({"type": "ecoute-chef", "n": 2})");
    EXPECT_EQ(v.banc.reseau.envois().size(), 2u);
    EXPECT_EQ(chef.numeroDemande, 2);
    EXPECT_EQ(chargeDe(requete), R"({"instrument": "voix"})"); // the caller's object is left as it was
    EXPECT_EQ(chef.demandes.at(v.gate).n, 2);
    EXPECT_EQ(chef.demandes.at(v.gate).t, v.banc.maintenant());

    // A sibling that is gone receives nothing; its request ends lost.
    chef.demanderEcoute(42, {});
    EXPECT_EQ(v.banc.reseau.perdus, 1);
    EXPECT_EQ(chef.etatEcoute(42), EN_COURS);
    v.banc.horloge.avancer(5000.0);
    EXPECT_EQ(chef.etatEcoute(42), PERDUE);
    EXPECT_EQ(chef.etatEcoute(43), PERDUE); // never asked
}

TEST(EcoutesPlugins, NouvelleDemandeRemplaceEtOublieLeResultat)
{
    Voix v;
    auto& chef = *v.banc.chef;
    chef.demanderEcoute(v.debruiteur, {});
    v.recevoir(v.debruiteur, mesures(ecouteChef(1, true, reglages({ { "reduction", 6.0 } }))));
    ASSERT_EQ(chef.etatEcoute(v.debruiteur), FINIE);
    ASSERT_EQ(chef.resultatsEcoutes.count(v.debruiteur), 1u);

    v.banc.horloge.avancer(1000.0);
    chef.demanderEcoute(v.debruiteur, {});
    EXPECT_EQ(chef.resultatsEcoutes.count(v.debruiteur), 0u);
    EXPECT_EQ(chef.demandes.size(), 1u);
    EXPECT_EQ(chef.etatEcoute(v.debruiteur), EN_COURS); // the finished answer is to the first request
    v.banc.horloge.avancer(5000.0);
    EXPECT_EQ(chef.etatEcoute(v.debruiteur), PERDUE);
}

// ---- Pending, done or lost, as the sibling's messages come.

enum class Message
{
    Rien,              // the sibling sends nothing
    Accuse,            // "mesures" echoing the request, not finished
    Fini,              // "mesures" with the finished answer
    FiniAvecErreur,    // finished, no settings to propose
    SansReponse,       // "mesures" without the answer
    AccuseAncien,      // echoing the earlier request to the same sibling
    FiniAncien,        //
    FiniDansParametres // the answer inside a "parametres", which is never the last message
};

struct Etape
{
    double ms; // after the request
    Message message;
    int etat;
};

struct CasEtat
{
    const char* nom;
    std::vector<Etape> etapes;
};

class EtatEcoute : public testing::TestWithParam<CasEtat>
{
};

TEST_P(EtatEcoute, DernierMessageSeul)
{
    Voix v;
    auto& chef = *v.banc.chef;
    chef.demanderEcoute(v.debruiteur, {}); // n 1, answered below as "the earlier request"
    v.banc.horloge.avancer(20000.0);
    v.t0 = v.banc.maintenant();
    chef.demanderEcoute(v.debruiteur, {}); // n 2
    const int n = 2;
    const auto resultat = reglages({ { "reduction", 6.0 } });

    for (const auto& e : GetParam().etapes)
    {
        v.a(e.ms);
        switch (e.message)
        {
            case Message::Rien: break;
            case Message::Accuse: v.recevoir(v.debruiteur, mesures(ecouteChef(n, false))); break;
            case Message::Fini: v.recevoir(v.debruiteur, mesures(ecouteChef(n, true, resultat))); break;
            case Message::FiniAvecErreur:
            {
                auto reponse = ecouteChef(n, true);
                reponse.getDynamicObject()->setProperty("erreur", "trop de bruit");
                v.recevoir(v.debruiteur, mesures(reponse));
                break;
            }
            case Message::SansReponse: v.recevoir(v.debruiteur, mesures()); break;
            case Message::AccuseAncien: v.recevoir(v.debruiteur, mesures(ecouteChef(n - 1, false))); break;
            case Message::FiniAncien: v.recevoir(v.debruiteur, mesures(ecouteChef(n - 1, true, resultat))); break;
            case Message::FiniDansParametres:
                v.recevoir(v.debruiteur, objet({ { "type", "parametres" }, { "parametres", juce::Array<juce::var>() },
                                                 { "ecouteChef", ecouteChef(n, true, resultat) } }));
                break;
        }
        EXPECT_EQ(chef.etatEcoute(v.debruiteur), e.etat) << "at " << e.ms << " ms";
        if (e.etat == FINIE)
            EXPECT_EQ((int) chef.resultatsEcoutes[v.debruiteur].n, n);
        else
            EXPECT_EQ(chef.resultatsEcoutes.count(v.debruiteur), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, EtatEcoute,
    testing::Values(
        CasEtat { "JamaisDeReponse", { { 4999, Message::Rien, EN_COURS }, { 5000, Message::Rien, PERDUE } } },
        CasEtat { "AccuseAvantCinqSecondes",
                  { { 4999, Message::Accuse, EN_COURS }, { 5000, Message::Rien, EN_COURS }, { 34999, Message::Rien, EN_COURS },
                    { 35000, Message::Rien, PERDUE } } },
        CasEtat { "AccuseJamaisFini",
                  { { 1000, Message::Accuse, EN_COURS }, { 20000, Message::Accuse, EN_COURS }, { 35000, Message::Accuse, PERDUE } } },
        CasEtat { "FiniAvantLaLimite",
                  { { 1000, Message::Accuse, EN_COURS }, { 34999, Message::Fini, FINIE }, { 36000, Message::SansReponse, FINIE } } },
        CasEtat { "FiniDUnCoup", { { 100, Message::Fini, FINIE } } },
        CasEtat { "FiniAvecErreur", { { 3000, Message::FiniAvecErreur, FINIE } } },
        // The acknowledgement is read in the last message only.
        CasEtat { "AccuseOublieAuMessageSuivant",
                  { { 2000, Message::Accuse, EN_COURS }, { 4000, Message::SansReponse, EN_COURS },
                    { 6000, Message::SansReponse, PERDUE } } },
        CasEtat { "AncienNumero", { { 1000, Message::AccuseAncien, EN_COURS }, { 5000, Message::AccuseAncien, PERDUE } } },
        CasEtat { "AncienNumeroFini", { { 1000, Message::FiniAncien, EN_COURS }, { 5000, Message::FiniAncien, PERDUE } } },
        CasEtat { "DansUnParametresJamaisLu",
                  { { 1000, Message::FiniDansParametres, EN_COURS }, { 5000, Message::Rien, PERDUE } } }),
    NomDuCas {});

// ---- The denoiser's settings first, then the gate.

struct CasAmont
{
    const char* nom;
    double ms;                                           // when the conductor follows up
    juce::var reponse;                                   // the denoiser's answer, void: none
    std::vector<std::pair<juce::String, double>> regles; // sent to the denoiser
    bool gateDemandee;
    int nonSauves;
};

class SuivreEcoutesAmont : public testing::TestWithParam<CasAmont>
{
};

TEST_P(SuivreEcoutesAmont, ReglagesPuisAval)
{
    const auto& cas = GetParam();
    Voix v;
    auto& chef = *v.banc.chef;
    v.t0 = v.banc.maintenant();
    chef.instrumentParId[v.gate] = "voix";
    chef.enAttente[v.gate] = v.debruiteur;
    chef.ecoutesAmont = { v.debruiteur };
    chef.demanderEcoute(v.debruiteur, objet({ { "instrument", "voix" } }));
    v.banc.reseau.oublierEnvois();

    v.a(cas.ms);
    if (! cas.reponse.isVoid())
        v.recevoir(v.debruiteur, mesures(cas.reponse));
    chef.suivreEcoutesAmont();

    EXPECT_EQ(v.regles(v.debruiteur), cas.regles);
    std::vector<ChefMix::Valeur> attendus;
    for (const auto& [id, valeur] : cas.regles)
        attendus.push_back({ v.debruiteur, id, (float) valeur });
    ASSERT_EQ(chef.appliques.size(), attendus.size());
    for (std::size_t k = 0; k < attendus.size(); ++k)
    {
        EXPECT_EQ(chef.appliques[k].parametre, attendus[k].parametre);
        EXPECT_EQ(chef.appliques[k].valeur, attendus[k].valeur);
        // Each value set was saved first, with the value it had before.
        bool sauve = false;
        for (const auto& o : chef.originaux)
            sauve |= o.numero == v.debruiteur && o.parametre == attendus[k].parametre
                     && o.valeur == chef.brut(v.debruiteur, o.parametre, 0.0f);
        EXPECT_TRUE(sauve) << attendus[k].parametre;
    }
    EXPECT_EQ(chef.valeursNonSauvees(), cas.nonSauves);

    const auto versGate = v.banc.reseau.envoisA(v.gate);
    if (cas.gateDemandee)
    {
        ASSERT_EQ(versGate.size(), 1u);
        EXPECT_EQ(chargeDe(versGate[0]), R"({"instrument": "voix", "type": "ecoute-chef", "n": 2})");
        EXPECT_TRUE(chef.enAttente.empty());
        EXPECT_EQ(chef.avalDemandes, (std::set<int> { v.gate }));
        EXPECT_EQ(chef.amontFinis, (std::set<int> { v.debruiteur }));
    }
    else
    {
        EXPECT_TRUE(versGate.empty());
        EXPECT_EQ(chef.enAttente.size(), 1u);
        EXPECT_TRUE(chef.amontFinis.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cas, SuivreEcoutesAmont,
    testing::Values(
        CasAmont { "EncoreEnCours", 1000, ecouteChef(1, false), {}, false, 0 },
        CasAmont { "PerdueRienAppliqueGateDemandee", 5000, {}, {}, true, 0 },
        CasAmont { "Fini", 3000, ecouteChef(1, true, reglages({ { "reduction", 8.0 }, { "sensibilite", 7.0 } })),
                   { { "reduction", 8.0 }, { "sensibilite", 7.0 } }, true, 0 },
        CasAmont { "ValeurEnTexte", 3000, ecouteChef(1, true, reglages({ { "reduction", "9.5" } })), { { "reduction", 9.5 } }, true,
                   0 },
        CasAmont { "FiniAvecErreur", 3000, objet({ { "n", 1 }, { "fini", true }, { "erreur", "trop court" } }), {}, true, 0 },
        // An answer that says it could not propose anything applies nothing, whatever it carries.
        CasAmont { "ErreurAvecReglages", 3000,
                   objet({ { "n", 1 }, { "fini", true }, { "erreur", "trop court" },
                           { "resultat", objet({ { "reglages", objet({ { "reduction", 8.0 } }) } }) } }),
                   {}, true, 0 },
        // What is not a number, or is one no float holds, is not a setting.
        CasAmont { "ValeursQuiNeSontPasDesNombres", 3000,
                   ecouteChef(1, true, reglages({ { "reduction", "abc" }, { "sensibilite", 1e300 }, { "lissage", 40.0 } })),
                   { { "lissage", 40.0 } }, true, 0 },
        CasAmont { "ReglagesPasUnObjet", 3000,
                   ecouteChef(1, true, objet({ { "reglages", juce::Array<juce::var> { 8.0, 7.0 } } })), {}, true, 0 },
        CasAmont { "ResultatPasUnObjet", 3000, ecouteChef(1, true, "rien"), {}, true, 0 },
        // A value the denoiser never published cannot be put back: not set.
        CasAmont { "ParametreJamaisPublie", 3000, ecouteChef(1, true, reglages({ { "inconnu", 3.0 }, { "lissage", 40.0 } })),
                   { { "lissage", 40.0 } }, true, 1 }),
    NomDuCas {});

TEST(EcoutesPlugins, AvantDejaSauveResteLePremier)
{
    Voix v;
    auto& chef = *v.banc.chef;
    chef.originaux = { { v.debruiteur, "reduction", 10.0f } };
    chef.appliques = { { v.debruiteur, "reduction", 9.0f }, { v.gate, "mix", 0.0f }, { v.debruiteur, "reduction", 9.5f } };
    chef.ecoutesAmont = { v.debruiteur };
    chef.demanderEcoute(v.debruiteur, {});
    v.recevoir(v.debruiteur, mesures(ecouteChef(1, true, reglages({ { "reduction", 8.0 } }))));
    chef.suivreEcoutesAmont();

    ASSERT_EQ(chef.originaux.size(), 1u);
    EXPECT_EQ(chef.originaux[0].valeur, 10.0f);
    EXPECT_EQ(v.regles(v.debruiteur), (std::vector<std::pair<juce::String, double>> { { "reduction", 8.0 } }));
    ASSERT_EQ(chef.appliques.size(), 3u);
    EXPECT_EQ(chef.appliques[0].valeur, 8.0f);
    EXPECT_EQ(chef.appliques[1].valeur, 0.0f);
    EXPECT_EQ(chef.appliques[2].valeur, 8.0f);
}

TEST(EcoutesPlugins, ChaqueAmontUneFoisEtSeulementSonAval)
{
    Voix v;
    auto& chef = *v.banc.chef;
    const int choeurs = v.banc.reseau.brancher(studio::bonjour("Hushven", "plugin", "Choeurs"));
    const int gateChoeurs = v.banc.reseau.brancher(studio::bonjour("Gatrel", "plugin", "Choeurs"));
    chef.enAttente = { { v.gate, v.debruiteur }, { gateChoeurs, choeurs } };
    chef.instrumentParId[v.gate] = "voix"; // none recorded for the choir's gate
    chef.ecoutesAmont = { v.debruiteur, choeurs };
    chef.demanderEcoute(v.debruiteur, {}); // n 1
    chef.demanderEcoute(choeurs, {});      // n 2
    v.banc.reseau.oublierEnvois();

    // The choir's denoiser finishes first: only its gate is asked.
    v.banc.horloge.avancer(1000.0);
    v.recevoir(choeurs, mesures(ecouteChef(2, true, reglages({}))));
    chef.suivreEcoutesAmont();
    EXPECT_TRUE(v.banc.reseau.envoisA(v.gate).empty());
    ASSERT_EQ(v.banc.reseau.envoisA(gateChoeurs).size(), 1u);
    EXPECT_EQ(chargeDe(v.banc.reseau.envoisA(gateChoeurs)[0]), R"({"instrument": "", "type": "ecoute-chef", "n": 3})");

    // Handled once: following up again sends nothing more.
    chef.suivreEcoutesAmont();
    EXPECT_EQ(v.banc.reseau.envois().size(), 1u);

    // The voice's denoiser never acknowledged: lost at 5 s, its gate asked.
    v.banc.horloge.avancer(4000.0);
    chef.suivreEcoutesAmont();
    ASSERT_EQ(v.banc.reseau.envoisA(v.gate).size(), 1u);
    EXPECT_EQ(chargeDe(v.banc.reseau.envoisA(v.gate)[0]), R"({"instrument": "voix", "type": "ecoute-chef", "n": 4})");
    EXPECT_EQ(v.regles(v.debruiteur).size(), 0u);
    EXPECT_EQ(chef.avalDemandes, (std::set<int> { v.gate, gateChoeurs }));
    EXPECT_TRUE(chef.enAttente.empty());
    chef.suivreEcoutesAmont();
    EXPECT_EQ(v.banc.reseau.envois().size(), 2u);
}

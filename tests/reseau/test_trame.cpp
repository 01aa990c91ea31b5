// The frame, the first port and the message helpers, without sockets.

#include "reseau/Instance.h"
#include "reseau/Message.h"
#include "reseau/Port.h"
#include "reseau/Trame.h"

#include "pairs/ClientBrut.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tirvane::reseau;

namespace
{
std::vector<std::string> decouper(const std::string& flux, std::size_t morceau, LecteurTrames& lecteur)
{
    std::vector<std::string> charges;
    for (std::size_t i = 0; i < flux.size(); i += morceau)
        if (! lecteur.pousser(flux.data() + i, std::min(morceau, flux.size() - i),
                              [&](std::string&& c) { charges.push_back(c); }))
            break;
    return charges;
}
} // namespace

TEST(PremierPort, TexteDeLaVariable)
{
    const struct
    {
        const char* texte;
        int port;
    } cas[] = {
        { nullptr, 47860 },  { "", 47860 },         { "abc", 47860 },          { "1024", 47860 },
        { "-5", 47860 },     { "-50000", 47860 },   { "1025", 1025 },          { "50000abc", 50000 },
        { " 48000", 48000 }, { "\t+2000", 2000 },   { "65530", 65530 },        { "65531", 47860 },
        { "70000", 47860 },  { "2147483648", 47860 }, { "99999999999999999999999", 47860 }, { "0", 47860 },
    };
    for (const auto& c : cas)
        EXPECT_EQ(portDepuisTexte(c.texte), c.port) << (c.texte ? c.texte : "(absente)");
}

TEST(PremierPort, LuUneFoisParProcessus)
{
    const int premier = premierPort();
    const char* avant = std::getenv("TIRVANE_PORT_ESSAI");
    const std::string sauve = avant != nullptr ? avant : "";
    ::setenv("TIRVANE_PORT_ESSAI", "1", 1);
    EXPECT_EQ(premierPort(), premier);
    if (avant != nullptr)
        ::setenv("TIRVANE_PORT_ESSAI", sauve.c_str(), 1);
    else
        ::unsetenv("TIRVANE_PORT_ESSAI");
}

TEST(Objet, OrdreEtClesRepetees)
{
    const auto vide = objet({});
    ASSERT_TRUE(vide.isObject());
    EXPECT_EQ(juce::JSON::toString(vide, true), "{}");

    const auto o = objet({ { "a", 1 }, { "b", 2 }, { "a", 3 } });
    const auto& proprietes = o.getDynamicObject()->getProperties();
    ASSERT_EQ(proprietes.size(), 2);
    EXPECT_EQ(proprietes.getName(0).toString(), "a");
    EXPECT_EQ((int) proprietes.getValueAt(0), 3);
    EXPECT_EQ(proprietes.getName(1).toString(), "b");
    EXPECT_EQ((int) proprietes.getValueAt(1), 2);
}

TEST(Objet, FlottantEcritAvecSonElargissement)
{
    const auto texte = chargeDe(objet({ { "brut", (double) 0.1f } }));
    EXPECT_NE(texte.find("0.100000001490116"), std::string::npos) << texte;
    EXPECT_EQ(texte.find('\n'), std::string::npos);
}

TEST(Trame, OctetsEnTete)
{
    const auto t = trame("{}");
    ASSERT_EQ(t.size(), 10u);
    EXPECT_EQ(t, std::string("\x56\x52\x49\x54\x02\x00\x00\x00{}", 10));
    EXPECT_EQ(t, pairs::ClientBrut::trame("{}"));
}

TEST(Trame, LectureQuelsQueSoientLesMorceaux)
{
    const std::string flux = trame("{\"type\":\"a\"}") + pairs::ClientBrut::entete(MAGIE_TRAME, 0)
                           + pairs::ClientBrut::entete(MAGIE_TRAME, -7) + trame(std::string(70000, 'x'))
                           + trame("{}");
    for (const std::size_t morceau : { (std::size_t) 1, (std::size_t) 3, (std::size_t) 8, (std::size_t) 65536, flux.size() })
    {
        LecteurTrames lecteur;
        const auto charges = decouper(flux, morceau, lecteur);
        ASSERT_EQ(charges.size(), 3u) << morceau;
        EXPECT_EQ(charges[0], "{\"type\":\"a\"}");
        EXPECT_EQ(charges[1], std::string(70000, 'x'));
        EXPECT_EQ(charges[2], "{}");
        EXPECT_EQ(lecteur.faute(), LecteurTrames::Faute::aucune);
        EXPECT_FALSE(lecteur.trameEntamee());
    }
}

TEST(Trame, FluxCasses)
{
    const struct
    {
        const char* nom;
        std::string flux;
        std::size_t charges;
        LecteurTrames::Faute faute;
        bool entamee;
    } cas[] = {
        { "magie", pairs::ClientBrut::entete(0x54495257u, 2) + "{}" + trame("{}"), 0, LecteurTrames::Faute::magie, false },
        { "magie apres une trame", trame("{}") + "GET / HTTP/1.1\r\n", 1, LecteurTrames::Faute::magie, false },
        { "longueur au-dela du plafond", pairs::ClientBrut::entete(MAGIE_TRAME, CHARGE_MAX + 1), 0,
          LecteurTrames::Faute::longueur, false },
        { "longueur maximale", pairs::ClientBrut::entete(MAGIE_TRAME, 0x7fffffff), 0, LecteurTrames::Faute::longueur, false },
        { "plafond exact admis", pairs::ClientBrut::entete(MAGIE_TRAME, CHARGE_MAX), 0, LecteurTrames::Faute::aucune, true },
        { "en-tete coupe", std::string("\x56\x52\x49", 3), 0, LecteurTrames::Faute::aucune, true },
        { "charge coupee", pairs::ClientBrut::entete(MAGIE_TRAME, 10) + "abc", 0, LecteurTrames::Faute::aucune, true },
    };
    for (const auto& c : cas)
    {
        LecteurTrames lecteur;
        const auto charges = decouper(c.flux, 5, lecteur);
        EXPECT_EQ(charges.size(), c.charges) << c.nom;
        EXPECT_EQ(lecteur.faute(), c.faute) << c.nom;
        EXPECT_EQ(lecteur.trameEntamee(), c.entamee) << c.nom;
        if (c.faute != LecteurTrames::Faute::aucune)
        {
            EXPECT_FALSE(lecteur.pousser(trame("{}").data(), 10, [](std::string&&) {})) << c.nom;
        }
    }
}

TEST(Message, DepuisCharge)
{
    const auto lire = [](const std::string& s) { return messageDepuisCharge(s.data(), s.size()); };
    EXPECT_EQ(typeDe(lire("{\"type\":\"mesures\",\"lufs\":-14}")), "mesures");
    EXPECT_TRUE(lire("{\"type\":\"mesures\",\"lufs\":-1").isVoid()); // cut before the brace
    EXPECT_TRUE(lire("").isVoid());
    EXPECT_TRUE(lire(std::string("\0{\"type\":\"a\"}", 12)).isVoid());
    EXPECT_EQ(typeDe(lire(std::string("{\"type\":\"a\"}\0{{{", 16))), "a");
    EXPECT_TRUE(lire("{\"type\":\"\xff\xfe\"}").isVoid());
    EXPECT_EQ(typeDe(lire("{\"type\":\"pr\xc3\xa9sence\"}")), juce::String::fromUTF8("présence"));
    EXPECT_EQ(typeDe(lire("[1,2]")), "");
    EXPECT_EQ(typeDe(lire("{\"type\":7}")), "7");
}

TEST(Message, ProfondeurLimitee)
{
    const auto imbrique = [](int niveaux)
    { return "{\"type\":\"x\",\"a\":" + std::string((std::size_t) niveaux - 1, '[') + std::string((std::size_t) niveaux - 1, ']') + "}"; };
    const auto limite = imbrique(PROFONDEUR_JSON_MAX);
    EXPECT_EQ(typeDe(messageDepuisCharge(limite.data(), limite.size())), "x");
    const auto trop = imbrique(PROFONDEUR_JSON_MAX + 1);
    EXPECT_TRUE(messageDepuisCharge(trop.data(), trop.size()).isVoid());
    // Brackets inside texts are not nesting.
    const auto chaine = "{\"type\":\"x\",\"a\":\"" + std::string(500, '[') + "\\\"\"}";
    EXPECT_EQ(typeDe(messageDepuisCharge(chaine.data(), chaine.size())), "x");
    const std::string crochets(1 << 20, '[');
    EXPECT_TRUE(messageDepuisCharge(crochets.data(), crochets.size()).isVoid());
}

TEST(Classement, ChaqueType)
{
    Instance instance;
    const auto params = juce::JSON::parse("[{\"id\":\"gain\",\"brut\":-3}]");
    classer(instance, objet({ { "type", "bonjour" }, { "id", 42 }, { "plugin", "Nuvorel" }, { "role", "plugin" },
                              { "version", "2.1" }, { "piste", "Basse" }, { "logiciel", "Hote" }, { "parametres", params } }),
            1000.0);
    EXPECT_EQ(instance.id, "42");
    EXPECT_EQ(instance.plugin, "Nuvorel");
    EXPECT_EQ(instance.role, "plugin");
    EXPECT_EQ(instance.version, "2.1");
    EXPECT_EQ(instance.piste, "Basse");
    EXPECT_EQ(instance.logiciel, "Hote");
    EXPECT_EQ(instance.parametres, params);
    EXPECT_TRUE(instance.dernierMessage.isVoid());
    EXPECT_EQ(instance.recuA, 1000u);
    EXPECT_EQ(instance.dernierMessageA, 0.0);

    const auto mesures = objet({ { "type", "mesures" }, { "secondes", 3.0 } });
    classer(instance, mesures, 1010.5);
    EXPECT_EQ(instance.dernierMessage, mesures);
    EXPECT_EQ(instance.dernierMessageA, 1010.5);
    EXPECT_EQ(instance.recuA, 1010u);

    // "parametres" and "piste" stamp the arrival but leave the last message
    // and its own stamp alone.
    classer(instance, objet({ { "type", "parametres" }, { "parametres", juce::var() } }), 1020.0);
    classer(instance, objet({ { "type", "piste" }, { "piste", "Basse 2" } }), 1030.0);
    EXPECT_TRUE(instance.parametres.isVoid());
    EXPECT_EQ(instance.piste, "Basse 2");
    EXPECT_EQ(instance.plugin, "Nuvorel");
    EXPECT_EQ(instance.dernierMessage, mesures);
    EXPECT_EQ(instance.dernierMessageA, 1010.5);
    EXPECT_EQ(instance.recuA, 1030u);

    // Void and typeless messages replace the last one.
    classer(instance, juce::var(), 1040.0);
    EXPECT_TRUE(instance.dernierMessage.isVoid());
    EXPECT_EQ(instance.dernierMessageA, 1040.0);

    // A "bonjour" with missing keys empties the fields.
    classer(instance, objet({ { "type", "bonjour" } }), 1050.0);
    EXPECT_TRUE(instance.plugin.isEmpty());
    EXPECT_TRUE(instance.piste.isEmpty());
}

TEST(Classement, CompteurSurTrenteDeuxBits)
{
    Instance instance;
    classer(instance, juce::var(), 4294967296.0 + 25.0);
    EXPECT_EQ(instance.recuA, 25u);
}

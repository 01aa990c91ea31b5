// The frame, the first port and the message helpers, without sockets.

#include "reseau/Instance.h"
#include "reseau/LectureJson.h"
#include "reseau/Message.h"
#include "reseau/Port.h"
#include "reseau/Trame.h"

#include "FormesDeTexte.h"
#include "pairs/ClientBrut.h"
#include "pairs/MemeJson.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tirvane::reseau;

namespace
{
// Feeds the stream to the reader in pieces of morceau bytes and collects the payloads it hands
// back. The reader belongs to the caller, so its fault and its partial state can still be checked
// afterwards. morceau must not be zero, or the loop would not advance.
std::vector<std::string> decouper(const std::string& flux, std::size_t morceau, LecteurTrames& lecteur)
{
    std::vector<std::string> charges;
    // The last piece is cut to what is left, so 10 bytes in pieces of 3 go as 3, 3, 3 and 1. A
    // false from pousser ends the feeding, and the payloads delivered before it are still
    // returned.
    for (std::size_t i = 0; i < flux.size(); i += morceau)
        if (! lecteur.pousser(flux.data() + i, std::min(morceau, flux.size() - i),
                              [&](std::string&& c) { charges.push_back(c); }))
            break;
    return charges;
}
} // namespace

// Leading blanks and a plus sign are accepted and text after the digits is ignored, so "50000abc"
// gives 50000. The accepted range runs from 1025 to 65530; a value on either side, a number too
// large for an int, or text without a number falls back to 47860 and is not clamped.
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

// The first call fixes the port for the whole process: changing the environment afterwards must
// not move it.
TEST(PremierPort, LuUneFoisParProcessus)
{
    const int premier = premierPort();
    const char* avant = std::getenv("TIRVANE_PORT_ESSAI");
    // Copied before setenv runs, because the pointer getenv returned may no longer be valid once
    // the variable is changed.
    const std::string sauve = avant != nullptr ? avant : "";
    ::setenv("TIRVANE_PORT_ESSAI", "1", 1);
    EXPECT_EQ(premierPort(), premier);
    // Puts the environment back for the tests that follow in this process. A variable that was
    // absent is removed, not left set to an empty text.
    if (avant != nullptr)
        ::setenv("TIRVANE_PORT_ESSAI", sauve.c_str(), 1);
    else
        ::unsetenv("TIRVANE_PORT_ESSAI");
}

// An empty list still gives an object, not a void value, and it is written as "{}".
TEST(Objet, OrdreEtClesRepetees)
{
    const auto vide = objet({});
    ASSERT_TRUE(vide.isObject());
    EXPECT_EQ(juce::JSON::toString(vide, true), "{}");

    // A repeated key keeps its first position and takes its last value: a=1, b=2, a=3 ends as two
    // properties, a=3 and then b=2.
    const auto o = objet({ { "a", 1 }, { "b", 2 }, { "a", 3 } });
    const auto& proprietes = o.getDynamicObject()->getProperties();
    ASSERT_EQ(proprietes.size(), 2);
    EXPECT_EQ(proprietes.getName(0).toString(), "a");
    EXPECT_EQ((int) proprietes.getValueAt(0), 3);
    EXPECT_EQ(proprietes.getName(1).toString(), "b");
    EXPECT_EQ((int) proprietes.getValueAt(1), 2);
}

// 0.1f has no exact binary form; widened to double it is 0.100000001490116 to fifteen digits. The
// payload must carry those digits and not a shortened 0.1, and must stay on one line.
TEST(Objet, FlottantEcritAvecSonElargissement)
{
    const auto texte = chargeDe(objet({ { "brut", (double) 0.1f } }));
    EXPECT_NE(texte.find("0.100000001490116"), std::string::npos) << texte;
    EXPECT_EQ(texte.find('\n'), std::string::npos);
}

// Ten bytes: four of magic, four of length with the low byte first (02 00 00 00 for 2), then the
// two of payload. The expected string is given its size because it contains zero bytes. The
// scripted client builds its frames separately, so the two writers are also checked against each
// other.
TEST(Trame, OctetsEnTete)
{
    const auto t = trame("{}");
    ASSERT_EQ(t.size(), 10u);
    EXPECT_EQ(t, std::string("\x56\x52\x49\x54\x02\x00\x00\x00{}", 10));
    EXPECT_EQ(t, pairs::ClientBrut::trame("{}"));
}

// Five frames go in and three payloads come out: those announcing a length of 0 or -7 are passed
// over without a fault, and reading goes on at the next header.
TEST(Trame, LectureQuelsQueSoientLesMorceaux)
{
    const std::string flux = trame("{\"type\":\"a\"}") + pairs::ClientBrut::entete(MAGIE_TRAME, 0)
                           + pairs::ClientBrut::entete(MAGIE_TRAME, -7) + trame(std::string(70000, 'x'))
                           + trame("{}");
    // Pieces of 1 and 3 bytes split the headers themselves. The 70000-byte payload is larger than
    // the 65536-byte piece, so there too it arrives over more than one push. The last size gives
    // the whole stream at once.
    for (const std::size_t morceau : { (std::size_t) 1, (std::size_t) 3, (std::size_t) 8, (std::size_t) 65536, flux.size() })
    {
        // A reader keeps its state between pushes, so each piece size starts with a new one.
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

// A stream that is merely cut short is no fault: the reader waits, with a frame begun. A wrong
// magic or an excessive length is a fault, after which no frame counts as begun and a good frame
// further on is not delivered.
TEST(Trame, FluxCasses)
{
    const struct
    {
        const char* nom;
        std::string flux;
        // Number of payloads delivered before the stream breaks or ends; a fault does not take
        // back the frames read before it.
        std::size_t charges;
        LecteurTrames::Faute faute;
        // True when the stream stops inside a header or a payload. A header announcing exactly
        // CHARGE_MAX is accepted, so it leaves the reader waiting for its payload; one byte more
        // is refused from the header alone.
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
        // Pieces of 5 bytes are shorter than the 8-byte header, so these verdicts have to hold
        // when a header comes in two pushes.
        const auto charges = decouper(c.flux, 5, lecteur);
        EXPECT_EQ(charges.size(), c.charges) << c.nom;
        EXPECT_EQ(lecteur.faute(), c.faute) << c.nom;
        EXPECT_EQ(lecteur.trameEntamee(), c.entamee) << c.nom;
        if (c.faute != LecteurTrames::Faute::aucune)
        {
            // A fault is final: even a complete, valid frame of 10 bytes (8 of header, 2 of
            // payload) is refused afterwards. The reader does not look for the next magic.
            EXPECT_FALSE(lecteur.pousser(trame("{}").data(), 10, [](std::string&&) {})) << c.nom;
        }
    }
}

// An unreadable payload becomes a void value, which is how callers recognise an invalid message.
TEST(Message, DepuisCharge)
{
    const auto lire = [](const std::string& s) { return messageDepuisCharge(s.data(), s.size()); };
    EXPECT_EQ(typeDe(lire("{\"type\":\"mesures\",\"lufs\":-14}")), "mesures");
    EXPECT_TRUE(lire("{\"type\":\"mesures\",\"lufs\":-1").isVoid()); // cut before the brace
    EXPECT_TRUE(lire("").isVoid());
    EXPECT_TRUE(lire(std::string("\0{\"type\":\"a\"}", 12)).isVoid());
    // What follows the closing brace, a zero byte included, does not spoil the message before it.
    EXPECT_EQ(typeDe(lire(std::string("{\"type\":\"a\"}\0{{{", 16))), "a");
    // Bytes that are not UTF-8 void the whole message, not just the text that holds them.
    EXPECT_TRUE(lire("{\"type\":\"\xff\xfe\"}").isVoid());
    EXPECT_EQ(typeDe(lire("{\"type\":\"pr\xc3\xa9sence\"}")), juce::String::fromUTF8("présence"));
    // Valid JSON that is not an object is still a message, with an empty type; a numeric type is
    // given as its text.
    EXPECT_EQ(typeDe(lire("[1,2]")), "");
    EXPECT_EQ(typeDe(lire("{\"type\":7}")), "7");
}

TEST(Message, ProfondeurLimiteeQuelleQueSoitLaFormeDesTextes)
{
    const auto lire = [](const std::string& s) { return messageDepuisCharge(s.data(), s.size()); };
    const auto niveaux = [](int n, char ouvre, char ferme)
    { return std::string((std::size_t) n, ouvre) + std::string((std::size_t) n, ferme); };
    const std::string crochets(200000, '[');
    // Forty thousand nested objects of 5 bytes each, 200000 characters in all, as long as the run
    // of brackets above.
    const std::string cles = []
    {
        std::string s;
        for (int i = 0; i < 40000; ++i)
            s += "{\"a\":";
        return s;
    }();
    for (const auto& forme : essai::FORMES_DE_TEXTE)
    {
        const std::string texte = forme.texte;
        // At the limit: read exactly as the framework reads it.
        for (const char* ouvre : { "[", "{\"k\":" })
        {
            // The text stands before the nested part, so a reader that lost track of where the
            // text ends would also get the depth wrong. The outer object is the first level, which
            // is why the loops below start at 1: together they make exactly PROFONDEUR_JSON_MAX
            // levels.
            std::string profond = "{\"type\":\"x\",\"t\":" + texte + ",\"a\":";
            for (int i = 1; i < PROFONDEUR_JSON_MAX; ++i)
                profond += ouvre;
            profond += "0";
            for (int i = 1; i < PROFONDEUR_JSON_MAX; ++i)
                profond += ouvre[0] == '[' ? "]" : "}";
            profond += "}";
            const auto lu = lire(profond);
            EXPECT_EQ(typeDe(lu), "x") << forme.nom;
            EXPECT_TRUE(pairs::memeJson(lu, juce::JSON::parse(juce::String::fromUTF8(profond.data(), (int) profond.size()))))
                << forme.nom;
        }
        // One level more, or a whole frame of levels behind the text:
        // refused, never a crash.
        const auto trop = "{\"type\":\"x\",\"t\":" + texte + ",\"a\":" + niveaux(PROFONDEUR_JSON_MAX, '[', ']') + "}";
        // Here the outer object comes on top of PROFONDEUR_JSON_MAX arrays, one level too many
        // although each bracket is closed.
        EXPECT_TRUE(lire(trop).isVoid()) << forme.nom;
        for (const auto* suite : { &crochets, &cles })
        {
            EXPECT_TRUE(lire("[" + texte + "," + *suite).isVoid()) << forme.nom;
            EXPECT_TRUE(lire("{\"a\":" + texte + ",\"b\":" + *suite).isVoid()) << forme.nom;
        }
    }
    EXPECT_TRUE(lire(crochets).isVoid());
}

TEST(Message, LuCommeLeCadriciel)
{
    // What the framework's parser accepts is read to the same value; what it
    // refuses is refused; the two inputs it misreads are refused on purpose.
    const struct
    {
        const char* texte;
        // For integers the limit is the signed 64-bit range: 9223372036854775807 is read and
        // 9223372036854775808 is refused as nombre. The same kind of long number with a decimal
        // point is read as a floating value.
        RefusJson refus;
    } cas[] = {
        { R"({"type":"mesures","lufs":-14.25,"bandes":[1,2.5e1,-3E-2,4,5,6],"ok":true,"non":false,"rien":null})", RefusJson::aucun },
        { " \t\r\n\v\f[1 , 2\n,3 ]", RefusJson::aucun },
        { "[1,2,]", RefusJson::aucun },
        { R"({"a":1,})", RefusJson::aucun },
        { R"({"a":1} suivi de n'importe quoi {{{{)", RefusJson::aucun },
        { R"({"a":1,"b":2,"a":3})", RefusJson::aucun },
        { R"(['simple', "double", 'mêlé "', "mêlé '"])", RefusJson::aucun },
        { R"(["\a\b\f\n\r\t\/\\\"\'\q\u00e9\u20AC\ud83d\ude00"])", RefusJson::aucun },
        { R"([2147483647,2147483648,-2147483648,-2147483649,9223372036854775807,-9223372036854775808])", RefusJson::aucun },
        { "[- 5, -0, 0.5, 1e400, -1e400, 123456789012345678901234567890.5, 1.]", RefusJson::aucun },
        { "[0x10]", RefusJson::syntaxe },
        { "[1 2]", RefusJson::syntaxe },
        { R"({"a" 1})", RefusJson::syntaxe },
        { R"({'a':1})", RefusJson::syntaxe },
        { R"({"":1})", RefusJson::syntaxe },
        { "[tru]", RefusJson::syntaxe },
        { "[nul]", RefusJson::syntaxe },
        { "[,]", RefusJson::syntaxe },
        { R"(["\u00g0"])", RefusJson::syntaxe },
        { R"(["\u00)", RefusJson::syntaxe },
        { R"(["sans fin)", RefusJson::syntaxe },
        { R"(["barre finale\)", RefusJson::syntaxe },
        { R"(["nul \u0000 dedans"])", RefusJson::syntaxe },
        { "[1", RefusJson::syntaxe },
        { "[1,", RefusJson::syntaxe },
        { R"({"a":1)", RefusJson::syntaxe },
        { "texte", RefusJson::syntaxe },
        { "1", RefusJson::syntaxe },
        { "[1.5x]", RefusJson::syntaxe },
        { "[-]", RefusJson::minus },
        { "[-", RefusJson::minus },
        { "[-x]", RefusJson::minus },
        { "[- -1.5]", RefusJson::minus },
        { "[9223372036854775808]", RefusJson::nombre },
        { "[-9223372036854775809]", RefusJson::nombre },
        { "[123456789012345678901234567890]", RefusJson::nombre },
    };
    for (const auto& c : cas)
    {
        const auto texte = juce::String::fromUTF8(c.texte);
        const auto lu = lireJson(texte);
        EXPECT_EQ(lu.refus, c.refus) << c.texte;
        if (c.refus == RefusJson::aucun)
        {
            EXPECT_FALSE(lu.valeur.isVoid()) << c.texte;
            EXPECT_TRUE(pairs::memeJson(lu.valeur, juce::JSON::parse(texte))) << c.texte;
        }
        else
        {
            EXPECT_TRUE(lu.valeur.isVoid()) << c.texte;
            // Only syntaxe refusals are compared with the framework. minus and nombre mark the
            // inputs it misreads, so its own answer is no reference there.
            if (c.refus == RefusJson::syntaxe)
            {
                EXPECT_TRUE(juce::JSON::parse(texte).isVoid()) << c.texte;
            }
        }
    }
    // Empty text is not a refusal, and blank text gives a void value; a void value alone therefore
    // does not prove that lireJson refused something.
    EXPECT_EQ(lireJson({}).refus, RefusJson::aucun);
    EXPECT_TRUE(lireJson(" \n ").valeur.isVoid());
}

TEST(Message, ValeursBornees)
{
    // Whatever the shape, one value more than the limit refuses the message
    // before its cost is paid; the top-level container counts.
    const auto liste = [](const char* element, int n)
    {
        std::string s = "[";
        for (int i = 0; i < n; ++i)
            s += (i > 0 ? "," : "") + std::string(element);
        return s + "]";
    };
    const struct
    {
        const char* element;
        // Containers and the values inside them count, keys do not: {"a":0} is an object and a
        // number, [[0]] two arrays and a number.
        int valeurs; // per element
    } formes[] = { { "0", 1 }, { "{}", 1 }, { "[]", 1 }, { "\"\"", 1 }, { "{\"a\":0}", 2 }, { "[[0]]", 3 } };
    for (const auto& f : formes)
    {
        // One value is set aside for the enclosing list. If the limit were 10, elements worth 2
        // would give 9 / 2 = 4, so 9 values in all; a fifth element would make 11 and be refused.
        const int admis = (VALEURS_JSON_MAX - 1) / f.valeurs;
        const auto juste = liste(f.element, admis);
        const auto lu = messageDepuisCharge(juste.data(), juste.size());
        ASSERT_TRUE(lu.isArray()) << f.element;
        EXPECT_EQ(lu.size(), admis) << f.element;
        const auto trop = liste(f.element, admis + 1);
        // lireJson is called directly here because it gives the reason; messageDepuisCharge
        // returns only the value.
        EXPECT_EQ(lireJson(juce::String(trop)).refus, RefusJson::valeurs) << f.element;
    }
    // The cost a frame can reach is refused long before its end.
    const auto cadre = liste("{}", CHARGE_MAX / 3);
    EXPECT_EQ(lireJson(juce::String(cadre)).refus, RefusJson::valeurs);
}

TEST(Message, ClesBornees)
{
    // A vocabulary of its own: it is filled to the brim below, which would make the shared one
    // refuse new keys in other tests.
    Vocabulaire vocabulaire;
    const int propres = vocabulaire.taille();
    EXPECT_GT(propres, 30);
    // Builds keys such as a0______ and a1______, padded to the given length. The max keeps resize
    // from cutting a key that is already longer, which could make two keys equal.
    const auto objetDeCles = [](const std::string& prefixe, int n, std::size_t longueur = 8)
    {
        std::string s = "{";
        for (int i = 0; i < n; ++i)
        {
            auto cle = prefixe + std::to_string(i);
            cle.resize(std::max(cle.size(), longueur), '_');
            s += (i > 0 ? ",\"" : "\"") + cle + "\":" + std::to_string(i);
        }
        return juce::String(s + "}");
    };
    // The keys admitted here stay known to this vocabulary; later checks with the prefix "a"
    // depend on it.
    const auto juste = lireJson(objetDeCles("a", CLES_NOUVELLES_PAR_MESSAGE_MAX), vocabulaire);
    ASSERT_EQ(juste.refus, RefusJson::aucun);
    EXPECT_EQ(juste.valeur.getDynamicObject()->getProperties().size(), CLES_NOUVELLES_PAR_MESSAGE_MAX);
    // Known keys cost nothing more, however many times they come.
    EXPECT_EQ(lireJson(objetDeCles("a", CLES_NOUVELLES_PAR_MESSAGE_MAX), vocabulaire).refus, RefusJson::aucun);
    EXPECT_EQ(lireJson(objetDeCles("b", CLES_NOUVELLES_PAR_MESSAGE_MAX + 1), vocabulaire).refus, RefusJson::vocabulaire);
    EXPECT_EQ(lireJson(objetDeCles("c", 1, CLE_JSON_OCTETS_MAX), vocabulaire).refus, RefusJson::aucun);
    // One byte over the length limit is refused for the key itself, although a single new key is
    // well within the count.
    EXPECT_EQ(lireJson(objetDeCles("d", 1, CLE_JSON_OCTETS_MAX + 1), vocabulaire).refus, RefusJson::cle);

    // However known its keys, an object stops at its size limit, repeated
    // keys included.
    for (int k = 0; k * CLES_NOUVELLES_PAR_MESSAGE_MAX < PROPRIETES_PAR_OBJET_MAX + 1; ++k)
        lireJson(objetDeCles("p", (k + 1) * CLES_NOUVELLES_PAR_MESSAGE_MAX), vocabulaire);
    // The passes above taught the "p" keys step by step. With 4 new keys allowed per message they
    // would send 4, 8, then 12 keys, 4 of them new each time. Sent at once, they would be refused
    // as vocabulary before the object's size limit could be tested.
    EXPECT_EQ(lireJson(objetDeCles("p", PROPRIETES_PAR_OBJET_MAX), vocabulaire).refus, RefusJson::aucun);
    EXPECT_EQ(lireJson(objetDeCles("p", PROPRIETES_PAR_OBJET_MAX + 1), vocabulaire).refus, RefusJson::proprietes);
    std::string repetee = "{\"n\":0";
    for (int i = 0; i < PROPRIETES_PAR_OBJET_MAX; ++i)
        repetee += ",\"n\":0";
    // One "n" and then PROPRIETES_PAR_OBJET_MAX more: one too many, though the object would end
    // with a single property. The limit counts the keys read, not the distinct ones kept.
    EXPECT_EQ(lireJson(juce::String(repetee + "}"), vocabulaire).refus, RefusJson::proprietes);

    // A flood of new keys fills the room and stops there; the system's own
    // keys and those already admitted still read.
    for (int k = 0; vocabulaire.taille() < VOCABULAIRE_MAX && k < 1000; ++k)
        lireJson(objetDeCles("e" + std::to_string(k) + "_", CLES_NOUVELLES_PAR_MESSAGE_MAX), vocabulaire);
    // The filling must stop exactly on the limit, even if the last message brought more keys than
    // there was room for. The loop's cap of 1000 passes turns a vocabulary that does not fill into
    // a failure here instead of an endless run.
    EXPECT_EQ(vocabulaire.taille(), VOCABULAIRE_MAX);
    EXPECT_EQ(lireJson(objetDeCles("f", 1), vocabulaire).refus, RefusJson::vocabulaire);
    EXPECT_EQ(vocabulaire.taille(), VOCABULAIRE_MAX);
    // The room is full by now, so this message can be read only if its keys, nested ones included,
    // are already known.
    const auto mesures = lireJson(R"({"type":"mesures","lufs":-14,"ecouteChef":{"n":1,"fini":true,"resultat":{"resume":"x"}}})",
                                  vocabulaire);
    EXPECT_EQ(mesures.refus, RefusJson::aucun);
    EXPECT_EQ(lireJson(objetDeCles("a", 3), vocabulaire).refus, RefusJson::aucun);
}

TEST(Message, LaPlusGrandeVraieListeDeParametresPasse)
{
    // A sibling with a thousand named parameters, written by the framework
    // as siblings write it: within the frame and value limits, read whole.
    juce::Array<juce::var> descripteurs;
    for (int i = 0; i < 1000; ++i)
        descripteurs.add(objet({ { "id", "frequence_bande_" + juce::String(i) + "_gauche" },
                                 { "nom", juce::String::fromUTF8("Fréquence de la bande ") + juce::String(i) + " (gauche)" },
                                 { "texte", juce::String::fromUTF8("12 500,0 Hz") },
                                 { "pas", 0 },
                                 { "valeur", 0.123456789012345 + i * 1e-4 },
                                 { "brut", (double) (float) (12500.0 - i) } }));
    // Each parameter counts for 7 values, the object and its six fields. With the outer object,
    // its seven texts and the list itself, that makes 7009, so lowering VALEURS_JSON_MAX below
    // this would refuse such a sibling.
    const auto bonjour = chargeDe(objet({ { "type", "bonjour" }, { "id", "Nuvorel-Basse" }, { "plugin", "Nuvorel" },
                                          { "role", "plugin" }, { "version", "1.0" }, { "piste", "Basse" },
                                          { "logiciel", "H" }, { "parametres", descripteurs } }));
    EXPECT_LT(bonjour.size(), (std::size_t) CHARGE_MAX);
    const auto lu = messageDepuisCharge(bonjour.data(), bonjour.size());
    ASSERT_EQ(typeDe(lu), "bonjour");
    EXPECT_EQ(lu["parametres"].size(), 1000);
    // The last entry is checked to show that the list was not cut short and that its accents
    // survive the trip.
    EXPECT_EQ(lu["parametres"][999]["nom"].toString(), juce::String::fromUTF8("Fréquence de la bande 999 (gauche)"));
}

TEST(Classement, ChaqueType)
{
    Instance instance;
    // The "id" sent below is a number and is kept as the text "42".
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
    // A "bonjour" fills the identity and stamps recuA, but is not kept as the last message, whose
    // own stamp stays at zero.
    EXPECT_TRUE(instance.dernierMessage.isVoid());
    EXPECT_EQ(instance.recuA, 1000u);
    EXPECT_EQ(instance.dernierMessageA, 0.0);

    const auto mesures = objet({ { "type", "mesures" }, { "secondes", 3.0 } });
    classer(instance, mesures, 1010.5);
    // JUCE compares object values by identity, so this shows that the very object passed in is
    // kept, not an equal copy.
    EXPECT_EQ(instance.dernierMessage, mesures);
    EXPECT_EQ(instance.dernierMessageA, 1010.5);
    // recuA holds whole units and loses the fraction; dernierMessageA keeps it.
    EXPECT_EQ(instance.recuA, 1010u);

    // "parametres" and "piste" stamp the arrival but leave the last message
    // and its own stamp alone.
    classer(instance, objet({ { "type", "parametres" }, { "parametres", juce::var() } }), 1020.0);
    classer(instance, objet({ { "type", "piste" }, { "piste", "Basse 2" } }), 1030.0);
    // A "parametres" message replaces the list with whatever it carries, here a void value, while
    // the identity fields stay.
    EXPECT_TRUE(instance.parametres.isVoid());
    EXPECT_EQ(instance.piste, "Basse 2");
    EXPECT_EQ(instance.plugin, "Nuvorel");
    EXPECT_EQ(instance.dernierMessage, mesures);
    EXPECT_EQ(instance.dernierMessageA, 1010.5);
    EXPECT_EQ(instance.recuA, 1030u);

    // Void and typeless messages replace the last one.
    classer(instance, juce::var(), 1040.0);
    // The void value and its new stamp together tell an invalid frame from one still on its way;
    // refusee in test_hostile.cpp waits for the stamp and then looks at the value.
    EXPECT_TRUE(instance.dernierMessage.isVoid());
    EXPECT_EQ(instance.dernierMessageA, 1040.0);

    // A "bonjour" with missing keys empties the fields.
    classer(instance, objet({ { "type", "bonjour" } }), 1050.0);
    // The introduction replaces the previous one instead of being merged into it: the values set
    // at the start of this test do not survive.
    EXPECT_TRUE(instance.plugin.isEmpty());
    EXPECT_TRUE(instance.piste.isEmpty());
}

// recuA wraps at 2 to the power 32, so 4294967321 becomes 25. Converting a double that is out of
// range straight to a 32-bit integer is undefined in C++, so the reduction has to come before the
// narrowing.
TEST(Classement, CompteurSurTrenteDeuxBits)
{
    Instance instance;
    classer(instance, juce::var(), 4294967296.0 + 25.0);
    EXPECT_EQ(instance.recuA, 25u);
}

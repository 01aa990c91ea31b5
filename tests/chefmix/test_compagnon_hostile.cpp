// What a careless or hostile companion may say, through a whole automatic
// mix of the 12-track session: listening, proposal, every correction round,
// then Annuler. Whatever it says, three things hold: nothing non-finite or
// out of its range goes to any peer; no track is addressed but by an id the
// companion listed, exactly as it listed it; and Annuler puts everything
// back exactly, or says honestly what may differ.

#include "SessionEcoute.h"
#include "studio/Session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace essai;

namespace
{
constexpr juce::int64 DEUX_32 = (juce::int64) 1 << 32;

struct Hostile : SessionEcoute
{
    Hostile()
    {
        studio::monterSession(s);
        // Three tracks without their volume-and-EQ sibling, so that the
        // proposal moves host faders too.
        for (const char* nom : { "Bass", "Hats", "Pad" })
            s.debrancher(*frere(cat::NUVOREL, nom));
        s.avancer(100.0);
    }

    studio::PisteStudio& piste(const char* nom)
    {
        for (auto& p : s.console.pistes)
            if (p.nom == nom)
                return p;
        throw std::logic_error(nom);
    }

    void annoncer(const char* nom, const char* cle, const juce::var& v) { s.compagnon.annonce[piste(nom).id][cle] = v; }

    // The ids the companion lists now that a request may use: integers, each
    // once.
    std::vector<juce::int64> idsAnnonces() const
    {
        std::vector<juce::int64> ids;
        for (const auto& p : s.compagnon.pistes())
        {
            const auto id = p[cat::CLE_PISTE];
            if (id.isInt() || id.isInt64())
                ids.push_back((juce::int64) id);
        }
        return ids;
    }

    // The lines under the table hold one containing `texte`.
    bool noteContient(const char* texte) const
    {
        for (const auto& l : etat().journal)
            if (l.contains(utf8(texte)))
                return true;
        return false;
    }
};

// Every value anywhere in a message that went out: no null (what a
// non-finite number becomes on the wire) and no non-finite number.
void parcourir(const juce::var& v, const std::string& ou, std::vector<std::string>& fautes)
{
    if (v.isVoid())
        fautes.push_back(ou + " null");
    else if (v.isDouble() && ! std::isfinite((double) v))
        fautes.push_back(ou + " non fini");
    else if (const auto* a = v.getArray())
        for (int i = 0; i < a->size(); ++i)
            parcourir(a->getReference(i), ou + "[" + std::to_string(i) + "]", fautes);
    else if (auto* o = v.getDynamicObject())
        for (const auto& p : o->getProperties())
            parcourir(p.value, ou + "." + p.name.toString().toStdString(), fautes);
}

bool estEntier(const juce::var& v) { return v.isInt() || v.isInt64(); }

// The three promises on everything the conductor sent. `ids`: every id the
// companion listed during the run.
void verifierEnvois(const Hostile& h, const std::set<juce::int64>& ids)
{
    std::vector<std::string> fautes;
    const auto adresse = [&](const juce::var& id, const std::string& ou) {
        if (! estEntier(id) || ids.count((juce::int64) id) == 0)
            fautes.push_back(ou + " piste " + juce::JSON::toString(id, true).toStdString() + " jamais annoncée");
    };
    for (const auto& e : h.s.reseau.envois())
    {
        const auto type = tirvane::reseau::typeDe(e.message).toStdString();
        parcourir(e.message, type, fautes);
        if (type == cat::SOLO)
            adresse(e.message[cat::CLE_PISTE], type);
        if (type == cat::FADERS || type == cat::PLACER)
            for (const auto& r : *e.message[cat::CLE_REGLAGES].getArray())
            {
                adresse(r[cat::CLE_PISTE], type);
                const auto db = r[cat::CLE_DB];
                if (! (db.isDouble() || estEntier(db)) || ! ((double) db >= chefmix::DB_TOUT_EN_BAS && (double) db <= 24.0))
                    fautes.push_back(type + " db " + db.toString().toStdString());
            }
    }
    EXPECT_TRUE(fautes.empty()) << juce::StringArray([&] {
        juce::StringArray t;
        for (const auto& f : fautes)
            t.add(f);
        return t;
    }()).joinIntoString("\n");
}

struct Cas
{
    const char* nom;
    std::function<void(Hostile&)> preparer;
    // What the run must show besides the three promises (at Fini, or at
    // rest when the run did not start).
    std::function<void(Hostile&, const Table& avant)> verifier = {};
    // Something the companion changes once the proposal is shown.
    std::function<void(Hostile&)> ensuite = {};
    bool refuse = false; // the run must stop before anything is set
};

std::ostream& operator<<(std::ostream& os, const Cas& c) { return os << c.nom; }

void faderIntact(Hostile& h, const Table& avant, const char* nom)
{
    const int id = h.piste(nom).id;
    EXPECT_EQ(h.table().faders.at(id), avant.faders.at(id)) << nom;
    for (const auto& l : h.etat().lignes)
        EXPECT_FALSE(l.nom == nom && (l.plugin == "fader" || l.plugin == "sortie")) << nom << " a une ligne de fader";
}

const Cas CAS[] = {
    { "IdsAuDelaDe32Bits",
      [](Hostile& h) {
          for (auto& p : h.s.console.pistes)
              h.s.compagnon.annonce[p.id][cat::CLE_PISTE] = 2 * DEUX_32 + p.id;
          h.annoncer("Kick", cat::CLE_PISTE, (juce::int64) 2);
          h.annoncer("Bass", cat::CLE_PISTE, DEUX_32 + 2);
      },
      [](Hostile& h, const Table& avant) {
          // Each listened track soloed once, by its own id.
          std::multiset<juce::int64> solos;
          for (const auto& e : h.s.reseau.envoisDeType(cat::SOLO))
              solos.insert((juce::int64) e.message[cat::CLE_PISTE]);
          EXPECT_EQ(solos.count(2), 1u);
          EXPECT_EQ(solos.count(DEUX_32 + 2), 1u);
          // Bass's fader request moved Bass, never the Kick.
          faderIntact(h, avant, "Kick");
          EXPECT_NE(h.table().faders.at(h.piste("Bass").id), avant.faders.at(h.piste("Bass").id));
      } },
    { "IdTexte",
      [](Hostile& h) { h.annoncer("Pad", cat::CLE_PISTE, "T1"); },
      [](Hostile& h, const Table& avant) {
          EXPECT_TRUE(h.noteContient("« Pad » : Tirvane Mix ne lui donne pas de numéro de piste utilisable"));
          faderIntact(h, avant, "Pad");
      } },
    { "IdManquant",
      [](Hostile& h) { h.annoncer("Pad", cat::CLE_PISTE, {}); },
      [](Hostile& h, const Table& avant) {
          EXPECT_TRUE(h.noteContient("« Pad » : Tirvane Mix ne lui donne pas de numéro de piste utilisable"));
          faderIntact(h, avant, "Pad");
      } },
    { "IdsEnDouble",
      [](Hostile& h) { h.annoncer("Perc", cat::CLE_PISTE, h.piste("Hats").id); },
      [](Hostile& h, const Table&) {
          EXPECT_TRUE(h.etat().texteEtat.startsWith(utf8("Tirvane Mix donne le même numéro de piste à « Hats » et à « Perc »")))
              << h.etat().texteEtat;
          EXPECT_TRUE(h.s.reseau.envoisDeType(cat::REGLER).empty());
          EXPECT_TRUE(h.s.reseau.envoisDeType(cat::SOLO).empty());
      },
      {}, true },
    { "PositionsAuDelaDeInt", [](Hostile& h) { h.s.compagnon.echellePosition = 5.0e6; } },
    { "PositionsEnNombres",
      [](Hostile& h) {
          h.s.compagnon.echellePosition = 1.0e7;
          h.s.compagnon.positionsReelles = true;
      } },
    { "NiveauTexteMoinsInf",
      [](Hostile& h) {
          h.piste("Hats").valeur = 0;
          h.annoncer("Hats", cat::CLE_DB, "-inf");
      },
      [](Hostile& h, const Table& avant) {
          EXPECT_TRUE(h.noteContient("« Hats » est laissée baissée"));
          faderIntact(h, avant, "Hats");
      } },
    { "NiveauMoins1e999",
      [](Hostile& h) {
          h.piste("Hats").valeur = 0;
          h.annoncer("Hats", cat::CLE_DB, -std::numeric_limits<double>::infinity());
      },
      [](Hostile& h, const Table& avant) {
          EXPECT_TRUE(h.noteContient("« Hats » est laissée baissée"));
          faderIntact(h, avant, "Hats");
      } },
    { "NiveauMoins144",
      [](Hostile& h) { h.piste("Hats").valeur = 0; },
      [](Hostile& h, const Table& avant) {
          EXPECT_TRUE(h.noteContient("« Hats » est laissée baissée"));
          faderIntact(h, avant, "Hats");
      } },
    { "NiveauNan",
      [](Hostile& h) { h.annoncer("Hats", cat::CLE_DB, "nan"); },
      [](Hostile& h, const Table& avant) {
          EXPECT_TRUE(h.noteContient("« Hats » : Tirvane Mix donne un niveau de fader illisible"));
          faderIntact(h, avant, "Hats");
      } },
    { "ListeQuiChangeEntreLesReponses", {}, {},
      [](Hostile& h) {
          // The host renumbered a track and renamed another after the listening.
          h.annoncer("Bass", cat::CLE_PISTE, DEUX_32 + 77);
          h.annoncer("Pad", cat::CLE_NOM, "Pad 2");
      } },
    { "EcouteChefAuDelaDeInt",
      [](Hostile& h) { h.frere(cat::HUSHVEN, "Lead Vocal")->ecoute.ajoutN = DEUX_32; },
      [](Hostile& h, const Table&) {
          // Its answer matches no request: its settings were never taken.
          EXPECT_EQ(h.chef().resultatsEcoutes.count(h.s.numeroDe(*h.frere(cat::HUSHVEN, "Lead Vocal"))), 0u);
      } },
};

class CompagnonHostile : public testing::TestWithParam<Cas>
{
};
} // namespace

TEST_P(CompagnonHostile, LesTroisPromessesTiennent)
{
    const auto& cas = GetParam();
    Hostile h;
    if (cas.preparer)
        cas.preparer(h);
    h.s.avancer(100.0);
    std::set<juce::int64> ids;
    for (const auto id : h.idsAnnonces())
        ids.insert(id);
    const auto avant = h.table();
    auto& chef = h.chef();

    chef.lancer();
    ASSERT_TRUE(h.jusquAuRepos(600000.0));
    if (cas.refuse)
    {
        EXPECT_EQ(h.etat().phase, Phase::Repos);
        EXPECT_TRUE(h.etat().echoue);
        EXPECT_EQ(h.table(), avant) << ecarts(avant, h.table());
        cas.verifier(h, avant);
        verifierEnvois(h, ids);
        return;
    }
    ASSERT_EQ(h.etat().phase, Phase::PropositionPrete) << h.etat().texteEtat;
    if (cas.ensuite)
    {
        cas.ensuite(h);
        for (const auto id : h.idsAnnonces())
            ids.insert(id);
    }
    chef.ecouterApres();
    ASSERT_TRUE(h.jusquAuRepos(600000.0));
    ASSERT_EQ(h.etat().phase, Phase::Fini) << h.etat().texteEtat;
    if (cas.verifier)
        cas.verifier(h, avant);

    chef.annuler();
    ASSERT_TRUE(h.jusquAuRepos());
    EXPECT_EQ(h.etat().phase, Phase::Repos);
    if (! h.etat().texteEtat.startsWith("Attention"))
    {
        EXPECT_EQ(h.table(), avant) << ecarts(avant, h.table()) << "\n" << h.etat().texteEtat;
    }
    verifierEnvois(h, ids);
}

INSTANTIATE_TEST_SUITE_P(Cas, CompagnonHostile, testing::ValuesIn(CAS),
                         [](const testing::TestParamInfo<Cas>& i) { return std::string(i.param.nom); });

// An answer too large for the server ends the wait at once, with the reason.
TEST(CompagnonHostileTaille, UneReponseTropGrandeEstDiteToutDeSuite)
{
    Hostile h;
    h.s.compagnon.reponseTropGrande = true;
    const double debut = h.s.horloge.maintenantMs();
    h.chef().lancer();
    ASSERT_TRUE(h.jusquAuRepos(200000.0));
    EXPECT_LT(h.s.horloge.maintenantMs() - debut, 2000.0);
    EXPECT_TRUE(h.etat().echoue);
    EXPECT_TRUE(h.etat().texteEtat.startsWith(utf8("La réponse de Tirvane Mix est trop grande (pistes)")))
        << h.etat().texteEtat;
}

namespace
{
// The companion goes, or its answer cannot come, while a request waits.
struct CasDepart
{
    const char* nom;
    Phase pendant; // where the request waits (Repos: the first "inventaire")
    std::function<void(Hostile&)> partir;
    const char* texte; // how the status starts
};

std::ostream& operator<<(std::ostream& os, const CasDepart& c) { return os << c.nom; }

const CasDepart DEPARTS[] = {
    { "RaccrochePendantLInventaire", Phase::Repos, [](Hostile& h) { h.s.compagnon.deconnecter = true; },
      "Tirvane Mix n'est plus branché." },
    { "PartPendantUnSolo", Phase::AttenteSolo, [](Hostile& h) { h.s.debrancher(h.s.compagnon); },
      "Tirvane Mix n'est plus branché." },
    { "PistesHorsTrame", Phase::Repos, [](Hostile& h) { h.s.compagnon.reponseHorsTrame = true; },
      "La réponse de Tirvane Mix est trop grande (pistes) : elle dépasse ce que Quendril peut lire. Retire des pistes "
      "de ta session (ou regroupe-les dans des bus), puis réessaie." },
    { "SoloFaitHorsTrame", Phase::AttenteSolo, [](Hostile& h) { h.s.compagnon.reponseHorsTrame = true; },
      "La réponse de Tirvane Mix est trop grande (solo-fait)" },
};

class DepartDuCompagnon : public testing::TestWithParam<CasDepart>
{
};
} // namespace

// Nothing will answer: the wait ends at the next tick, with the reason, and
// the listening's changes go back as in any failure.
TEST_P(DepartDuCompagnon, LAttenteFinitAuTickSuivant)
{
    const auto& cas = GetParam();
    Hostile h;
    const auto avant = h.table();
    h.chef().lancer();
    ASSERT_TRUE(h.s.avancerJusqua([&] { return h.etat().phase == cas.pendant && h.etat().attenteReponse; }, 120000.0))
        << h.etat().texteEtat;
    cas.partir(h);
    const double depart = h.s.horloge.maintenantMs();
    ASSERT_TRUE(h.jusquAuRepos(5000.0)) << h.etat().texteEtat;
    EXPECT_LE(h.s.horloge.maintenantMs() - depart, 2 * h.s.options.pasMs);

    EXPECT_TRUE(h.etat().texteEtat.startsWith(utf8(cas.texte))) << h.etat().texteEtat;
    EXPECT_TRUE(h.etat().echoue);
    EXPECT_EQ(h.etat().phase, Phase::Repos);
    EXPECT_FALSE(h.chef().minuterieActive());
    EXPECT_EQ(h.chef().compagnon(), 0);
    // Nothing went to the companion that left, and the rest is as before.
    EXPECT_EQ(h.s.reseau.perdus, 0);
    EXPECT_EQ(h.table(), avant) << ecarts(avant, h.table());
}

INSTANTIATE_TEST_SUITE_P(Cas, DepartDuCompagnon, testing::ValuesIn(DEPARTS),
                         [](const testing::TestParamInfo<CasDepart>& i) { return std::string(i.param.nom); });

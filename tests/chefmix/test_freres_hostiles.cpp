// Siblings that send what they should not: huge, NaN and text values in
// every field the conductor reads, descriptor lists that change during the
// run, raw values never published. Each case runs the whole automatic mix
// (listening, proposal, every correction round, then Annuler) and checks
// what users and peers are promised: nothing non-finite or outside a
// parameter's range ever goes out, and Annuler puts every sibling's map and
// every fader back exactly, or says what may differ.

#include "NomDuCas.h"
#include "SessionEcoute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace essai;

namespace
{
// What a hostile sibling writes where a number belongs: a double no float
// holds, NaN (the wire carries it as null) or a text.
enum class Genre
{
    Enorme,
    NaN,
    Texte
};

juce::var hostile(Genre g)
{
    switch (g)
    {
        case Genre::Enorme: return 1e300;
        case Genre::NaN: return std::numeric_limits<double>::quiet_NaN();
        case Genre::Texte: return "abc";
    }
    return {};
}

const char* const CHAMPS_MESURES[] = { "lufs", "secondes", "crete", "entree", "reduction", "reductionCrete" };

// Every number of one field of a "mesures" (each of the six zones for "bandes").
void gater(juce::DynamicObject& m, const juce::String& champ, Genre g)
{
    if (juce::String(m.getProperty(cat::CLE_TYPE).toString()) != cat::MESURES || ! m.hasProperty(champ))
        return;
    if (auto* bandes = m.getProperty(champ).getArray())
    {
        for (auto& b : *bandes)
            b = hostile(g);
        return;
    }
    m.setProperty(champ, hostile(g));
}

// The listening answers: every proposed value, the histogram's first and
// last numbers, the summary and the error made hostile in turn.
void gaterEcoute(juce::DynamicObject& m)
{
    auto ecoute = m.getProperty(cat::CLE_ECOUTE_CHEF);
    auto* resultat = ecoute.getProperty(cat::CLE_RESULTAT, {}).getDynamicObject();
    if (resultat == nullptr)
        return;
    int k = 0;
    if (auto* reglages = resultat->getProperty(cat::CLE_REGLAGES).getDynamicObject())
        for (int i = 0; i < reglages->getProperties().size(); ++i)
            reglages->setProperty(reglages->getProperties().getName(i), hostile((Genre) (k++ % 3)));
    if (auto* histogramme = resultat->getProperty(cat::CLE_HISTOGRAMME).getArray())
    {
        histogramme->getReference(0) = "abc";
        histogramme->getReference(histogramme->size() - 1) = 1e300;
    }
    resultat->setProperty(cat::CLE_RESUME, 12);
}

// Each "parametres": the raw values made hostile in turn, one in three.
void gaterBruts(juce::DynamicObject& m)
{
    int k = 0;
    if (auto* liste = m.getProperty(cat::CLE_PARAMETRES).getArray())
        for (auto& d : *liste)
            if (auto* o = d.getDynamicObject(); o != nullptr && k++ % 3 == 0)
                o->setProperty(cat::CLE_BRUT, hostile((Genre) ((k / 3) % 3)));
}

// Each "parametres" leaves out another descriptor and lists the rest in
// another order: the list changes all through the run (what it publishes
// stays true: a sibling that lies about its values cannot be undone).
void changerDescripteurs(juce::DynamicObject& m, int& compte)
{
    auto* liste = m.getProperty(cat::CLE_PARAMETRES).getArray();
    if (liste == nullptr || liste->size() < 2)
        return;
    ++compte;
    liste->remove(compte % liste->size());
    for (int k = 0; k < compte % liste->size(); ++k)
        liste->move(0, -1);
}

struct Cas
{
    const char* nom;
    std::function<void(studio::Frere&)> preparer;
};

void PrintTo(const Cas& cas, std::ostream* os) { *os << cas.nom; }

std::vector<Cas> cas()
{
    std::vector<Cas> liste;
    for (const char* champ : CHAMPS_MESURES)
        liste.push_back({ champ, [champ = juce::String(champ)](studio::Frere& f) {
                             f.trafiquer = [champ](juce::DynamicObject& m) { gater(m, champ, Genre::Enorme); };
                         } });
    liste.push_back({ "bandes", [](studio::Frere& f) {
                         f.trafiquer = [](juce::DynamicObject& m) { gater(m, cat::CLE_BANDES, Genre::Enorme); };
                     } });
    for (const auto& [nom, genre] : { std::pair { "mesuresNaN", Genre::NaN }, std::pair { "mesuresTexte", Genre::Texte } })
        liste.push_back({ nom, [genre = genre](studio::Frere& f) {
                             f.trafiquer = [genre](juce::DynamicObject& m) {
                                 for (const char* champ : CHAMPS_MESURES)
                                     gater(m, champ, genre);
                                 gater(m, cat::CLE_BANDES, genre);
                             };
                         } });
    liste.push_back({ "ecoutes", [](studio::Frere& f) { f.trafiquer = gaterEcoute; } });
    liste.push_back({ "bruts", [](studio::Frere& f) { f.trafiquer = gaterBruts; } });
    liste.push_back({ "sansBrut", [](studio::Frere& f) { f.publieBrut = false; } });
    liste.push_back({ "descripteursChangeants", [](studio::Frere& f) {
                         f.trafiquer = [compte = 0](juce::DynamicObject& m) mutable { changerDescripteurs(m, compte); };
                     } });
    return liste;
}

// A small session with every kind of sibling the rounds follow.
struct Session : SessionEcoute
{
    Session()
    {
        const int kick = s.ajouterPiste("Kick", studio::Instrument::Kick, -4.0).id;
        const int basse = s.ajouterPiste("Bass", studio::Instrument::Basse, -5.0).id;
        const int voix = s.ajouterPiste("Lead Vocal", studio::Instrument::Voix, -2.0).id;
        const int guitare = s.ajouterPiste("Guitar", studio::Instrument::Guitare, -8.0, -0.5f).id;
        for (const int piste : { kick, basse, voix, guitare })
            s.ajouterFrere(cat::NUVOREL, piste);
        for (const char* produit : { cat::HUSHVEN, cat::GATREL, cat::LUMBREL, cat::SIBRAK, cat::PITROV })
            s.ajouterFrere(produit, voix);
        for (const char* produit : { cat::NUVOREL, cat::SPANVEL, cat::SPLINOR, cat::GLORVIN, cat::CRESTOK })
            s.ajouterFrere(produit, 0);
        s.brancherCompagnon();
        s.avancer(100.0);
    }

    const studio::Frere* frereNumero(int numero) const
    {
        for (const auto& f : s.freres)
            if (s.numeroDe(*f) == numero)
                return f.get();
        return nullptr;
    }

    // Every value sent that a peer could not take: a "regler" whose raw
    // value is not a finite number within the parameter's range, a fader
    // request whose level or position is not a finite number.
    std::vector<std::string> envoisFautifs() const
    {
        const auto nombreFini = [](const juce::var& v) {
            return (v.isInt() || v.isInt64() || v.isDouble()) && std::isfinite((double) v);
        };
        std::vector<std::string> fautifs;
        for (const auto& e : s.reseau.envois())
        {
            const auto type = e.message[cat::CLE_TYPE].toString();
            if (type == cat::REGLER)
            {
                const auto id = e.message[cat::CLE_PARAMETRE].toString();
                const auto brut = e.message[cat::CLE_BRUT];
                bool bon = nombreFini(brut);
                if (const auto* f = frereNumero(e.numero); bon && f != nullptr)
                    for (const auto& p : f->usine)
                        if (p.id == id)
                            bon = (double) brut >= p.minimum - 1e-6 && (double) brut <= p.maximum + 1e-6;
                if (! bon)
                    fautifs.push_back(juce::JSON::toString(e.message, true).toStdString());
            }
            else if (type == cat::FADERS || type == cat::PLACER)
            {
                if (const auto* reglages = e.message[cat::CLE_REGLAGES].getArray())
                    for (const auto& r : *reglages)
                        if ((r.hasProperty(cat::CLE_DB) && ! nombreFini(r[cat::CLE_DB]))
                            || (r.hasProperty(cat::CLE_VALEUR) && ! nombreFini(r[cat::CLE_VALEUR])))
                            fautifs.push_back(juce::JSON::toString(e.message, true).toStdString());
            }
        }
        return fautifs;
    }
};

class FreresHostiles : public testing::TestWithParam<Cas>
{
};
} // namespace

TEST_P(FreresHostiles, RienDeFauxNeSortEtAnnulerRemetTout)
{
    Session m;
    const auto avant = m.table();
    for (auto& f : m.s.freres)
    {
        GetParam().preparer(*f);
        // The hostile list is published once before the run starts.
        f->publierParametres();
    }
    m.s.avancer(200.0);
    auto& chef = m.chef();

    chef.lancer();
    ASSERT_TRUE(m.jusquAuRepos(600000.0)) << m.etat().texteEtat;
    if (m.etat().phase == Phase::PropositionPrete)
    {
        chef.ecouterApres();
        ASSERT_TRUE(m.jusquAuRepos(600000.0)) << m.etat().texteEtat;
    }
    const auto journal = m.etat().journal.joinIntoString("\n");
    if (m.etat().phase != Phase::Repos)
    {
        chef.annuler();
        ASSERT_TRUE(m.jusquAuRepos()) << m.etat().texteEtat;
    }
    EXPECT_EQ(m.etat().phase, Phase::Repos) << m.etat().texteEtat;

    const auto fautifs = m.envoisFautifs();
    EXPECT_TRUE(fautifs.empty()) << fautifs.size() << " values sent that a peer could not take, first: " << fautifs.front();
    const auto apres = m.table();
    EXPECT_TRUE(apres == avant || m.etat().texteEtat.contains("Attention"))
        << ecarts(avant, apres) << "\n" << m.etat().texteEtat << "\n" << journal;
}

INSTANTIATE_TEST_SUITE_P(Cas, FreresHostiles, testing::ValuesIn(cas()), NomDuCas());

// The whole automatic mix of a 12-track session with every kind of sibling:
// listen, propose, apply, every correction round, the comparison, then
// Annuler. What users are promised at the end: the loudness they chose, the
// true peak under the clipper's ceiling, the kick where the level round puts
// it, and, once they cancel, every parameter and fader as they were.

#include "SessionEcoute.h"
#include "studio/Session.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace essai;

namespace
{
struct Variante
{
    const char* nom;
    int style = 0;           // the processor's style setting, 0 automatic
    float cible = -14.0f;    // its loudness target
    studio::ChaineMaster master;
    studio::PistesSession pistes = {};
};

std::ostream& operator<<(std::ostream& os, const Variante& v) { return os << v.nom; }

const Variante VARIANTES[] = {
    { "styleAuto", 0, -14.0f, {} },
    { "styleRock", 5, -14.0f, {} },
    { "cibleParDefaut", 0, -11.5f, {} },
    { "sansColle", 0, -14.0f, { true, false } },
    { "sansFreresAuMaster", 0, -14.0f, { false, false } },
    // The rounds move these tracks' faders through the companion: Annuler
    // puts them back with the rest.
    { "pistesSansNuvorel", 0, -14.0f, {}, { { "Guitar L", "Keys" }, false } },
};

// Early ends of the final volume that the journal documents: the loudness
// then stays where the clipper could take it.
const char* const FINS_DOCUMENTEES[] = {
    "Volume final : ",
    "Ton mix arrive très bas sur le master",
    "Ton mix est déjà plus fort que le volume visé",
    "Crestok ne limite pas",
    "Pour régler le volume final, Quendril doit être APRÈS Crestok",
};

// The groups of the balance round's last line, each with its level from the
// kick and its target: {{label, level}, target}.
std::vector<std::pair<std::pair<std::string, double>, double>> groupesMesures(const juce::StringArray& journal)
{
    const std::pair<const char*, double> cibles[] = {
        { "caisse claire", -10.1 }, { "charleys", -15.8 }, { "basse", -0.3 }, { "voix", -6.8 }, { "musique", -9.2 },
    };
    const auto debut = utf8("Équilibre mesuré avec les compresseurs (dB du kick) : ");
    std::vector<std::pair<std::pair<std::string, double>, double>> groupes;
    for (const auto& ligne : journal)
    {
        if (! ligne.startsWith(debut))
            continue;
        const auto groupesTexte = ligne.fromFirstOccurrenceOf(debut, false, false);
        for (const auto& [nom, cible] : cibles)
        {
            if (! groupesTexte.contains(nom))
                continue;
            // "caisse claire −10,7, charleys −15,4, …": the number after the label.
            const auto texte = groupesTexte.fromFirstOccurrenceOf(nom, false, false)
                                   .upToFirstOccurrenceOf(", ", false, false)
                                   .trimCharactersAtEnd(".")
                                   .trim()
                                   .replace(utf8("−"), "-")
                                   .replace(",", ".");
            groupes.push_back({ { nom, texte.getDoubleValue() }, cible });
        }
    }
    return groupes;
}

struct MixEntier : SessionEcoute
{
    explicit MixEntier(const Variante& v)
    {
        studio::monterSession(s, v.master, v.pistes);
        s.processeur->styleMix = v.style;
        s.processeur->cibleLufs = v.cible;
    }

    // The highest sample peak a sibling reports over `ms` of playing.
    double creteSur(const studio::Frere& f, double ms)
    {
        double crete = -200.0;
        const double fin = s.horloge.maintenantMs() + ms;
        while (s.horloge.maintenantMs() < fin)
        {
            s.pas();
            if (f.derniereMesure.hasProperty("crete"))
                crete = std::max(crete, (double) f.derniereMesure["crete"]);
        }
        return crete;
    }
};

class MixEntierAuStudio : public testing::TestWithParam<Variante>
{
};
} // namespace

TEST_P(MixEntierAuStudio, ConvergePuisAnnulerRemetTout)
{
    const auto& v = GetParam();
    MixEntier m(v);
    auto& chef = m.chef();
    const auto avant = m.table();

    chef.lancer();
    ASSERT_TRUE(m.jusquAuRepos(600000.0));
    ASSERT_EQ(m.etat().phase, Phase::PropositionPrete) << m.etat().texteEtat;
    chef.ecouterApres();
    ASSERT_TRUE(m.jusquAuRepos(600000.0));
    ASSERT_EQ(m.etat().phase, Phase::Fini) << m.etat().texteEtat;
    EXPECT_FALSE(m.etat().echoue);
    EXPECT_EQ(chef.valeursNonSauvees(), 0);
    const auto journal = m.etat().journal.joinIntoString("\n");

    // The balance round runs only when the style is automatic, and brings
    // each group within 1 dB of where finished mixes hold it from the kick.
    EXPECT_EQ(m.journalContient("Équilibre mesuré avec les compresseurs"), v.style == 0) << journal;
    const auto groupes = groupesMesures(m.etat().journal);
    EXPECT_EQ(groupes.size(), v.style == 0 ? 5u : 0u) << journal;
    for (const auto& [groupe, cible] : groupes)
        EXPECT_NEAR(groupe.second, cible, 1.0) << groupe.first << "\n" << journal;

    // The kick where the level round put it, heard over a bar after its fader.
    auto* kick = m.frere(cat::NUVOREL, "Kick");
    ASSERT_NE(kick, nullptr);
    EXPECT_NEAR(m.creteSur(*kick, 2000.0) + m.s.console.pistes.front().db(), -12.0, 1.0) << journal;

    // Once the analyser holds 3 s of the finished mix: the loudness chosen,
    // unless the journal says why not, and the true peak under the ceiling.
    // The last round leaves the loudness up to 0.3 dB over the target on the
    // 3 s it last read, and another 3 s of this loop reads up to about
    // 0.35 dB louder: above the target, that much more is still on target.
    m.s.avancer(3500.0);
    const auto direct = m.s.hote->copierMesures().direct;
    const bool finDocumentee = std::any_of(std::begin(FINS_DOCUMENTEES), std::end(FINS_DOCUMENTEES),
                                           [&](const char* debut) { return m.journalContient(debut); });
    if (v.master.freres)
    {
        if (! finDocumentee)
        {
            const double cible = std::min((double) v.cible, -11.4);
            EXPECT_GE(direct.lufs, cible - 0.5) << journal;
            EXPECT_LE(direct.lufs, cible + 0.3 + 0.35) << journal;
        }
        EXPECT_LE(direct.crete, -1.2 + 0.1) << journal;
    }

    chef.annuler();
    ASSERT_TRUE(m.jusquAuRepos());
    EXPECT_EQ(m.etat().phase, Phase::Repos);
    EXPECT_EQ(m.table(), avant) << ecarts(avant, m.table());
}

INSTANTIATE_TEST_SUITE_P(Variantes, MixEntierAuStudio, testing::ValuesIn(VARIANTES),
                         [](const testing::TestParamInfo<Variante>& cas) { return std::string(cas.param.nom); });

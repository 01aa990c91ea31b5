// The mix gauges the conductor checks: the target zones it reads from the
// processor, and one reading of every gauge with the labels, in order, of
// what is out of the green.

#include "MixAuVert.h"
#include "NomDuCas.h"
#include "chefmix/JaugesMix.h"
#include "studio/HoteStudio.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using chefmix::jauger;
using tirvane::Mesures;

namespace
{
// The reference-to-array parameter accepts exactly six zones, so a profile of another length does
// not compile. The copy is needed because a std::array cannot be initialised from a built-in
// array.
std::array<tirvane::Zone, 6> profil(const tirvane::Zone (&zones)[6])
{
    std::array<tirvane::Zone, 6> z {};
    for (std::size_t i = 0; i < 6; ++i)
        z[i] = zones[i];
    return z;
}

const auto ZONES = profil(tirvane::PROFIL_VOIX);

using essai::milieu;
using essai::mixAuVert;


// Zones 0..n-1 at the top edge of their range (gauge 115, score 85), the
// others 0.05 dB beyond it (gauge 116, score 84).
void auBord(Mesures& m, int nAuBord)
{
    // With nAuBord = 3 the scores add up to 3 × 85 + 3 × 84 = 507, a mean of 84.5; with 2 they add
    // up to 506, about 84.3, which rounds to 84 and falls out of the green.
    for (int i = 0; i < 6; ++i)
        m.bandes[i] = ZONES[(std::size_t) i].max + (i < nAuBord ? 0.0 : 0.05);
}

// The labels hold accents and a typographic minus sign, so their bytes must be decoded as UTF-8
// before they are compared.
juce::String u(const char* texte) { return juce::String::fromUTF8(texte); }

// One change made to a mix that is all green, and the red labels it must give, in order. An empty
// list means that nothing may turn red.
struct CasJauges
{
    const char* nom;
    std::function<void(Mesures&)> changer;
    bool avecVoix;
    std::vector<const char*> rouges;
};

// GoogleTest finds this by argument lookup and shows the case's name instead of its raw bytes.
void PrintTo(const CasJauges& cas, std::ostream* os) { *os << cas.nom; }

// Keep the all-red case last: PositionsEtDrapeaux picks it by its place at the end of the table.
const CasJauges CAS_JAUGES[] = {
    { "ToutAuVert", [](Mesures&) {}, true, {} },
    { "RienDeMesureResteVert",
      [](Mesures& m) {
          m.lufs = tirvane::PAS_UN_NOMBRE;
          m.crete = tirvane::MOINS_INFINI;
          m.facteurCrete = tirvane::PAS_UN_NOMBRE;
          m.correlation = tirvane::PAS_UN_NOMBRE;
      },
      true, {} },
    { "MonoCorrelationToujoursVerte",
      [](Mesures& m) {
          // 0.1 is below the 0.2 reported red in JusteAuDelaDesLimites, so it is the mono flag
          // that must keep this gauge green.
          m.stereo = false;
          m.correlation = 0.1;
      },
      true, {} },
    { "AuxLimitesToutEstVert",
      [](Mesures& m) {
          // The limits themselves count as green: a peak of -1.0 passes and -0.9 does not, a crest
          // factor of 9.0 passes and 8.9 does not.
          m.lufs = -11.0;
          m.crete = -1.0;
          m.facteurCrete = 9.0;
          m.correlation = 0.95;
      },
      true, {} },
    { "JusteAuDelaDesLimites",
      [](Mesures& m) {
          // The first three labels use a decimal comma and one decimal; correlation keeps a point
          // and two decimals, so 0.2 reads 0.20.
          m.lufs = -18.1;
          m.crete = -0.9;
          m.facteurCrete = 8.9;
          m.correlation = 0.2;
      },
      true,
      { "Loudness −18,1 LUFS", "Crête vraie −0,9 dB", "Facteur de crête 8,9 dB", "Corrélation mono 0.20" } },
    { "CorrelationTropMonoAvecUnPoint", [](Mesures& m) { m.correlation = 0.97; }, true, { "Corrélation mono 0.97" } },
    // Scores 85, 85, 85, 84, 84, 84: a mean of 84.5 rounds to 85.
    { "Score845ArrondiA85", [](Mesures& m) { auBord(m, 3); }, true, {} },
    { "Score84SousLeVert", [](Mesures& m) { auBord(m, 2); }, true, { "Équilibre général" } },
    { "UneZoneHorsDuVert", [](Mesures& m) { m.bandes[5] = ZONES[5].max + 1.0; }, true, { "Aigus 135 %" } },
    { "PresenceIgnoreeSansVoix", [](Mesures& m) { m.hautMedium = -10.0; }, false, {} },
    { "PresenceRougeAvecVoix", [](Mesures& m) { m.hautMedium = -10.0; }, true, { "Présence des voix" } },
    { "SansSpectreLesControlesSontVerts",
      [](Mesures& m) {
          // Side bass and low-mids at 0.0 are above the -6.6 and -3.0 that are red in the last
          // case; the invalid spectrum must silence them.
          m.spectreValide = false;
          m.basseLaterale = 0.0;
          m.basMedium = 0.0;
          m.hautMedium = 0.0;
      },
      true, {} },
    { "ToutRougeDansLOrdre",
      [](Mesures& m) {
          // PositionsEtDrapeaux also expects gauges 0 and 149 from these two bands, so change both
          // tests together.
          m.bandes[0] = milieu(ZONES[0]) - 10.0;
          m.bandes[4] = -13.3;
          m.basseLaterale = -6.6;
          m.basMedium = -3.0;
          m.hautMedium = -10.0;
          m.lufs = -9.0;
          m.crete = -0.5;
          m.facteurCrete = 6.0;
          m.correlation = 0.97;
      },
      true,
      { "Sub 0 %", "Présence 149 %", "Équilibre général", "Basse en mono", "Clarté du bas-médium",
        "Présence des voix", "Loudness −9,0 LUFS", "Crête vraie −0,5 dB", "Facteur de crête 6,0 dB",
        "Corrélation mono 0.97" } },
};

struct Jauger : testing::TestWithParam<CasJauges>
{
};
} // namespace

TEST_P(Jauger, RougesDansLOrdre)
{
    const auto& cas = GetParam();
    Mesures m = mixAuVert();
    cas.changer(m);
    juce::StringArray attendus;
    for (const char* r : cas.rouges)
        attendus.add(u(r));
    // Joining the labels checks content, count and order in one comparison, and a failure prints
    // both whole lists.
    EXPECT_EQ(jauger(m, ZONES, cas.avecVoix).rouges.joinIntoString(" | "), attendus.joinIntoString(" | "));
}

INSTANTIATE_TEST_SUITE_P(Cas, Jauger, testing::ValuesIn(CAS_JAUGES), NomDuCas());

TEST(JaugerMix, PositionsEtDrapeaux)
{
    Mesures m = mixAuVert();
    auBord(m, 3);
    auto j = jauger(m, ZONES, true);
    // Gauges at 116 are past the edge, yet the Score845ArrondiA85 case expects no red label for
    // them.
    EXPECT_EQ(j.positions, (std::array<int, 6> { 115, 115, 115, 116, 116, 116 }));
    for (bool ok : { j.okBasseMono, j.okBasMedium, j.okPresence, j.okLoudness, j.okCreteVraie, j.okFacteurCrete,
                     j.okCorrelation })
        EXPECT_TRUE(ok);

    // Start again from the green mix, or the band values set by auBord would leak into the all-red
    // half.
    m = mixAuVert();
    CAS_JAUGES[std::size(CAS_JAUGES) - 1].changer(m);
    j = jauger(m, ZONES, true);
    EXPECT_EQ(j.positions[0], 0);
    EXPECT_EQ(j.positions[4], 149);
    for (bool ok : { j.okBasseMono, j.okBasMedium, j.okPresence, j.okLoudness, j.okCreteVraie, j.okFacteurCrete,
                     j.okCorrelation })
        EXPECT_FALSE(ok);
}

namespace
{
// The reference gives the zones only when it is ready and its bands are valid; otherwise the voice
// flag chooses the profile.
struct CasZones
{
    const char* nom;
    bool prete;
    bool bandesValides;
    bool voix;
    const tirvane::Zone* attendues; // nullptr: the reference ±1 dB
};

void PrintTo(const CasZones& cas, std::ostream* os) { *os << cas.nom; }

const CasZones CAS_ZONES[] = {
    { "ReferencePrete", true, true, true, nullptr },
    { "ReferenceEnCoursOuEchoueeVoix", false, true, true, tirvane::PROFIL_VOIX },
    { "ReferenceEnCoursOuEchoueeInstru", false, true, false, tirvane::PROFIL_INSTRU },
    { "ReferenceSansZones", true, false, false, tirvane::PROFIL_INSTRU },
};

struct Zones : testing::TestWithParam<CasZones>
{
};
} // namespace

TEST_P(Zones, ReferenceOuProfil)
{
    const auto& cas = GetParam();
    tirvane::HorlogeManuelle horloge(0.0);
    studio::Hote hote(horloge);
    hote.voix = cas.voix;
    hote.reference.prete = cas.prete;
    hote.reference.mesures.bandesValides = cas.bandesValides;
    // Six different values, so zones in the wrong order would show. They are set even when the
    // flags rule the reference out, so a fallback must come from the flags.
    const double parts[6] = { -5.0, -4.0, -9.0, -11.0, -18.0, -20.0 };
    for (int i = 0; i < 6; ++i)
        hote.reference.mesures.bandes[i] = parts[i];

    const auto zones = chefmix::zonesAffichees(hote);
    for (std::size_t i = 0; i < 6; ++i)
    {
        // A reference band at -5.0 must give the zone -6.0 to -4.0.
        const tirvane::Zone attendue = cas.attendues != nullptr ? cas.attendues[i] : tirvane::Zone { parts[i] - 1.0, parts[i] + 1.0 };
        EXPECT_DOUBLE_EQ(zones[i].min, attendue.min) << i;
        EXPECT_DOUBLE_EQ(zones[i].max, attendue.max) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, Zones, testing::ValuesIn(CAS_ZONES), NomDuCas());

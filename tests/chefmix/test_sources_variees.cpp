// The studio's recorded parts read as recorded tracks do: a loudness over
// 2.5 s, taken at points along the 8 s loop, moves by a few dB or more (a
// fill, a rest, a louder chorus) where the steady sources move by under
// 2 dB; each turn of four bars is the next one's, so the console's 8 s cycle
// plays the whole part; their spectra sit where the instruments' do, as the
// proposal weighs zones against each other. And the bus a session sends its
// drums to sums them as a host's bus does.

#include "studio/Dsp.h"
#include "studio/Studio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

using studio::Instrument;

namespace
{
constexpr int FENETRES = 32;
constexpr auto LONGUEUR_FENETRE = (std::int64_t) (2.5 * studio::FREQUENCE);

// One turn of the source as the console plays it, block by block.
std::vector<float> unTour(Instrument instrument)
{
    const studio::Source source(instrument, 7919u + 3u);
    std::vector<float> v((std::size_t) studio::TOUR, 0.0f);
    for (std::int64_t k = 0; k < studio::TOUR; k += studio::Console::TAILLE_BLOC)
        source.ajouter(k, studio::Console::TAILLE_BLOC, v.data() + k);
    return v;
}

// The mean power of 2.5 s windows starting at 32 evenly spaced points of the
// turn, each wrapping round as the console's cycle does.
std::vector<double> puissancesFenetres(const std::vector<float>& tour)
{
    const auto n = (std::int64_t) tour.size();
    std::vector<double> cumul((std::size_t) (2 * n + 1), 0.0);
    for (std::int64_t k = 0; k < 2 * n; ++k)
    {
        const double x = tour[(std::size_t) (k % n)];
        cumul[(std::size_t) k + 1] = cumul[(std::size_t) k] + x * x;
    }
    std::vector<double> p;
    for (int j = 0; j < FENETRES; ++j)
    {
        const std::int64_t debut = j * n / FENETRES;
        const double energie = cumul[(std::size_t) (debut + LONGUEUR_FENETRE)] - cumul[(std::size_t) debut];
        p.push_back(energie / (double) LONGUEUR_FENETRE);
    }
    return p;
}

struct Variation
{
    const char* nom;
    Instrument instrument;
    // The spread (dB) of the windows that sound: at least `ecartMin` for a
    // recorded part, at most `ecartMax` for a steady source.
    double ecartMin, ecartMax;
    // Windows of digital silence, at least.
    int muettesMin;
};

std::ostream& operator<<(std::ostream& os, const Variation& v) { return os << v.nom; }

constexpr double SANS_BORNE = 1000.0;

const Variation VARIATIONS[] = {
    { "kickDedans", Instrument::KickDedans, 2.5, SANS_BORNE, 0 },
    { "kickDehors", Instrument::KickDehors, 2.5, SANS_BORNE, 0 },
    { "caisseFantomes", Instrument::CaisseFantomes, 3.0, SANS_BORNE, 0 },
    { "caisseDessous", Instrument::CaisseDessous, 3.0, SANS_BORNE, 0 },
    { "caisseRim", Instrument::CaisseRim, 3.0, SANS_BORNE, 0 },
    { "tomAigu", Instrument::TomAigu, 10.0, SANS_BORNE, 12 },
    { "tomMedium", Instrument::TomMedium, 10.0, SANS_BORNE, 12 },
    { "tomBasse", Instrument::TomBasse, 10.0, SANS_BORNE, 12 },
    { "overheadGauche", Instrument::OverheadGauche, 3.0, SANS_BORNE, 0 },
    { "overheadDroit", Instrument::OverheadDroit, 3.0, SANS_BORNE, 0 },
    { "piece", Instrument::Piece, 2.0, SANS_BORNE, 0 },
    { "basseJouee", Instrument::BasseJouee, 4.0, SANS_BORNE, 0 },
    { "basseAmpli", Instrument::BasseAmpli, 4.0, SANS_BORNE, 0 },
    { "guitareSections", Instrument::GuitareSections, 6.0, SANS_BORNE, 0 },
    { "voixPhrases", Instrument::VoixPhrases, 10.0, SANS_BORNE, 0 },
    { "choeur", Instrument::Choeur, 6.0, SANS_BORNE, 6 },
    // The steady sources, which every older test relies on as they are.
    { "kick", Instrument::Kick, 0.0, 2.0, 0 },
    { "caisseClaire", Instrument::CaisseClaire, 0.0, 2.0, 0 },
    { "charley", Instrument::Charley, 0.0, 2.0, 0 },
    { "basse", Instrument::Basse, 0.0, 2.0, 0 },
    { "voix", Instrument::Voix, 0.0, 2.0, 0 },
    { "guitare", Instrument::Guitare, 0.0, 2.0, 0 },
    { "nappe", Instrument::Nappe, 0.0, 2.0, 0 },
};

class SourcesVariees : public testing::TestWithParam<Variation>
{
};
} // namespace

TEST_P(SourcesVariees, LaSonieDesFenetresVarieCommeUnePisteEnregistree)
{
    const auto& cas = GetParam();
    const auto tour = unTour(cas.instrument);
    double crete = 0.0;
    for (const float x : tour)
        crete = std::max(crete, (double) std::fabs(x));
    EXPECT_LT(crete, 1.0); // a raw track does not clip

    double bas = 1e300, haut = 0.0;
    int muettes = 0;
    for (const double p : puissancesFenetres(tour))
    {
        if (p == 0.0)
        {
            ++muettes;
            continue;
        }
        bas = std::min(bas, p);
        haut = std::max(haut, p);
    }
    ASSERT_GT(haut, 0.0);
    const double ecart = 10.0 * std::log10(haut / bas);
    EXPECT_GE(ecart, cas.ecartMin);
    EXPECT_LE(ecart, cas.ecartMax);
    EXPECT_GE(muettes, cas.muettesMin);
}

INSTANTIATE_TEST_SUITE_P(Sources, SourcesVariees, testing::ValuesIn(VARIATIONS),
                         [](const testing::TestParamInfo<Variation>& cas) { return std::string(cas.param.nom); });

// Every recorded part is a function of its place in the turn: any turn, and
// any position however far the play head goes (past what the steady sources
// keep in memory), plays the same samples.
TEST(SourcesVarieesTour, ChaqueTourRejoueLeMeme)
{
    for (const auto& cas : VARIATIONS)
    {
        if (! studio::joueUnTour(cas.instrument))
            continue;
        SCOPED_TRACE(cas.nom);
        const studio::Source source(cas.instrument, 5u);
        for (std::int64_t k = -studio::TOUR; k < 2 * studio::TOUR; k += 997)
            ASSERT_EQ(source.echantillon(k), source.echantillon(k + studio::TOUR)) << k;

        constexpr int N = 4800;
        std::vector<float> debut(N, 0.0f), loin(N, 0.0f);
        source.ajouter(12345, N, debut.data());
        source.ajouter(100 * studio::TOUR + 12345, N, loin.data());
        EXPECT_EQ(debut, loin);
    }
}


// The guitar's chorus is 6 to 8 dB louder than its verse.
TEST(SourcesVarieesSections, LeRefrainDeLaGuitareEstPlusFort)
{
    const auto tour = unTour(Instrument::GuitareSections);
    double couplet = 0.0, refrain = 0.0;
    for (std::size_t k = 0; k < tour.size(); ++k)
        (k < tour.size() / 2 ? couplet : refrain) += (double) tour[k] * tour[k];
    const double ecart = 10.0 * std::log10(refrain / couplet);
    EXPECT_GE(ecart, 6.0);
    EXPECT_LE(ecart, 8.0);
}

namespace
{
enum Zone
{
    Sub,
    Basses,
    BasMedium,
    Medium,
    Presence,
    Aigus,
};

// The six zone shares (dB of their sum) a volume-and-EQ sibling reports
// after one turn of the source, computed once per instrument.
const std::array<double, 6>& zones(Instrument instrument)
{
    static std::map<Instrument, std::array<double, 6>> deja;
    const auto trouve = deja.find(instrument);
    if (trouve != deja.end())
        return trouve->second;
    const auto tour = unTour(instrument);
    studio::dsp::Mesureur m;
    for (std::size_t k = 0; k < tour.size(); k += studio::Console::TAILLE_BLOC)
        m.sortie(tour.data() + k, tour.data() + k, studio::Console::TAILLE_BLOC);
    return deja[instrument] = m.clore().bandes;
}

// Zone `za` of `a` over zone `zb` of `b` by at least `ecart` dB.
struct Relief
{
    const char* nom;
    Instrument a;
    Zone za;
    Instrument b;
    Zone zb;
    double ecart;
};

std::ostream& operator<<(std::ostream& os, const Relief& r) { return os << r.nom; }

const Relief RELIEFS[] = {
    { "kickDedansClaqueDavantage", Instrument::KickDedans, Presence, Instrument::KickDehors, Presence, 15.0 },
    { "kickDehorsPlusGrave", Instrument::KickDehors, Sub, Instrument::KickDedans, Sub, 3.0 },
    { "caisseDessousPlusBrillante", Instrument::CaisseDessous, Aigus, Instrument::CaisseFantomes, Aigus, 6.0 },
    // As the steady snare: its wires fill the presence zone, not the hats'.
    { "filsDeCaisseSousSixKilohertz", Instrument::CaisseFantomes, Presence, Instrument::CaisseFantomes, Aigus, 3.0 },
    { "tomBassePlusGraveQueTomAigu", Instrument::TomBasse, Basses, Instrument::TomAigu, Basses, 10.0 },
    { "tomBasseDansLesBasses", Instrument::TomBasse, Basses, Instrument::TomBasse, Medium, 20.0 },
    { "basseAmpliPlusDeMedium", Instrument::BasseAmpli, Medium, Instrument::BasseJouee, Medium, 10.0 },
    { "overheadsCymbalesDevant", Instrument::OverheadDroit, Aigus, Instrument::OverheadDroit, Basses, 3.0 },
    { "piecePlusSombreQueOverheads", Instrument::OverheadGauche, Aigus, Instrument::Piece, Aigus, 10.0 },
};

class SourcesVarieesSpectres : public testing::TestWithParam<Relief>
{
};
} // namespace

TEST_P(SourcesVarieesSpectres, LesZonesSuiventLInstrument)
{
    const auto& r = GetParam();
    EXPECT_GE(zones(r.a)[(std::size_t) r.za] - zones(r.b)[(std::size_t) r.zb], r.ecart);
}

INSTANTIATE_TEST_SUITE_P(Reliefs, SourcesVarieesSpectres, testing::ValuesIn(RELIEFS),
                         [](const testing::TestParamInfo<Relief>& cas) { return std::string(cas.param.nom); });

// A bus sums the tracks sent to it, after their faders, through its own
// fader into the master; a soloed member is heard through it alone, a
// soloed bus brings all its members.
TEST(StudioBus, UnBusSommeSesPistes)
{
    studio::Studio s;
    const int kick = s.ajouterPiste("Kick", Instrument::Kick, -3.0).id;
    const int caisse = s.ajouterPiste("Snare", Instrument::CaisseClaire, -1.0, 0.3f).id;
    s.ajouterPiste("Bass", Instrument::Basse, -4.0);
    auto& bus = s.ajouterBus("Drum Bus", { kick, caisse });
    auto& c = s.console;
    c.lire(true);

    // The master over the first second, both channels.
    const auto master = [&c]
    {
        constexpr int N = 48000;
        std::vector<float> g(N), d(N);
        c.position = 0;
        for (int k = 0; k < N; k += studio::Console::TAILLE_BLOC)
            c.rendre(g.data() + k, d.data() + k, studio::Console::TAILLE_BLOC);
        g.insert(g.end(), d.begin(), d.end());
        return g;
    };
    // The same with the drums sent straight to the master.
    const auto direct = [&]
    {
        c.piste(kick)->sortie = c.piste(caisse)->sortie = 0;
        auto m = master();
        c.piste(kick)->sortie = c.piste(caisse)->sortie = bus.id;
        return m;
    };
    const auto pareil = [](const std::vector<float>& a, const std::vector<float>& b)
    {
        for (std::size_t i = 0; i < a.size(); ++i)
            if (! (std::fabs(a[i] - b[i]) <= 1e-6f))
                return testing::AssertionFailure() << "échantillon " << i << " : " << a[i] << " contre " << b[i];
        return testing::AssertionSuccess();
    };

    const auto tout = direct();
    c.remettreSorties();
    EXPECT_TRUE(pareil(master(), tout)) << "bus à 0 dB";
    const auto puissance = [&c](int id) { return std::pow(10.0, c.piste(id)->niveauSortieDb() / 10.0); };
    EXPECT_NEAR(bus.niveauSortieDb(), 10.0 * std::log10(puissance(kick) + puissance(caisse)), 0.5);

    // Its fader scales what its members bring, and only that.
    bus.valeur = 0;
    const auto sansBatterie = master();
    bus.valeur = studio::valeurDeDb(-6.0);
    const auto moinsSix = master();
    bus.valeur = 1000;
    const auto g = (float) std::pow(10.0, studio::dbDeValeur(studio::valeurDeDb(-6.0)) / 20.0);
    std::vector<float> attendu(tout.size());
    for (std::size_t i = 0; i < tout.size(); ++i)
        attendu[i] = sansBatterie[i] + g * (tout[i] - sansBatterie[i]);
    EXPECT_TRUE(pareil(moinsSix, attendu)) << "bus à −6 dB";

    c.piste(caisse)->solo = true;
    const auto caisseSeule = direct();
    EXPECT_TRUE(pareil(master(), caisseSeule)) << "caisse seule";
    c.piste(caisse)->solo = false;

    c.piste(kick)->solo = c.piste(caisse)->solo = true;
    const auto batterieSeule = direct();
    c.piste(kick)->solo = c.piste(caisse)->solo = false;
    bus.solo = true;
    EXPECT_TRUE(pareil(master(), batterieSeule)) << "bus seul";
}

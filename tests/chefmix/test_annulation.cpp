// The undo promise over generated sessions: a run is cut at a random moment
// (the user stops; the companion goes silent, refuses or leaves; a sibling
// leaves; playback stops), then the user goes on as far as the conductor
// lets them: applies, switches between before and after, keeps or cancels.
// Whatever happened, every sibling's parameters and every fader end as they
// were before the run, or exactly as the proposal left them when kept; and
// the conductor never says all is back when something could not be.

#include "SessionEcoute.h"

#include <gtest/gtest.h>

#include <random>

using namespace essai;
using studio::Instrument;

namespace
{
enum class Panne
{
    Arret,
    CompagnonMuet,
    CompagnonRefuse,
    CompagnonParti,
    FrereParti,
    LectureArretee,
};

const char* const NOMS_PANNES[] = { "Arret", "CompagnonMuet", "CompagnonRefuse", "CompagnonParti", "FrereParti", "LectureArretee" };

struct Scenario
{
    Panne panne;
    Phase phase;       // the breakdown comes once the run is in this phase…
    double delaiMs;    // …this long after it got there
    int bascules;      // before/after switches in the comparison
    bool annulerTot;   // cancel the proposal instead of applying it
    bool garder;       // keep at the end, else cancel
    std::uint32_t graine;
    std::size_t frere; // which sibling leaves (FrereParti)

    std::string nom(int cas) const
    {
        return "Cas" + std::to_string(cas) + "_" + NOMS_PANNES[(int) panne] + "_Phase" + std::to_string((int) phase) + "_Plus"
               + std::to_string((int) delaiMs) + "ms";
    }
};

Scenario scenario(int cas)
{
    std::mt19937 hasard(9001u + (std::uint32_t) cas);
    Scenario s;
    // Each kind of breakdown in eight of the phases where the run waits for
    // the host, the companion, the user or the siblings, each kind in other ones.
    const Phase phases[] = { Phase::AttenteLecture, Phase::EcouteMixTelQuel, Phase::EcouteMixEntier,
                             Phase::AttenteSolo,    Phase::EcoutePiste,      Phase::AttenteSolosOff,
                             Phase::PropositionPrete, Phase::EcouteApres,    Phase::Compression,
                             Phase::Equilibre,      Phase::Couleur,          Phase::Niveau,
                             Phase::Multibande,     Phase::Colle,            Phase::Volume,
                             Phase::Verification,   Phase::Fini };
    s.panne = (Panne) (cas % 6);
    s.phase = phases[(7 * (cas / 6) + cas % 6) % 17];
    s.delaiMs = std::floor(std::uniform_real_distribution<double>(0.0, 2500.0)(hasard));
    s.bascules = std::uniform_int_distribution<int>(0, 3)(hasard);
    s.garder = std::uniform_int_distribution<int>(0, 1)(hasard) == 1;
    s.annulerTot = std::uniform_int_distribution<int>(0, 3)(hasard) == 0;
    s.graine = hasard();
    s.frere = (std::size_t) std::uniform_int_distribution<int>(0, 1000)(hasard);
    return s;
}

// Three tracks and the master with every kind of sibling.
struct Session : SessionEcoute
{
    explicit Session(const Scenario& sc) : SessionEcoute(studio::Studio::Options { 1000.0, 50.0, 10.0, sc.graine })
    {
        const int kick = s.ajouterPiste("Kick", Instrument::Kick, -4.0).id;
        const int basse = s.ajouterPiste("Bass", Instrument::Basse, -5.0).id;
        const int voix = s.ajouterPiste("Lead Vocal", Instrument::Voix, -2.0).id;
        for (const char* produit : { cat::NUVOREL, cat::RESQUIN, cat::THWAKOR, cat::GATREL })
            s.ajouterFrere(produit, kick);
        for (const char* produit : { cat::FULGRIN, cat::SPANVEL, cat::SHIVREL, cat::WARMUND })
            s.ajouterFrere(produit, basse);
        for (const char* produit :
             { cat::NUVOREL, cat::RESQUIN, cat::HUSHVEN, cat::GATREL, cat::LUMBREL, cat::SIBRAK, cat::PITROV, cat::DROVANK })
            s.ajouterFrere(produit, voix);
        for (const char* produit : { cat::NUVOREL, cat::SPANVEL, cat::SPLINOR, cat::GLORVIN, cat::CRESTOK })
            s.ajouterFrere(produit, 0);
        s.brancherCompagnon();
        // Faders take the time a host takes, so a breakdown can find them moving.
        s.compagnon.latences[cat::FADERS] = 1500.0;
        s.compagnon.latences[cat::PLACER] = 500.0;
        s.avancer(100.0);
    }
};

class Annulation : public testing::TestWithParam<int>
{
};
} // namespace

TEST_P(Annulation, ToutRevientOuResteCommeLaPropositionLAMis)
{
    const auto sc = scenario(GetParam());
    Session session(sc);
    auto& s = session.s;
    auto& chef = session.chef();
    auto& compagnon = s.compagnon;
    const auto avant = session.table();
    studio::Frere* parti = nullptr;
    Table apres;
    bool enApres = false, panneFaite = false, fini = false;
    // The user takes a moment before each click, so a breakdown can find
    // the run resting too.
    constexpr double REFLEXION_MS = 800.0;
    double reposDepuis = -1.0;
    int bascules = sc.bascules;

    double moment = -1.0;
    chef.lancer();
    for (int garde_fou = 0; ! fini && garde_fou < 20000; ++garde_fou)
    {
        if (moment < 0.0 && session.etat().phase == sc.phase)
            moment = s.horloge.maintenantMs() + sc.delaiMs;
        if (! panneFaite && moment >= 0.0 && s.horloge.maintenantMs() >= moment)
        {
            panneFaite = true;
            switch (sc.panne)
            {
                case Panne::Arret: chef.arreter(); break;
                case Panne::CompagnonMuet: compagnon.silence = true; break;
                case Panne::CompagnonRefuse: compagnon.refuser = true; break;
                case Panne::CompagnonParti: compagnon.partirA = s.horloge.maintenantMs(); break;
                case Panne::FrereParti:
                    parti = s.freres[sc.frere % s.freres.size()].get();
                    s.debrancher(*parti);
                    break;
                case Panne::LectureArretee: s.console.lire(false); break;
            }
        }
        if (! session.auRepos())
        {
            reposDepuis = -1.0;
            s.pas();
            continue;
        }
        if (reposDepuis < 0.0)
            reposDepuis = s.horloge.maintenantMs();
        s.pas(); // what the conductor last sent reaches the peers
        const auto& e = session.etat();
        if (e.phase != Phase::Repos && s.horloge.maintenantMs() - reposDepuis < REFLEXION_MS)
            continue;
        reposDepuis = -1.0;
        if (e.phase == Phase::Repos)
            fini = true;
        else if (e.phase == Phase::PropositionPrete && sc.annulerTot)
            chef.annuler();
        else if (e.phase == Phase::PropositionPrete)
            chef.ecouterApres();
        else if (e.echoue)
        {
            // Failed in the comparison: the way back is still offered, and
            // taken once the companion is there again.
            compagnon.silence = false;
            if (chef.compagnon() == 0)
                s.brancherCompagnon();
            chef.annuler();
        }
        else
        {
            // A side is in place: it must be exactly that side.
            const auto maintenant = session.table(parti);
            if (! enApres)
            {
                enApres = true;
                apres = maintenant;
                for (const auto& v : chef.instantaneApres)
                    for (const auto& f : s.freres)
                        if (f.get() != parti && s.numeroDe(*f) == v.numero)
                        {
                            EXPECT_EQ((float) f->brut(v.parametre), v.valeur) << f->produit << "." << v.parametre;
                        }
            }
            const auto cote = session.sans(e.propositionEnPlace ? apres : avant, parti);
            EXPECT_EQ(maintenant, cote) << ecarts(cote, maintenant);
            if (bascules-- > 0)
                chef.placer(! e.propositionEnPlace);
            else if (sc.garder)
                chef.garder();
            else
                chef.annuler();
        }
    }
    ASSERT_TRUE(fini) << session.etat().texteEtat;
    const auto& e = session.etat();
    EXPECT_FALSE(chef.minuterieActive());

    // Faders moved by a companion that then went silent, or already placed
    // when the correction rounds gave up (playback left stopped), are not
    // put back by the conductor: the text says so, and only then do they differ.
    const bool fadersLaisses = e.texteEtat.contains(utf8("des faders : vérifie-les"))
                               || e.texteEtat.contains(utf8("pour les faders, Cmd+Z"));
    // Kept (a keep may end as a cancel when placing the after side failed).
    const bool garde = e.texteEtat.startsWith(utf8("C'est gardé"));
    const auto attendu = session.sans(garde ? apres : avant, parti);
    auto obtenu = session.table(parti);
    if (fadersLaisses)
        obtenu.faders = attendu.faders;
    EXPECT_EQ(obtenu, attendu) << e.texteEtat << " | " << ecarts(attendu, obtenu);

    // "Exactly as before" only when it is.
    if (parti != nullptr && e.texteEtat == utf8("Annulé : ton mix est exactement comme avant."))
    {
        const auto lui = [&](const Table& t) {
            Table seul;
            for (const auto& [cle, v] : t.valeurs)
                if (cle.first == session.nomDe(*parti))
                    seul.valeurs[cle] = v;
            return seul;
        };
        EXPECT_EQ(lui(session.table()), lui(avant));
    }
}

INSTANTIATE_TEST_SUITE_P(Generes, Annulation, testing::Range(0, 48),
                         [](const testing::TestParamInfo<int>& cas) { return scenario(cas.param).nom(cas.param); });

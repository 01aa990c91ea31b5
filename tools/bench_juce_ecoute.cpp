// A whole automatic mix in the studio: 12 tracks with every kind of sibling
// among them and on the master, the companion, the conductor listening to the
// mix and to each track, computing the proposal, then applying it up to the
// comparison. Prints the studio time the run lasted, the CPU it took on one
// core (everything runs on this thread: the render, the analysis, the peers,
// the conductor) and the ratio. Target: at least 30 times faster than real
// time.

#include "chefmix/ChefMix.h"
#include "outils/TempsCpu.h"
#include "reseau/Catalogue.h"
#include "studio/Studio.h"

#include <cstdio>

namespace cat = tirvane::reseau::catalogue;
using studio::Instrument;

namespace
{
constexpr double OBJECTIF_RAPPORT = 30.0;

struct PisteBanc
{
    const char* nom;
    Instrument instrument;
    double db;
    std::vector<const char*> freres; // besides the volume-and-EQ sibling every track has
};

// A session as users build them: the volume-and-EQ sibling on every track,
// the others where they belong, each kind at least once, the master chain.
void monter(studio::Studio& s)
{
    const PisteBanc pistes[] = {
        { "Kick", Instrument::Kick, -4.0, { cat::THWAKOR } },
        { "Snare", Instrument::CaisseClaire, -6.0, { cat::GATREL, cat::RESQUIN } },
        { "Hats", Instrument::Charley, -12.0, {} },
        { "Bass", Instrument::Basse, -5.0, { cat::FULGRIN, cat::RESQUIN } },
        { "Lead Vocal", Instrument::Voix, -2.0,
          { cat::HUSHVEN, cat::GATREL, cat::LUMBREL, cat::SIBRAK, cat::PITROV, cat::RESQUIN } },
        { "Backing Vocals", Instrument::Voix, -9.0, { cat::PITROV } },
        { "Guitar L", Instrument::Guitare, -8.0, { cat::DROVANK, cat::RESQUIN } },
        { "Guitar R", Instrument::Guitare, -8.0, { cat::SHIVREL } },
        { "Pad", Instrument::Nappe, -10.0, { cat::WARMUND, cat::SPANVEL } },
        { "Keys", Instrument::Nappe, -11.0, {} },
        { "Perc", Instrument::Charley, -14.0, {} },
        { "Sub", Instrument::Basse, -12.0, {} },
    };
    for (const auto& p : pistes)
    {
        const int id = s.ajouterPiste(p.nom, p.instrument, p.db).id;
        s.ajouterFrere(cat::NUVOREL, id);
        for (const char* produit : p.freres)
            s.ajouterFrere(produit, id);
    }
    for (const char* produit : { cat::NUVOREL, cat::SPANVEL, cat::SPLINOR, cat::GLORVIN, cat::CRESTOK })
        s.ajouterFrere(produit, 0);
    s.brancherCompagnon();
    s.avancer(100.0);
}

bool auRepos(const ChefMix& chef, ChefMix::Phase phase)
{
    return chef.etatAffiche.phase == phase && ! chef.etatAffiche.attenteReponse;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    studio::Studio s;
    monter(s);
    auto& chef = *s.chef;

    const double debutStudio = s.horloge.maintenantMs();
    const double debutCpu = outils::secondesCpu();
    chef.lancer();
    const bool propose = s.avancerJusqua([&] { return auRepos(chef, ChefMix::Phase::PropositionPrete); }, 600000.0);
    const double finEcouteStudio = s.horloge.maintenantMs();
    const double finEcouteCpu = outils::secondesCpu();
    chef.ecouterApres();
    const bool applique = propose && s.avancerJusqua([&] { return auRepos(chef, ChefMix::Phase::Fini); }, 600000.0);
    const double secondesCpu = outils::secondesCpu() - debutCpu;
    const double secondesStudio = (s.horloge.maintenantMs() - debutStudio) / 1000.0;

    std::printf("studio : %zu pistes, %zu frères, compagnon\n", s.console.pistes.size(), s.freres.size());
    if (! applique)
    {
        std::printf("ÉCHEC : la passe n'est pas allée jusqu'à la comparaison (phase %d : %s)\n",
                    (int) chef.etatAffiche.phase, chef.etatAffiche.texteEtat.toRawUTF8());
        return 1;
    }
    std::printf("écoute : %.1f s de studio en %.2f s de CPU (%d lignes proposées)\n", (finEcouteStudio - debutStudio) / 1000.0,
                finEcouteCpu - debutCpu, (int) chef.etatAffiche.lignes.size());
    std::printf("écoute et application jusqu'à la comparaison : %.1f s de studio en %.2f s de CPU, %.1f fois le temps réel\n",
                secondesStudio, secondesCpu, secondesStudio / secondesCpu);
    std::printf("objectif : au moins %.0f fois le temps réel sur un cœur\n", OBJECTIF_RAPPORT);
    if (secondesStudio / secondesCpu < OBJECTIF_RAPPORT)
    {
        std::printf("HORS OBJECTIF : %.1f fois le temps réel\n", secondesStudio / secondesCpu);
        return 2;
    }
    std::printf("OK\n");
    return 0;
}

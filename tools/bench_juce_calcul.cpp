// Time of the conductor's proposal (ChefMix::calculer) for a 64-track
// project: the tracks prepared from the companion's list and the siblings'
// values, the engine, the rows, the stereo placement and the texts. The panel
// recomputes it on every choice change. Target: under 5 ms per computation
// (thread CPU time, median and 99th percentile). The machine may be shared:
// each computation counts with its best time over several passes, as other
// programs running alongside only ever add time. Run in Release: scripts/bench.sh.

#include "outils/Centile.h"
#include "outils/TempsCpu.h"
#include "reseau/Message.h"
#include "studio/Banc.h"
#include "studio/Messages.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using tirvane::reseau::objet;

namespace
{

constexpr int PISTES = 64;
constexpr int CALCULS = 300;
constexpr int PASSES = 5;
constexpr double OBJECTIF_MS = 5.0;

// Every parameter a track's volume-and-EQ sibling publishes.
const char* const IDS_NUVOREL[] = { "volume",    "coupeBas",    "penteBas",    "cloche1Freq", "cloche1Gain", "cloche1Q",
                                    "cloche2Freq", "cloche2Gain", "cloche2Q",    "aiguFreq",    "aiguGain",    "compActif",
                                    "compSeuil", "compRatio",   "compAttaque", "compRelache", "compGain",    "compMix",
                                    "cloche1Dyn", "cloche2Dyn", "pan",         "graveFreq",   "graveGain",   "cloche3Freq",
                                    "cloche3Gain", "cloche3Q",  "instrument" };

const char* const NOMS[] = { "Kick", "Snare", "Hats", "Bass", "808 Sub", "Lead Vox", "Bvox", "Lead Synth",
                             "Pad",  "Riser FX", "Drum Loop", "Thing", "Conga", "Choir", "Strings", "Gtr" };

struct Hasard
{
    unsigned graine = 2024;
    double operator()(double bas, double haut)
    {
        graine = graine * 1103515245u + 12345u;
        return bas + (haut - bas) * ((graine >> 8) & 0xffff) / 65535.0;
    }
};

juce::var parametres(std::initializer_list<std::pair<const char*, double>> valeurs, int nombre)
{
    juce::Array<juce::var> liste;
    for (const auto& [id, brut] : valeurs)
        liste.add(studio::descripteur(id, brut));
    for (int k = liste.size(); k < nombre; ++k)
        liste.add(studio::descripteur("p" + juce::String(k), 0.5));
    return liste;
}

// The project: 63 tracks and the output, 48 of them with a volume-and-EQ
// sibling, two drum stacks, the master siblings and a few more on tracks.
void monter(studio::Banc& banc)
{
    ChefMix& chef = *banc.chef;
    Hasard hasard;
    juce::Array<juce::var> pistes;
    for (int i = 0; i < PISTES; ++i)
    {
        const bool sortie = i == PISTES - 1;
        const bool bus = i % 20 == 0 && ! sortie;
        const juce::String nom = sortie ? juce::String("Stereo Out")
                                        : (bus ? juce::String("Drum Bus ") : juce::String(NOMS[i % 16]) + " ") + juce::String(i);
        pistes.add(objet({ { "piste", i + 1 }, { "nom", nom }, { "db", hasard(-12.0, 0.0) }, { "valeur", 600 + i } }));

        tirvane::Mesures m;
        m.valide = m.bandesValides = true;
        m.secondes = 2.6;
        m.lufs = i % 23 == 7 ? -75.0 : hasard(-34.0, -12.0);
        m.crete = m.lufs + hasard(6.0, 16.0);
        m.facteurCrete = m.crete - m.lufs;
        for (double& b : m.bandes)
            b = hasard(-40.0, -2.0);
        chef.mesuresPistes.push_back(m);

        if (! sortie && i % 4 != 3)
        {
            const double valeurs[] = { hasard(-6, 3), hasard(20, 80), 1, hasard(200, 400), hasard(-3, 3), 1.2, hasard(900, 4000),
                                       hasard(-3, 3), 1, hasard(7000, 11000), hasard(-2, 2), 0, -18, 4, 10, 120, 0, 100, 0, 0,
                                       i % 5 == 0 ? 0.8 : 0.0, 55, 0, 100, 0, 1, i % 9 == 0 ? 7.0 : 0.0 };
            juce::Array<juce::var> descripteurs;
            for (std::size_t k = 0; k < std::size(IDS_NUVOREL); ++k)
                descripteurs.add(studio::descripteur(IDS_NUVOREL[k], valeurs[k]));
            chef.associations[i] = banc.reseau.brancher(studio::bonjour("Nuvorel", "plugin", nom, descripteurs));
        }
        if (i % 6 == 1)
            chef.resquinParPiste[i] = banc.reseau.brancher(studio::bonjour("Resquin", "plugin", nom, parametres({}, 30)));
    }
    chef.pistesCompagnon = chefmix::lirePistes(pistes).pistes;
    chef.mesureMix = chef.mesuresPistes.front();
    chef.mesureMix.lufs = -9.0;

    const auto master = [&banc](const char* produit) {
        return banc.reseau.brancher(studio::bonjour(produit, "plugin", "Stereo Out", parametres({}, 40)));
    };
    chef.idGlorvin = master("Glorvin");
    chef.idCrestok = master("Crestok");
    chef.idSpanvel = master("Spanvel");
    chef.idNuvorelMaster = master("Nuvorel");
    chef.splinorsARegler = { master("Splinor"), master("Splinor") };
    chef.etatAffiche.nbRoles = 5;
    chef.etatAffiche.nbResquin = (int) chef.resquinParPiste.size();
    chef.notesEcoute.add("note");
}

} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juce;
    studio::Banc banc;
    monter(banc);
    ChefMix& chef = *banc.chef;

    // Each computation (the same choices at the same index) runs once per
    // pass and keeps its shortest time: a moment when the shared machine
    // was busy must hit the same computation in every pass to count.
    std::size_t lignes = 0;
    std::vector<double> ms(CALCULS, 1e30);
    for (int passe = 0; passe < PASSES; ++passe)
        for (int k = 0; k < CALCULS; ++k)
        {
            // The panel's recomputation: another intensity and style each time.
            chef.etatAffiche.intensite = (tirvane::mixauto::Intensite) (k % 3);
            banc.hote.style = k % 6;
            const double debut = outils::secondesCpu();
            chef.calculer();
            ms[(std::size_t) k] = std::min(ms[(std::size_t) k], (outils::secondesCpu() - debut) * 1e3);
            lignes = std::max(lignes, chef.etatAffiche.lignes.size());
        }

    const double mediane = outils::centile(ms, 0.5), p99 = outils::centile(ms, 0.99);
    std::printf("Proposition du chef, %d pistes (%d instances), %zu lignes au plus, %d calculs, chacun le meilleur de "
                "%d passes :\n",
                PISTES, (int) banc.reseau.instances().size(), lignes, CALCULS, PASSES);
    std::printf("  temps processeur par calcul : médiane %.3f ms, 99e centile %.3f ms, meilleur %.3f ms\n", mediane, p99,
                *std::min_element(ms.begin(), ms.end()));
    const bool tenu = mediane < OBJECTIF_MS && p99 < OBJECTIF_MS;
    std::printf("Objectif : moins de %.0f ms (médiane et 99e centile) -> %s\n", OBJECTIF_MS, tenu ? "tenu" : "MANQUÉ");
    if (tenu)
        return 0;
    // What scripts/bench.sh reads as a missed target.
    std::printf("HORS OBJECTIF : proposition du chef en %.3f ms (99e centile, cible < %.0f ms)\n", p99, OBJECTIF_MS);
    return 2;
}

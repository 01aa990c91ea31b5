/*
 * Drives a simulated mixing session in which audio, analysis, peers and conductor all advance on
 * one manual clock. Tracks, buses and siblings are registered first; siblings and the companion
 * also get a network number, kept by address. Each call to `pas` then moves the clock, renders the
 * matching audio block by block through console and processor, and lets analysis, peers and
 * conductor act in that order. The fraction of a sample left by one step is shared with the next,
 * so audio never drifts from the clock.
 */
#include "studio/Studio.h"

#include "processeur/FilAnalyse.h"
#include "reseau/Catalogue.h"

#include <algorithm>

namespace studio
{

Studio::Studio() : Studio(Options {}) {}

Studio::Studio(Options o) : options(o), horloge(o.departMs), hasard(o.graine)
{
    processeur = std::make_unique<VirlondeProcessor>(horloge, false);
    processeur->setPlayHead(&tete);
    processeur->prepareToPlay(FREQUENCE, Console::TAILLE_BLOC);
    hote = std::make_unique<HoteProcesseur>(*processeur);
    chef = std::make_unique<ChefMix>(*hote, reseau);
}

Studio::~Studio()
{
    // The conductor holds references to the host and the network, so it goes first. `tete` is
    // declared after `processeur` and so dies before it: the processor must let go of that pointer
    // here.
    chef.reset();
    processeur->setPlayHead(nullptr);
}

PisteStudio& Studio::ajouterPiste(const juce::String& nom, Instrument instrument, double db, float pan)
{
    PisteStudio p;
    p.id = (int) console.pistes.size() + 1;
    p.nom = nom;
    // With studio seed 1, track 2 gets 7921, so two tracks on the same instrument still differ.
    p.source = Source(instrument, options.graine * 7919u + (std::uint32_t) p.id);
    p.valeur = valeurDeDb(db);
    p.pan = pan;
    console.pistes.push_back(std::move(p));
    return console.pistes.back();
}

PisteStudio& Studio::ajouterBus(const juce::String& nom, const std::vector<int>& membres, double db)
{
    PisteStudio p;
    p.id = (int) console.pistes.size() + 1;
    p.nom = nom;
    p.bus = true;
    p.valeur = valeurDeDb(db);
    // Ids that match no track are skipped.
    for (const int id : membres)
        if (auto* membre = console.piste(id))
            membre->sortie = p.id;
    console.pistes.push_back(std::move(p));
    return console.pistes.back();
}

Frere& Studio::ajouterFrere(const juce::String& produit, int piste)
{
    auto* p = console.piste(piste);
    // Held by pointer because the console and `numeros` keep the sibling's address, which must
    // survive growth of `freres`.
    freres.push_back(std::make_unique<Frere>(horloge, produit, p != nullptr ? p->nom : nomMaster));
    auto& f = *freres.back();
    (p != nullptr ? p->inserts : console.master).push_back(&f);
    brancher(f);
    return f;
}

void Studio::placerApresAnalyseur(Frere& frere)
{
    auto& master = console.master;
    master.erase(std::remove(master.begin(), master.end(), &frere), master.end());
    console.apresAnalyseur.push_back(&frere);
}

int Studio::brancher(Pair& pair)
{
    const int numero = reseau.brancher(pair);
    pair.raccrocher = [this, &pair] { debrancher(pair); };
    numeros[&pair] = numero;
    return numero;
}

void Studio::debrancher(Pair& pair)
{
    reseau.debrancher(numeroDe(pair));
    pair.emettre = nullptr;
    pair.raccrocher = nullptr;
}

int Studio::brancherCompagnon()
{
    const int numero = brancher(compagnon);
    compagnon.annoncer();
    return numero;
}

int Studio::numeroDe(const Pair& pair) const
{
    // 0 means never connected; a disconnected peer keeps its old number here.
    const auto trouve = numeros.find(&pair);
    return trouve != numeros.end() ? trouve->second : 0;
}

void Studio::rendre(int n)
{
    for (int fait = 0; fait < n;)
    {
        const int k = std::min(Console::TAILLE_BLOC, n - fait);
        // Reuses the memory for a shorter last block, without clearing old samples.
        tampon.setSize(2, k, false, false, true);
        // The host reports where the block starts.
        tete.joue = console.enLecture;
        tete.secondes = (double) console.position / FREQUENCE;
        double depuis = lireChrono();
        console.rendre(tampon.getWritePointer(0), tampon.getWritePointer(1), k);
        compter(postes.console, depuis);
        processeur->processBlock(tampon, midi);
        compter(postes.processeur, depuis);
        // Stopped, no insert hears anything.
        if (console.enLecture)
            for (auto* f : console.apresAnalyseur)
                f->traiter(tampon.getWritePointer(0), tampon.getWritePointer(1), k);
        fait += k;
    }
    echantillonsRendus += n;
}

void Studio::pas()
{
    double duree = options.pasMs;
    if (options.gigueMs > 0.0)
        duree += std::uniform_real_distribution<double>(-options.gigueMs, options.gigueMs)(hasard);
    horloge.avancer(duree);

    // At 50.01 ms a step is 2400.48 samples: two steps render 2400 each, the third 2401.
    resteEchantillons += duree * FREQUENCE / 1000.0;
    const int n = (int) resteEchantillons;
    resteEchantillons -= n;
    rendre(n);
    double depuis = lireChrono();
    processeur->analyse().passe();
    compter(postes.analyse, depuis);

    const double maintenant = horloge.maintenantMs();
    reseau.livrer();
    compagnon.agir(maintenant);
    for (auto& f : freres)
        f->agir(maintenant);
    compter(postes.pairs, depuis);
    chef->pas(maintenant);
    compter(postes.chef, depuis);
}

} // namespace studio

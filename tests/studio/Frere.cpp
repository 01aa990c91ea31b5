/*
 * Stands in for one plug-in of a studio session: it holds a product's parameters, processes stereo
 * blocks with crude DSP and sends periodic measurements. A setting, made locally or received as a
 * message, changes `parametres` and raises `sale`; the next traiter() then has lireParametres()
 * turn the values into coefficients and gains before the block is processed. traiter() also feeds
 * the meter and counts samples, and agir() closes that period when it is due and sends its
 * readings. A listening request noted by recevoir() is answered inside those same measurement
 * messages.
 */
#include "studio/Frere.h"

#include "reseau/Catalogue.h"
#include "reseau/Message.h"
#include "studio/Sources.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace studio
{

namespace cat = tirvane::reseau::catalogue;
using tirvane::reseau::objet;

namespace
{
// The most a fourfold Catmull-Rom reading (the analyser's true peak) rises
// above the largest of its four samples: its weights at the midpoint,
// 1/16 + 9/16 + 9/16 + 1/16 (about 1.94 dB).
constexpr double DEPASSEMENT_ENTRE_ECHANTILLONS = 1.25;

// Selects the products whose measurements carry gain reduction, whether or not they are
// compressing at the moment: while compression is off, traiter() still records 0 dB for them.
bool estCompresseur(const juce::String& p)
{
    return p == cat::NUVOREL || p == cat::GLORVIN || p == cat::LUMBREL || p == cat::SIBRAK;
}
} // namespace

// Members are initialised in declaration order, so `produit` must stay declared before
// `parametres`, and `parametres` before `usine`. The factory settings are looked up from `produit`
// because `p` has already been moved from.
Frere::Frere(const tirvane::Horloge& h, juce::String p, juce::String pi)
    : Pair(h), produit(std::move(p)), piste(std::move(pi)), parametres(parametresUsine(produit)), usine(parametres)
{
    avecCompresseur = estCompresseur(produit);
    deesser = produit == cat::SIBRAK;
    mesureur.avecSpectre = produit == cat::NUVOREL;
}

// An unknown id gives NaN rather than 0, since 0 is a legitimate setting; lireParametres() relies
// on this to fall back to its own default.
double Frere::brut(const juce::String& id) const
{
    for (const auto& p : parametres)
        if (p.id == id)
            return p.brut;
    return std::numeric_limits<double>::quiet_NaN();
}

// Takes the same path as a received setting, but marks the processing stale and publishes whatever
// appliquerRegler() returns.
void Frere::regler(const juce::String& id, double valeur)
{
    appliquerRegler(parametres, objet({ { cat::CLE_PARAMETRE, id }, { cat::CLE_BRUT, valeur } }));
    sale = true;
    publierParametres();
}

void Frere::renommer(const juce::String& nouvelle)
{
    piste = nouvelle;
    sortir(objet({ { cat::CLE_TYPE, cat::PISTE }, { cat::CLE_PISTE, nouvelle } }));
}

// The raw value is dropped from every descriptor when `publieBrut` is off, otherwise just from the
// ids listed in `sansBrut`. Processing is unaffected, as it reads `parametres` directly.
juce::var Frere::descripteurs() const
{
    auto liste = pairs::descripteursDe(parametres);
    for (auto& d : *liste.getArray())
        if (! publieBrut || std::find(sansBrut.begin(), sansBrut.end(), d.getProperty(cat::CLE_ID, {}).toString()) != sansBrut.end())
            d.getDynamicObject()->removeProperty(cat::CLE_BRUT);
    return liste;
}

juce::var Frere::bonjour() const
{
    auto message = pairs::bonjourFrere(produit, piste, {});
    // Replaces the parameters with the filtered descriptors, so the greeting omits the same raw
    // values as later publications.
    message.getDynamicObject()->setProperty(cat::CLE_PARAMETRES, descripteurs());
    return message;
}

void Frere::publierParametres()
{
    sortir(objet({ { cat::CLE_TYPE, cat::PARAMETRES }, { cat::CLE_PARAMETRES, descripteurs() } }));
}

void Frere::sortir(const juce::var& message)
{
    if (! trafiquer)
    {
        envoyer(message);
        return;
    }
    // A juce::var shares its object by reference, so the alteration is made on a deep copy;
    // otherwise it would also change what the caller keeps, such as `derniereMesure` in agir().
    const auto copie = message.clone();
    trafiquer(*copie.getDynamicObject());
    envoyer(copie);
}

void Frere::recevoir(const juce::var& message)
{
    recus.push_back(message);
    const auto type = tirvane::reseau::typeDe(message);
    if (type == cat::REGLER)
    {
        ++reglagesRecus;
        // The parameters are published even when nothing was applied, so the answer shows the
        // values actually in force.
        if (pairs::appliquerRegler(parametres, message))
            sale = true;
        publierParametres();
    }
    else if (type == cat::ECOUTE_CHEF)
    {
        // A new request replaces the previous one, and its delays run from its arrival. The
        // instrument, when present, takes precedence over the other target key.
        ecouteN = (int) message.getProperty(cat::CLE_N, 0);
        ecouteDemandee = message.hasProperty(cat::CLE_INSTRUMENT) ? message.getProperty(cat::CLE_INSTRUMENT, {}).toString()
                                                                 : message.getProperty(cat::CLE_OU, {}).toString();
        ecouteDepuis = horloge.maintenantMs();
    }
}

void Frere::lireParametres()
{
    sale = false;
    const auto v = [this](const char* id, double defaut)
    {
        const double b = brut(id);
        return std::isfinite(b) ? b : defaut;
    };
    // Everything goes back to neutral first, because each branch sets just what its product uses:
    // a bell whose gain returns to 0 has to leave the chain.
    filtreActif.fill(false);
    gainEntree = gainSortie = panGauche = panDroite = melange = rattrapage = 1.0;
    compresse = ecreteur = elargit = false;

    if (produit == cat::NUVOREL)
    {
        dsp::Biquad f;
        // A low cut at 20 Hz, the default here, counts as off; the slot becomes active only above
        // 20.5 Hz.
        if (v("coupeBas", 20) > 20.5)
        {
            f.passeHaut(v("coupeBas", 20));
            filtres[0].coefficients(f);
            filtreActif[0] = true;
        }
        // `f` is scratch space: the design is made there, then coefficients() moves it into the
        // slot without clearing that slot's history. A gain within 1e-6 dB of zero leaves the slot
        // out.
        const auto cloche = [&](std::size_t i, const char* freq, const char* q, const char* gain, double f0)
        {
            if (std::abs(v(gain, 0)) > 1e-6)
            {
                f.cloche(v(freq, f0), v(q, 1), v(gain, 0));
                filtres[i].coefficients(f);
                filtreActif[i] = true;
            }
        };
        if (std::abs(v("graveGain", 0)) > 1e-6)
        {
            f.plateauBas(v("graveFreq", 55), v("graveGain", 0));
            filtres[1].coefficients(f);
            filtreActif[1] = true;
        }
        // The parameter numbers do not follow the slots: cloche3 comes first, with the lowest
        // default frequency. Slot order is the order in which traiter() chains the filters.
        cloche(2, "cloche3Freq", "cloche3Q", "cloche3Gain", 100);
        cloche(3, "cloche1Freq", "cloche1Q", "cloche1Gain", 250);
        cloche(4, "cloche2Freq", "cloche2Q", "cloche2Gain", 1000);
        if (std::abs(v("aiguGain", 0)) > 1e-6)
        {
            f.plateauHaut(v("aiguFreq", 8000), v("aiguGain", 0));
            filtres[5].coefficients(f);
            filtreActif[5] = true;
        }
        compresse = v("compActif", 0) > 0.5;
        compresseur.seuilDb = v("compSeuil", -18);
        compresseur.ratio = v("compRatio", 4);
        compresseur.attaqueMs = v("compAttaque", 10);
        compresseur.relacheMs = v("compRelache", 120);
        rattrapage = dsp::versLineaire(v("compGain", 0));
        melange = v("compMix", 100) / 100.0;
        gainSortie = dsp::versLineaire(v("volume", 0));
        // Pan lowers the opposite channel and never boosts: at 50, left gets 0.5 and right min(1,
        // 1.5) = 1; at the centre both stay at 1.
        const double pan = juce::jlimit(-1.0, 1.0, v("pan", 0) / 100.0);
        panGauche = std::min(1.0, 1.0 - pan);
        panDroite = std::min(1.0, 1.0 + pan);
    }
    else if (produit == cat::GLORVIN || produit == cat::LUMBREL || produit == cat::SIBRAK)
    {
        const bool glorvin = produit == cat::GLORVIN;
        // A mix of 0 would leave the signal dry, so the compressor is skipped altogether and 0 dB
        // of reduction is reported.
        compresse = v("mix", 100) > 0.0;
        melange = v("mix", 100) / 100.0;
        compresseur.seuilDb = v(glorvin ? "threshold" : "seuil", -20);
        // The glue's ratio, attack and release are choices; release Auto
        // is a middle 250 ms. Its side-chain filter (scHpf) does nothing.
        static constexpr double RATIOS[] = { 2, 4, 10 };
        static constexpr double ATTAQUES[] = { 0.1, 0.3, 1, 3, 10, 30 };
        static constexpr double RELACHES[] = { 100, 300, 600, 1200, 250 };
        // Rounds the value to an index and clamps it to the table, so an out-of-range choice takes
        // the nearest end: 7 in RATIOS gives index 2, a ratio of 10. The defaults are indices too:
        // attack 4 is 10 ms, release 1 is 300 ms.
        const auto choix = [&](const char* id, const auto& valeurs, int defaut)
        { return valeurs[juce::jlimit(0, (int) std::size(valeurs) - 1, (int) std::lround(v(id, defaut)))]; };
        compresseur.ratio = glorvin ? choix("ratio", RATIOS, 0) : produit == cat::LUMBREL ? v("ratio", 3) : 8.0;
        compresseur.attaqueMs = glorvin ? choix("attack", ATTAQUES, 4) : produit == cat::LUMBREL ? v("attaque", 10) : 1.0;
        // LUMBREL's release is multiplied by 1000 to give milliseconds, so 0.4 becomes 400 ms;
        // SIBRAK has no such setting here and uses fixed values.
        compresseur.relacheMs = glorvin ? choix("release", RELACHES, 1) : produit == cat::LUMBREL ? 1000.0 * v("relache", 0.4) : 60.0;
        rattrapage = dsp::versLineaire(glorvin ? v("makeUp", 0) : produit == cat::LUMBREL ? v("gain", 0) : v("sortie", 0));
        if (produit == cat::SIBRAK)
        {
            // This high-pass feeds the detector alone; the resulting gain applies to the full
            // signal, with `plage` as the most it may be reduced, in dB.
            detecteur.passeHaut(v("frequence", 6000));
            plage = v("plage", 6);
        }
    }
    else if (produit == cat::CRESTOK)
    {
        ecreteur = true;
        // The gain comes before the clip, so raising it drives more samples into the ceiling. With
        // the default ceiling of −1 dB, the sample limit is 0.891 / 1.25, about 0.713.
        gainEntree = dsp::versLineaire(v("entree", 0));
        // The ceiling is a true-peak one: samples are clipped far enough
        // under it that no peak read between them goes over.
        plafond = dsp::versLineaire(v("plafond", -1)) / DEPASSEMENT_ENTRE_ECHANTILLONS;
    }
    else if (produit == cat::SPANVEL)
    {
        elargit = true;
        const char* const elargir[] = { "elargir1", "elargir2", "elargir3", "elargir4" };
        const char* const mono[] = { "mono1", "mono2", "mono3", "mono4" };
        std::array<double, 4> gains {};
        // Widening and mono multiply: 50 and 20 give 1.5 × 0.8 = 1.2, while mono at 100 removes
        // the band's side signal whatever the widening.
        for (std::size_t b = 0; b < gains.size(); ++b)
            gains[b] = (1.0 + v(elargir[b], 0) / 100.0) * (1.0 - v(mono[b], 0) / 100.0);
        largeurMS.regler({ v("coupe1", 120), v("coupe2", 800), v("coupe3", 5000) }, gains);
    }
    else
    {
        // The multiband's band gains move the whole signal by their mean.
        double db = v("sortie", 0);
        if (produit == cat::SPLINOR)
            db += (v("gain1", 0) + v("gain2", 0) + v("gain3", 0) + v("gain4", 0)) / 4.0;
        // The wet signal is only a scaled copy of the dry one, so the mix folds into a single
        // gain: +6 dB at 50 % gives about 1.995 × 0.5 + 0.5 = 1.5.
        gainSortie = dsp::versLineaire(db) * v("mix", 100) / 100.0 + (1.0 - v("mix", 100) / 100.0);
    }
}

// Processes the block in place. A bypassed insert returns before metering or counting anything, so
// that block adds nothing to the period agir() reports. `amont` may be null.
void Frere::traiter(float* gauche, float* droite, int n, const Frere* amont)
{
    if (contourne)
        return;
    if (sale)
        lireParametres();
    // The match is on buffer addresses and length, not on contents, so `amont` must have just
    // processed this very block, with nothing writing to it in between. This has to be settled
    // before any processing alters the input.
    const bool suite = amont != nullptr && amont->mesureur.aMesure(gauche, droite, n);
    if (suite)
        mesureur.entreeMesureePar(amont->mesureur);
    else
        mesureur.entree(gauche, droite, n);
    if (ecreteur)
    {
        const float p = (float) plafond, g = (float) gainEntree;
        for (int i = 0; i < n; ++i)
        {
            gauche[i] = juce::jlimit(-p, p, gauche[i] * g);
            droite[i] = juce::jlimit(-p, p, droite[i] * g);
        }
    }
    // Packs the active slots together in slot order, so the cascade spends nothing on inactive
    // ones.
    std::array<dsp::Biquad*, 6> actifs {};
    int nombreActifs = 0;
    for (std::size_t f = 0; f < filtres.size(); ++f)
        if (filtreActif[f])
            actifs[(std::size_t) nombreActifs++] = &filtres[f];
    dsp::Biquad::cascade(actifs.data(), nombreActifs, gauche, droite, n);
    if (avecCompresseur && ! compresse)
        mesureur.reduction(0.0);
    // The gain at the reduction cap is the same for the whole block, so it is computed once; a cap
    // of 6 dB gives about 0.501.
    const double gainPlage = compresse ? dsp::versLineaire(-plage) : 1.0;
    // By pieces: the detector, then the reduction's recurrence, then the
    // gains, each a loop of its own (the same operations as sample by sample).
    constexpr int PIECE = 256;
    // Pieces fit the fixed local arrays: 600 samples run as 256, 256 and 88. Detector and
    // compressor states carry over from one piece to the next, so the boundaries do not show in
    // the result.
    for (int debut = 0; debut < n && compresse; debut += PIECE)
    {
        const int m = std::min(PIECE, n - debut);
        float* g = gauche + debut;
        float* d = droite + debut;
        std::array<float, PIECE> detecteG, detecteD;
        std::array<double, PIECE> reductions;
        // The detector filters copies, because `g` and `d` still have to receive the gain
        // unfiltered.
        if (deesser)
        {
            std::copy_n(g, m, detecteG.data());
            std::copy_n(d, m, detecteD.data());
            detecteur.traiter(detecteG.data(), detecteD.data(), m);
        }
        // All the piece's reductions are computed before the gain loop overwrites `g` and `d`,
        // which are the detector's input when there is no de-essing.
        compresseur.reductions(deesser ? detecteG.data() : g, deesser ? detecteD.data() : d, m, reductions.data());
        for (int i = 0; i < m; ++i)
        {
            const double r = reductions[(std::size_t) i];
            const double k = r > plage ? gainPlage : (double) dsp::Compresseur::gainDe(r);
            // Make-up applies to the wet share only: with a mix of 0.5, k = 0.5 and no make-up,
            // the factor is 0.5 + 0.25 = 0.75.
            const double facteur = 1.0 - melange + melange * k * rattrapage;
            g[i] = (float) (g[i] * facteur);
            d[i] = (float) (d[i] * facteur);
        }
        // The meter gets the reduction after the cap but before mix and make-up.
        for (int i = 0; i < m; ++i)
            mesureur.reduction(std::min(reductions[(std::size_t) i], plage));
    }
    if (elargit)
        largeurMS.traiter(gauche, droite, n);
    // The products are narrowed to float before the comparison, so a gain that rounds to exactly 1
    // skips the loop and can still count as untouched below.
    const float g = (float) (gainSortie * panGauche), d = (float) (gainSortie * panDroite);
    if (g != 1.0f || d != 1.0f)
        for (int i = 0; i < n; ++i)
        {
            gauche[i] *= g;
            droite[i] *= d;
        }
    // A placeholder at unity (most of a session's inserts) hands on its
    // input as it is: its output is what the insert before it measured.
    const bool intact = ! ecreteur && nombreActifs == 0 && ! compresse && ! elargit && g == 1.0f && d == 1.0f;
    if (suite && intact)
        mesureur.sortieMesureePar(amont->mesureur);
    else
        mesureur.sortie(gauche, droite, n);
    echantillonsPeriode += n;
}

// Builds the stock result of a listening pass. A product without a branch here still gets an empty
// settings object and the general summary, so both keys are present in each result.
juce::var Frere::resultatUsuel() const
{
    auto reglages = objet({});
    auto* r = reglages.getDynamicObject();
    juce::String resume = juce::String::fromUTF8("Écoute faite");
    juce::var resultat = objet({});
    if (produit == cat::PITROV)
    {
        // Half a second on each note of a C major tune, in tune.
        juce::Array<juce::var> histogramme;
        for (int i = 0; i < 120; ++i)
            histogramme.add(i == 0 || i == 40 || i == 70 ? 1.0 : i == 20 || i == 90 ? 0.5 : 0.0);
        // These three values follow the 120 bins in the same array, making 123 entries whose order
        // matters.
        histogramme.add(3.5);
        histogramme.add(0.0);
        histogramme.add(3.5);
        resultat.getDynamicObject()->setProperty(cat::CLE_HISTOGRAMME, histogramme);
        resume = "C Major";
    }
    else if (produit == cat::HUSHVEN)
    {
        r->setProperty("reduction", 8.0);
        r->setProperty("sensibilite", 4.0);
        resume = juce::String::fromUTF8("Bruit de fond −62 dB : réduction 8 dB");
    }
    else if (produit == cat::GATREL)
    {
        r->setProperty("seuil", -38.0);
        r->setProperty("plage", -20.0);
        r->setProperty("mix", 100.0);
        resume = juce::String::fromUTF8("Porte à −38 dB");
    }
    else if (produit == cat::SPLINOR)
    {
        // Bands are numbered from 1 in the ids; the thresholds step down as −20, −22, −24 and −26.
        for (int b = 1; b <= 4; ++b)
        {
            r->setProperty("seuil" + juce::String(b), -18.0 - 2.0 * b);
            r->setProperty("ratio" + juce::String(b), 2.0);
            r->setProperty("gain" + juce::String(b), 0.5);
        }
        r->setProperty("mix", 100.0);
        r->setProperty("profondeur", 40.0);
        resume = "Multibande doux";
    }
    resultat.getDynamicObject()->setProperty(cat::CLE_REGLAGES, reglages);
    resultat.getDynamicObject()->setProperty(cat::CLE_RESUME, resume);
    return resultat;
}

// Gives a void value when there is no request, when silence is configured or before `accuseMs`;
// then an acknowledgement, and from `dureeMs` on the result. The end is tested first, so a
// duration no longer than the acknowledgement delay goes straight to the result. The request is
// not cleared, so the reply repeats with each measurement.
juce::var Frere::reponseEcouteA(double maintenantMs) const
{
    if (ecouteN <= 0 || ecoute.silence)
        return {};
    const double ecoule = maintenantMs - ecouteDepuis;
    juce::var reponse;
    if (ecoule >= ecoute.dureeMs)
        reponse = pairs::reponseEcoute(ecouteN, true, ecoute.resultat.isVoid() ? resultatUsuel() : ecoute.resultat, ecoute.erreur);
    else if (ecoule >= ecoute.accuseMs)
        reponse = pairs::reponseEcoute(ecouteN, false);
    // A non-zero `ajoutN` makes the reply carry another number than the one requested; the sum
    // starts from a 64-bit value.
    if (ecoute.ajoutN != 0 && reponse.isObject())
        reponse.getDynamicObject()->setProperty(cat::CLE_N, (juce::int64) ecouteN + ecoute.ajoutN);
    return reponse;
}

// Sends nothing until samples have been processed and the period is due. While muted, the meter is
// left open and the samples keep accumulating, so the next message covers the whole gap.
void Frere::agir(double maintenantMs)
{
    if (muet || echantillonsPeriode == 0 || maintenantMs < prochaineMesure)
        return;
    mesureur.sonieSeuillee = sonieSeuillee;
    const auto releve = mesureur.clore();
    // Time is derived from processed samples rather than the clock, and the total runs on across
    // periods.
    secondes += (double) echantillonsPeriode / FREQUENCE;
    echantillonsPeriode = 0;
    // The next date counts from now, not from the missed one, so a late call does not cause a
    // burst of messages.
    prochaineMesure = maintenantMs + periodeMesuresMs;

    // What it reads apart from the master; silence stays silence.
    const auto ecarte = [](double db, double ecart) { return db > -200.0 ? db + ecart : db; };
    auto message = objet({ { cat::CLE_TYPE, cat::MESURES }, { cat::CLE_LUFS, ecarte(releve.lufs, ecartLufs) } });
    auto* o = message.getDynamicObject();
    if (mesureur.avecSpectre)
    {
        juce::Array<juce::var> bandes;
        for (double b : releve.bandes)
            bandes.add(b);
        o->setProperty(cat::CLE_BANDES, bandes);
    }
    o->setProperty(cat::CLE_SECONDES, secondes);
    o->setProperty(cat::CLE_CRETE, ecarte(releve.crete, ecartCrete));
    o->setProperty(cat::CLE_ENTREE, ecarte(releve.entree, ecartCrete));
    if (avecCompresseur)
    {
        // The meter's reduction is positive; the option flips the sign of the mean alone, and the
        // largest value stays positive.
        o->setProperty(cat::CLE_REDUCTION, reductionNegative ? -releve.reduction : releve.reduction);
        o->setProperty(cat::CLE_REDUCTION_CRETE, releve.reductionCrete);
    }
    if (const auto reponse = reponseEcouteA(maintenantMs); ! reponse.isVoid())
        o->setProperty(cat::CLE_ECOUTE_CHEF, reponse);
    // Kept before sending, so it holds the message as built here, without the changes sortir() may
    // make to its copy.
    derniereMesure = message;
    ++mesuresEnvoyees;
    sortir(message);
}

} // namespace studio

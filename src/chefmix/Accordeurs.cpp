/*
 * Proposes settings for the voice tuners from what they heard in the listening pass.
 * proposerAccordeurs walks the registry, keeps the tuners that sit on voices and pools their
 * histograms in one Chant. If enough singing was heard, lignesAccordeurs finds a single key for
 * all of them and writes one row per tuner, leaving out what the user has set. The listening
 * results must be in resultatsEcoutes beforehand; rows and journal messages go to etatAffiche.
 */
#include "chefmix/Freres.h"
#include "chefmix/Justesse.h"
#include "chefmix/Proposition.h"
#include "reseau/Catalogue.h"

// The tuners' rows: the key is found on all the voices together, since one
// voice alone rarely sings every note of the scale. What the user set on a
// tuner (key and scale, retune speed, humanize, each judged alone) stays.

using tirvane::mixauto::Famille;
namespace catalogue = tirvane::reseau::catalogue;
using namespace chefmix;

namespace
{

// The summed histograms of the voices that sang.
struct Chant
{
    std::array<double, justesse::NB_CASES> cases {};
    double sommeCos = 0.0, sommeSin = 0.0, secondes = 0.0;
    int voix = 0;

    // Adds one tuner's histogram when it is whole (123 finite numbers) and
    // holds some singing; anything else is left out.
    void ajouter(const std::optional<std::array<double, catalogue::TAILLE_HISTOGRAMME>>& histogramme)
    {
        if (!histogramme)
            return;
        const auto& x = *histogramme;
        // The sung seconds sit after the cells and the cosine and sine sums. A NaN here also
        // becomes 0, and the histogram is then left out.
        const double duree = std::max(0.0, x[justesse::NB_CASES + 2]);
        if (!(duree > 0.0))
            return;
        for (std::size_t i = 0; i < cases.size(); ++i)
            cases[i] += std::max(0.0, x[i]);
        // Cells and sums are added without scaling, so a voice weighs in by how much it sang, and
        // one common tuning offset can be drawn from the totals.
        sommeCos += x[justesse::NB_CASES];
        sommeSin += x[justesse::NB_CASES + 1];
        secondes += duree;
        ++voix;
    }
};

// The key of all the voices together, and each tuner's row.
void lignesAccordeurs(ChefMix& chef, const std::vector<std::pair<int, juce::String>>& accordeurs, const Chant& chant)
{
    auto& e = chef.etatAffiche;
    const auto k = justesse::trouverTonalite(justesse::replier(chant.cases, justesse::decalage(chant.sommeCos, chant.sommeSin)));
    const auto cle = juce::String(justesse::NOMS_NOTES[k.tonique]) + (k.mineure ? " Minor" : " Major");
    // An uncertain key is named in the journal only; e.tonalite keeps what it held.
    if (k.certaine)
    {
        e.tonalite = cle;
        e.journal.add(utf8("Pitrov : tonalité de tes voix ") + cle + " (confiance " + juce::String(k.pourcent) + " %, "
                      + juce::String(chant.voix) + utf8(chant.voix > 1 ? " voix écoutées ensemble, " : " voix, ")
                      + virgule(chant.secondes, 1) + " s de chant).");
    }
    else
        e.journal.add(utf8("Pitrov : tonalité incertaine (confiance ") + juce::String(k.pourcent) + utf8(" %, peut-être ") + cle
                      + utf8(") — Chromatic et une correction plus lente, pour ne pas tirer tes voix vers de mauvaises notes."));

    // Without a certain key the scale falls back to Chromatic, and reglageNaturel is told of the
    // doubt as well. In `notes`, bit p stands for the tuner's setting "n" followed by p.
    const int gamme = k.certaine ? k.gamme() : justesse::Chromatique;
    const int notes = justesse::masqueGamme(gamme, k.tonique);
    const auto correction = justesse::reglageNaturel(k.certaine, e.intensite);
    for (const auto& [numero, nom] : accordeurs)
    {
        // NaN as fallback tells an unpublished value from a real 0, which would otherwise pass for
        // an untouched setting.
        const auto lire = [&](const juce::String& id) { return chef.brut(numero, id, std::numeric_limits<float>::quiet_NaN()); };
        const float tonique = lire("tonique"), gammeLue = lire("gamme"), vitesse = lire("vitesse"), humanize = lire("humanize");
        bool connues = std::isfinite(tonique) && std::isfinite(gammeLue) && std::isfinite(vitesse) && std::isfinite(humanize);
        bool notesAlui = false;
        for (int p = 0; p < justesse::NB_NOTES; ++p)
        {
            const float n = lire("n" + juce::String(p));
            connues = connues && std::isfinite(n);
            // A single note switched off is enough to make the whole key the user's. A NaN fails
            // this comparison, but `connues` has already caught it.
            notesAlui = notesAlui || n <= 0.5f;
        }
        // A value not published: every aspect counts as the user's.
        const bool cleAlui = !connues || notesAlui || std::abs(tonique) > 0.5f || std::abs(gammeLue) > 0.5f;
        // Untouched means tonic 0, scale 0, all notes on, speed 20 and humanize 0, each within
        // half a unit: a speed of 20.3 is still untouched, 25 is the user's. The test sees values
        // only, not who wrote them.
        const bool vitesseAlui = !connues || std::abs(vitesse - 20.0f) > 0.5f;
        const bool humanizeAlui = !connues || humanize > 0.5f;
        // With nothing left to set, the tuner gets a journal message and no row, and is not
        // counted in nbPitrov.
        if (cleAlui && vitesseAlui && humanizeAlui)
        {
            e.journal.add(surLaPiste(catalogue::PITROV, nom) + utf8(" : déjà réglé par toi (Key, Scale, Retune Speed, Humanize), pas touché."));
            continue;
        }

        // From here at least one aspect is free. Each one either adds its settings to the row or
        // only a note that the user's choice is kept, so `parties` always has three entries.
        auto l = ligneEcoute(catalogue::PITROV, nom, numero);
        juce::StringArray parties;
        if (cleAlui)
            parties.add(utf8("ta Key / Scale gardée"));
        else
        {
            l.reglages.push_back({ "tonique", (float) k.tonique });
            l.reglages.push_back({ "gamme", (float) gamme });
            // Every note is written, both on and off, so that the switches agree with the scale
            // sent beside them.
            for (int p = 0; p < justesse::NB_NOTES; ++p)
                l.reglages.push_back({ "n" + juce::String(p), (notes >> p) & 1 ? 1.0f : 0.0f });
            parties.add(k.certaine ? "Key " + juce::String(justesse::NOMS_NOTES[k.tonique]) + utf8(" · Scale ") + justesse::NOMS_GAMMES[gamme]
                                   : juce::String("Scale Chromatic"));
        }
        if (vitesseAlui)
            parties.add(utf8("ton Retune Speed gardé"));
        else
        {
            l.reglages.push_back({ "vitesse", (float) correction.vitesseMs });
            parties.add("Retune Speed " + juce::String(correction.vitesseMs) + " ms");
        }
        if (humanizeAlui)
            parties.add(utf8("ton Humanize gardé"));
        else
        {
            l.reglages.push_back({ "humanize", (float) correction.humanize });
            parties.add("Humanize " + juce::String(correction.humanize) + " %");
        }
        l.raison = parties.joinIntoString(utf8(" · "));
        e.lignes.push_back(l);
        ++e.nbPitrov;
    }
}

} // namespace

void ChefMix::proposerAccordeurs(chefmix::PluginsDuPassage& plugins)
{
    auto& e = etatAffiche;

    // 1. The voice tuners and what they heard.
    std::vector<std::pair<int, juce::String>> accordeurs;
    Chant chant;
    for (const auto& instance : plugins.registre)
    {
        // Only tuners on a named track that belongs to the mix go further; the master is left out.
        if (instance.plugin != catalogue::PITROV || instance.role != catalogue::ROLE_PLUGIN || instance.piste.isEmpty()
            || estLeMaster(instance.piste) || tirvane::mixauto::horsMix(instance.piste.toStdString()))
            continue;
        int piste = -1;
        // nom() also sets `piste`, which famille() needs, so it has to be called first. The index
        // stays −1 when no companion track matches.
        const auto nom = plugins.nom(instance.numero, piste);
        const auto famille = plugins.famille(piste, instance.piste);
        // An output bus is passed over without a message, unlike the other non-voices below.
        if (famille == Famille::BusSortie)
            continue;
        if (!estVoix(famille))
        {
            e.journal.add(surLaPiste(catalogue::PITROV, nom)
                          + utf8(" : pas reconnue comme une voix (si c'en est une, choisis Lead Vocal ou Backing Vocals "
                                 "dans son Nuvorel) — pas touché."));
            continue;
        }
        // Listed before its listening result is looked up: a tuner that returned nothing still
        // receives the key found on the other voices.
        accordeurs.push_back({ instance.numero, nom });
        const auto reponse = resultatsEcoutes.find(instance.numero);
        if (reponse == resultatsEcoutes.end())
            e.journal.add(rienRendu(catalogue::PITROV, nom, utf8(" : il reçoit la tonalité trouvée sur tes autres voix, s'il y en a.")));
        else
            chant.ajouter(reponse->second.histogramme);
    }

    // 2. The key of the vocals, then 3. the tuner rows.
    if (!accordeurs.empty())
    {
        // The threshold applies to all voices together: 0.8 s and 0.9 s make 1.7 s and pass,
        // though neither would alone. Below it no tuner gets a row, not even a chromatic one.
        if (chant.secondes < 1.5)
            e.journal.add(utf8("Pitrov : pas assez de chant entendu (") + virgule(chant.secondes, 1)
                          + utf8(" s) pour trouver la tonalité de tes voix — pas touché. Mets le cycle sur un passage chanté."));
        else
            lignesAccordeurs(*this, accordeurs, chant);
    }
}

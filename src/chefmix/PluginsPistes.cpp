#include "chefmix/ChefMix.h"
#include "chefmix/Justesse.h"
#include "chefmix/Proposition.h"
#include "reseau/Catalogue.h"

// The rows of the siblings that listened for themselves: the tuners get the
// key found on all the voices together, the denoisers and gates what they
// proposed. A sibling that said nothing useful gets a line under the table
// and keeps its settings; what the user set on a tuner stays the user's.

using tirvane::mixauto::Famille;
namespace catalogue = tirvane::reseau::catalogue;

namespace
{

using chefmix::utf8;

juce::String guillemets(const juce::String& nom) { return utf8("« ") + nom + utf8(" »"); }

bool estVoix(Famille f) { return f == Famille::Voix || f == Famille::Choeurs; }

// The listening answer's settings, in the order the sibling gave them.
std::vector<std::pair<juce::String, float>> reglagesDe(const juce::var& reponse)
{
    std::vector<std::pair<juce::String, float>> paires;
    const auto reglages = reponse.getProperty(catalogue::CLE_RESULTAT, {}).getProperty(catalogue::CLE_REGLAGES, {});
    if (auto* objet = reglages.getDynamicObject())
        for (const auto& p : objet->getProperties())
            paires.push_back({ p.name.toString(), (float) (double) p.value });
    return paires;
}

ChefMix::Ligne lignePlugin(const char* produit, const juce::String& nom, int numero)
{
    ChefMix::Ligne l;
    l.piste = -1;
    l.nom = nom;
    l.plugin = produit;
    l.idPlugin = numero;
    return l;
}

// The summed histograms of the voices that sang.
struct Chant
{
    std::array<double, justesse::NB_CASES> cases {};
    double sommeCos = 0.0, sommeSin = 0.0, secondes = 0.0;
    int voix = 0;

    // Adds one tuner's histogram when it is whole (every number finite) and
    // holds some singing; anything else is left out.
    void ajouter(const juce::var& histogramme)
    {
        const auto* h = histogramme.getArray();
        if (h == nullptr || h->size() != catalogue::TAILLE_HISTOGRAMME)
            return;
        std::array<double, catalogue::TAILLE_HISTOGRAMME> x {};
        for (int i = 0; i < catalogue::TAILLE_HISTOGRAMME; ++i)
        {
            const auto& v = h->getReference(i);
            if (!(v.isInt() || v.isInt64() || v.isDouble()) || !std::isfinite((double) v))
                return;
            x[(std::size_t) i] = (double) v;
        }
        const double duree = std::max(0.0, x[justesse::NB_CASES + 2]);
        if (!(duree > 0.0))
            return;
        for (std::size_t i = 0; i < cases.size(); ++i)
            cases[i] += std::max(0.0, x[i]);
        sommeCos += x[justesse::NB_CASES];
        sommeSin += x[justesse::NB_CASES + 1];
        secondes += duree;
        ++voix;
    }
};

// The key of all the voices together, and each tuner's row: what the user
// set (key and scale, retune speed, humanize, each judged alone) stays.
void proposerAccordeurs(ChefMix& chef, const std::vector<std::pair<int, juce::String>>& accordeurs, const Chant& chant)
{
    auto& e = chef.etatAffiche;
    const auto k = justesse::trouverTonalite(justesse::replier(chant.cases, justesse::decalage(chant.sommeCos, chant.sommeSin)));
    const auto cle = juce::String(justesse::NOMS_NOTES[k.tonique]) + (k.mineure ? " Minor" : " Major");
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

    const int gamme = k.certaine ? k.gamme() : justesse::Chromatique;
    const int notes = justesse::masqueGamme(gamme, k.tonique);
    const auto correction = justesse::reglageNaturel(k.certaine, e.intensite);
    for (const auto& [numero, nom] : accordeurs)
    {
        const auto lire = [&](const juce::String& id) { return chef.brut(numero, id, std::numeric_limits<float>::quiet_NaN()); };
        const float tonique = lire("tonique"), gammeLue = lire("gamme"), vitesse = lire("vitesse"), humanize = lire("humanize");
        bool connues = std::isfinite(tonique) && std::isfinite(gammeLue) && std::isfinite(vitesse) && std::isfinite(humanize);
        bool notesAlui = false;
        for (int p = 0; p < justesse::NB_NOTES; ++p)
        {
            const float n = lire("n" + juce::String(p));
            connues = connues && std::isfinite(n);
            notesAlui = notesAlui || n <= 0.5f;
        }
        // A value not published: every aspect counts as the user's.
        const bool cleAlui = !connues || notesAlui || std::abs(tonique) > 0.5f || std::abs(gammeLue) > 0.5f;
        const bool vitesseAlui = !connues || std::abs(vitesse - 20.0f) > 0.5f;
        const bool humanizeAlui = !connues || humanize > 0.5f;
        if (cleAlui && vitesseAlui && humanizeAlui)
        {
            e.journal.add("Pitrov sur " + guillemets(nom) + utf8(" : déjà réglé par toi (Key, Scale, Retune Speed, Humanize), pas touché."));
            continue;
        }

        auto l = lignePlugin(catalogue::PITROV, nom, numero);
        juce::StringArray parties;
        if (cleAlui)
            parties.add(utf8("ta Key / Scale gardée"));
        else
        {
            l.reglages.push_back({ "tonique", (float) k.tonique });
            l.reglages.push_back({ "gamme", (float) gamme });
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

void ChefMix::proposerPluginsPistes()
{
    auto& e = etatAffiche;
    e.nbPitrov = e.nbHushven = e.nbGatrel = 0;
    e.tonalite = {};
    const auto liste = reseau.instances();
    // The family `calculer` settled for a matched track, else the one of the
    // sibling's own track name.
    const auto familleDe = [&](int piste, const juce::String& signalee) {
        if (piste >= 0 && piste < (int) famillesPistes.size())
            return famillesPistes[(std::size_t) piste];
        return familleChoisie(signalee, tirvane::mixauto::familleDuNom(signalee.toStdString()));
    };
    const auto sansReponse = [&](const char* produit, const juce::String& nom, const juce::String& suite) {
        e.journal.add(juce::String(produit) + " sur " + guillemets(nom)
                      + utf8(" n'a rien rendu (mets-le à jour, ou sa piste ne joue pas sur ce passage)") + suite);
    };

    // 1. The voice tuners and what they heard.
    std::vector<std::pair<int, juce::String>> accordeurs;
    Chant chant;
    for (const auto& instance : liste)
    {
        if (instance.plugin != catalogue::PITROV || instance.role != catalogue::ROLE_PLUGIN || instance.piste.isEmpty()
            || estLeMaster(instance.piste) || tirvane::mixauto::horsMix(instance.piste.toStdString()))
            continue;
        int piste = -1;
        const auto nom = nomDuPlugin(instance.numero, piste);
        const auto famille = familleDe(piste, instance.piste);
        if (famille == Famille::BusSortie)
            continue;
        if (!estVoix(famille))
        {
            e.journal.add("Pitrov sur " + guillemets(nom)
                          + utf8(" : pas reconnue comme une voix (si c'en est une, choisis Lead Vocal ou Backing Vocals "
                                 "dans son Nuvorel) — pas touché."));
            continue;
        }
        accordeurs.push_back({ instance.numero, nom });
        const auto reponse = resultatsEcoutes.find(instance.numero);
        if (reponse == resultatsEcoutes.end())
            sansReponse(catalogue::PITROV, nom, utf8(" : il reçoit la tonalité trouvée sur tes autres voix, s'il y en a."));
        else
            chant.ajouter(reponse->second.getProperty(catalogue::CLE_RESULTAT, {}).getProperty(catalogue::CLE_HISTOGRAMME, {}));
    }

    // 2. The key of the vocals, then 3. the tuner rows.
    if (!accordeurs.empty())
    {
        if (chant.secondes < 1.5)
            e.journal.add(utf8("Pitrov : pas assez de chant entendu (") + virgule(chant.secondes, 1)
                          + utf8(" s) pour trouver la tonalité de tes voix — pas touché. Mets le cycle sur un passage chanté."));
        else
            proposerAccordeurs(*this, accordeurs, chant);
    }

    // 4. Denoiser rows: their settings were applied as soon as they listened.
    const auto neutreHushven = utf8(" — laissé au neutre (Reduction 0, Hum Off).");
    for (const int numero : ecoutesAmont)
    {
        int piste = -1;
        const auto nom = nomDuPlugin(numero, piste);
        const auto reponse = resultatsEcoutes.find(numero);
        if (reponse == resultatsEcoutes.end())
        {
            sansReponse(catalogue::HUSHVEN, nom, neutreHushven);
            continue;
        }
        if (reponse->second.hasProperty(catalogue::CLE_ERREUR))
        {
            e.journal.add("Hushven sur " + guillemets(nom) + " : " + reponse->second[catalogue::CLE_ERREUR].toString() + neutreHushven);
            continue;
        }
        auto l = lignePlugin(catalogue::HUSHVEN, nom, numero);
        l.reglages = reglagesDe(reponse->second);
        // The row tells what was set: a value whose value before was never
        // published was not, and applying the proposal must not set it either.
        l.reglages.erase(std::remove_if(l.reglages.begin(), l.reglages.end(),
                                        [&](const auto& r) { return !tient(appliques, numero, r.first); }),
                         l.reglages.end());
        if (l.reglages.empty())
            continue;
        l.raison = reponse->second[catalogue::CLE_RESULTAT][catalogue::CLE_RESUME].toString() + utf8(" (réglé dès l'écoute, avant Gatrel)");
        e.lignes.push_back(l);
        ++e.nbHushven;
    }

    // 5. Gate rows.
    const auto neutreGatrel = utf8(" — laissé au neutre (Mix 0 %).");
    for (const auto& entree : instrumentParId)
    {
        const int numero = entree.first;
        int piste = -1;
        const auto nom = nomDuPlugin(numero, piste);
        const auto signalee = pisteSignalee(liste, numero);
        const auto famille = familleDe(piste, signalee);
        const bool tom = tirvane::mixauto::estUnTom(signalee.toStdString())
                         || (piste >= 0 && tirvane::mixauto::estUnTom(nom.toStdString()));
        if (!tom && famille != Famille::CaisseClaire && !estVoix(famille))
        {
            e.journal.add("Gatrel sur " + guillemets(nom) + utf8(" : ni une voix, ni une caisse claire, ni des toms") + neutreGatrel);
            continue;
        }
        const auto reponse = resultatsEcoutes.find(numero);
        if (reponse == resultatsEcoutes.end())
        {
            sansReponse(catalogue::GATREL, nom, utf8(" — laissé au neutre."));
            continue;
        }
        const auto suffixe = avalDemandes.count(numero) > 0 ? utf8(" (mesuré après le débruiteur)") : juce::String();
        if (reponse->second.hasProperty(catalogue::CLE_ERREUR))
        {
            e.journal.add("Gatrel sur " + guillemets(nom) + " : " + reponse->second[catalogue::CLE_ERREUR].toString() + suffixe
                          + neutreGatrel);
            continue;
        }
        auto l = lignePlugin(catalogue::GATREL, nom, numero);
        l.reglages = reglagesDe(reponse->second);
        if (l.reglages.empty())
            continue;
        l.raison = reponse->second[catalogue::CLE_RESULTAT][catalogue::CLE_RESUME].toString() + suffixe;
        e.lignes.push_back(l);
        ++e.nbGatrel;
    }
}

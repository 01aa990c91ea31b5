// The README's pictures of the automatic-mix page: the window at its default
// size on a 12-track studio session, at four moments of one run driven
// through the page's own buttons: the plug-ins view before the run, the
// listening, the proposal, and the comparison once it is applied.
//   images_mixauto DOSSIER   writes mixauto-plugins.png, mixauto-ecoute.png,
//                            mixauto-proposition.png, mixauto-applique.png

#include "outils/Image.h"
#include "studio/Page.h"
#include "studio/Session.h"

#include <cstdio>

namespace
{
using Phase = ChefMix::Phase;

constexpr double DELAI_MS = 10 * 60 * 1000.0; // studio time allowed for each stage

bool montre(const PanneauMixAuto& p, Phase phase)
{
    return p.etat.phase == phase && ! p.etat.attenteReponse;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage : images_mixauto DOSSIER\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juce;
    const auto dossier = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
    if (! dossier.createDirectory())
    {
        std::fprintf(stderr, "impossible de créer %s\n", dossier.getFullPathName().toRawUTF8());
        return 1;
    }

    studio::Studio s;
    studio::monterSession(s);
    studio::Page page(s);
    auto& p = page.panneau;

    int echecs = 0;
    const auto photo = [&](bool atteint, const char* nom) {
        juce::String erreur;
        if (! atteint)
            erreur = juce::String::fromUTF8("le mix n'est pas allé jusque-là : ") + p.etat.texteEtat;
        else if (outils::ecrirePng(page.imageFenetre(), dossier.getChildFile(nom), erreur))
            return true;
        std::fprintf(stderr, "%s : %s\n", nom, erreur.toRawUTF8());
        ++echecs;
        return false;
    };
    const auto cliquer = [](Pilule& bouton) {
        if (! bouton.isVisible())
            return false;
        bouton.surClic();
        return true;
    };

    // Before the run: the connected siblings, the first one's sliders.
    if (! photo(page.avancerJusqua([&] { return p.boutonEcouter.isVisible(); }, DELAI_MS), "mixauto-plugins.png"))
        return 1;
    // Halfway through the tracks heard one by one.
    cliquer(p.boutonEcouter);
    photo(page.avancerJusqua([&] { return p.etat.phase == Phase::EcoutePiste && p.etat.progression >= 0.5f; },
                             DELAI_MS),
          "mixauto-ecoute.png");
    if (! photo(page.avancerJusqua([&] { return montre(p, Phase::PropositionPrete); }, DELAI_MS),
                "mixauto-proposition.png"))
        return 1;
    photo(cliquer(p.boutonApres) && page.avancerJusqua([&] { return montre(p, Phase::Fini); }, DELAI_MS),
          "mixauto-applique.png");
    if (echecs > 0)
        return 1;
    std::printf("Images écrites dans %s\n", dossier.getFullPathName().toRawUTF8());
    return 0;
}

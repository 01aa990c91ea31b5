// A proposal from real measurements: every track of a studio mix soloed
// through the companion and measured by the real processor, as a listening
// pass does, then the proposal computed from them.

#include "PistesLues.h"
#include "chefmix/Proposition.h"
#include "reseau/Catalogue.h"
#include "reseau/Message.h"
#include "studio/Studio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cat = tirvane::reseau::catalogue;
using tirvane::mixauto::Famille;
using tirvane::reseau::objet;
using studio::Instrument;

namespace
{

struct Mix
{
    studio::Studio s;
    ChefMix& chef = *s.chef;

    Mix()
    {
        // A pop song whose vocal sits far above the band, a drum set a bit low.
        s.ajouterPiste("Kick", Instrument::Kick, -6.0);
        s.ajouterPiste("Snare", Instrument::CaisseClaire, -10.0);
        s.ajouterPiste("Hats", Instrument::Charley, -14.0);
        s.ajouterPiste("Bass", Instrument::Basse, -4.0);
        s.ajouterPiste("Lead Vox", Instrument::Voix, 4.0);
        s.ajouterPiste("Gtr", Instrument::Guitare, -8.0);
        s.ajouterPiste("Pad", Instrument::Nappe, -12.0);
        for (int id = 1; id <= 7; ++id)
            if (id != 4) // the bass is set by its fader alone
                s.ajouterFrere(cat::NUVOREL, id);
        chef.idGlorvin = s.numeroDe(s.ajouterFrere(cat::GLORVIN, 0));
        chef.idCrestok = s.numeroDe(s.ajouterFrere(cat::CRESTOK, 0));
        s.brancherCompagnon();
    }

    // One companion request through the conductor; the studio runs until
    // the answer has come.
    juce::var requete(juce::var message, const char* reponse)
    {
        juce::var recue;
        chef.envoyer(std::move(message), reponse, 20.0);
        chef.suiteReponse = [&recue](const chefmix::ReponseCompagnon& r) { recue = r.message; };
        s.avancerJusqua([this] { return ! chef.etatAffiche.attenteReponse; }, 21000.0);
        return recue;
    }

    // What the processor measures over a timed listen: settle, restart, measure.
    tirvane::Mesures ecouter()
    {
        s.avancer(chef.attenteAvantMesure * 1000.0);
        s.hote->remettreAZero();
        s.avancer(chef.dureeMesure * 1000.0);
        return s.hote->copierMesures().morceau;
    }
};

bool fini(double x)
{
    return std::isfinite(x);
}

} // namespace

TEST(PropositionReelle, SoloParSoloPuisLaProposition)
{
    Mix m;
    ChefMix& chef = m.chef;
    chef.pistesCompagnon = essai::pistesLues(m.requete(objet({ { cat::CLE_TYPE, cat::INVENTAIRE } }), cat::PISTES)[cat::CLE_PISTES]);
    ASSERT_EQ(chef.pistesCompagnon.size(), 7u);
    ASSERT_TRUE((bool) m.requete(objet({ { cat::CLE_TYPE, cat::LECTURE }, { cat::CLE_ETAT, true } }), cat::LECTURE_FAITE)[cat::CLE_OK]);
    chef.associations = chef.associer(cat::NUVOREL);
    ASSERT_EQ(chef.associations.size(), 6u);

    chef.mesureMix = m.ecouter();
    ASSERT_TRUE(chef.mesureMix.valide);
    for (int i = 0; i < (int) chef.pistesCompagnon.size(); ++i)
    {
        const juce::int64 id = chef.pistesCompagnon[(std::size_t) i].piste;
        const auto fait = m.requete(objet({ { cat::CLE_TYPE, cat::SOLO }, { cat::CLE_PISTE, id }, { cat::CLE_ETAT, true }, { cat::CLE_SEUL, true } }),
                                    cat::SOLO_FAIT);
        ASSERT_TRUE((bool) fait[cat::CLE_OK]) << id;
        chef.mesuresPistes.push_back(m.ecouter());
        const auto& solo = chef.mesuresPistes.back();
        ASSERT_TRUE(solo.valide && solo.bandesValides && fini(solo.lufs)) << id;
        EXPECT_LT(solo.lufs, chef.mesureMix.lufs) << id;
    }
    m.requete(objet({ { cat::CLE_TYPE, cat::SOLOS_OFF } }), cat::SOLOS_OFF_FAIT);
    // The kick's solo is its low end; the hats' their top; the snare's its body and its wires, whose top
    // stays well under a hi-hat's (a snare as bright as the hats would leave them nothing in the balance).
    EXPECT_GT(std::max(chef.mesuresPistes[0].bandes[0], chef.mesuresPistes[0].bandes[1]), -6.0);
    EXPECT_GT(std::max(chef.mesuresPistes[2].bandes[4], chef.mesuresPistes[2].bandes[5]), -6.0);
    const double* caisse = chef.mesuresPistes[1].bandes;
    EXPECT_GT(caisse[2], -3.0);
    EXPECT_LT(caisse[5], caisse[4]);
    EXPECT_LT(caisse[5], -12.0);

    chef.calculer();
    const auto& etat = chef.etatAffiche;
    EXPECT_EQ(etat.phase, ChefMix::Phase::PropositionPrete);
    EXPECT_EQ(chef.famillesProposees, (std::vector<Famille> { Famille::Kick, Famille::CaisseClaire, Famille::Charley, Famille::Basse,
                                                              Famille::Voix, Famille::Solo, Famille::Accords }));

    // The kick anchors the balance: the summary names it, its row only follows the common gain.
    EXPECT_TRUE(etat.texteEtat.contains(chefmix::utf8("référence : le kick (Kick)"))) << etat.texteEtat;
    const ChefMix::Ligne* kick = nullptr;
    const ChefMix::Ligne* voix = nullptr;
    for (const auto& l : etat.lignes)
    {
        SCOPED_TRACE(l.nom);
        EXPECT_TRUE(fini(l.avant) && fini(l.gain) && fini(l.apres));
        EXPECT_TRUE(fini(l.eq.coupeBas) && fini(l.eq.boue) && fini(l.eq.presence) && fini(l.eq.air));
        EXPECT_TRUE(fini(l.compSeuil) && fini(l.compRatio) && fini(l.reductionVisee));
        EXPECT_FALSE(l.raison.containsIgnoreCase("nan") || l.raison.containsIgnoreCase("inf"));
        if (l.nom == "Kick")
            kick = &l;
        if (l.nom == "Lead Vox")
            voix = &l;
    }
    ASSERT_NE(kick, nullptr);
    EXPECT_TRUE(kick->raison.startsWith(chefmix::utf8("la référence du mix")));
    ASSERT_NE(voix, nullptr);
    EXPECT_EQ(voix->plugin, "Nuvorel");
    EXPECT_LT(voix->gain, kick->gain - 3.0); // far above the band: brought down against the kick
    EXPECT_TRUE(voix->compresseur);
    EXPECT_TRUE(voix->raison.startsWith("voix "));
    EXPECT_TRUE(fini(etat.volumeAvant) && fini(etat.volumeApres));
    EXPECT_NEAR(etat.volumeAvant, chef.mesureMix.lufs, 1e-9);
    // The whole-piece measurement starts again with the proposal.
    m.s.avancer(200.0);
    EXPECT_LT(m.s.hote->copierMesures().dureeAnalysee, 0.5);
}

// The editor in a real window on the display (Xvfb under scripts/test.sh):
// real mouse events through the window's peer, a real file drop, the
// framework's own file dialog, and the window opened and closed while the
// processor runs.

#include "Fabrique.h"
#include "commun/Essai.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <thread>

namespace
{
// A short stereo WAV written for the test.
juce::File ecrireWav(const juce::File& dossier, const juce::String& nom)
{
    const auto fichier = dossier.getChildFile(nom);
    // One second at 48 kHz. The right channel is the left scaled by 0.7, so the channels differ in
    // level only, and the 0.3 peak stays clear of clipping.
    juce::AudioBuffer<float> tampon(2, 48000);
    for (int i = 0; i < tampon.getNumSamples(); ++i)
    {
        const float x = 0.3f * std::sin(0.05f * (float) i);
        tampon.setSample(0, i, x);
        tampon.setSample(1, i, 0.7f * x);
    }
    juce::WavAudioFormat wav;
    // The writer takes over the stream and deletes it. Its own destruction on return finishes the
    // header and closes the file, so callers receive a complete WAV.
    std::unique_ptr<juce::AudioFormatWriter> ecrivain(
        wav.createWriterFor(new juce::FileOutputStream(fichier), 48000.0, 2, 16, {}, 0));
    ecrivain->writeFromAudioSampleBuffer(tampon, 0, tampon.getNumSamples());
    return fichier;
}

// Depth-first search that tests `c` itself before its children, and returns the first match or
// null. The result still belongs to the component tree.
template <typename T>
T* chercher(juce::Component& c)
{
    if (auto* t = dynamic_cast<T*>(&c))
        return t;
    for (auto* enfant : c.getChildren())
        if (auto* t = chercher<T>(*enfant))
            return t;
    return nullptr;
}

juce::FileChooserDialogBox* dialogueOuvert()
{
    // The file dialog is a desktop window of its own, not a child of the editor, hence the search
    // among top-level components. The pointer is good only while the dialog stays open, so tests
    // ask again after each wait.
    auto& bureau = juce::Desktop::getInstance();
    for (int i = 0; i < bureau.getNumComponents(); ++i)
        if (auto* d = dynamic_cast<juce::FileChooserDialogBox*>(bureau.getComponent(i)))
            return d;
    return nullptr;
}

// The editor as a host shows it: created by the processor, in a window of its own.
struct Fenetre : ::testing::Test
{
    // Declared first, so the processor is destroyed after the other members; the editor refers to
    // it and is deleted earlier still, in `fermer`.
    fabrique::Banc banc;
    VirlondeEditor* editeur = nullptr;
    essai::DossierTemporaire temporaire { "quendril-vue" };
    // Initialised from `temporaire`, so it has to stay declared after it.
    const juce::File dossier = temporaire.dossier;
    // Shared by all the clicks of a test so that event times keep rising: each click adds 150, the
    // first ending at 1150.
    juce::int64 temps = 1000;

    void SetUp() override
    {
        ASSERT_TRUE(juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty())
            << "ces essais ouvrent une fenêtre : lancer scripts/test.sh (Xvfb)";
        editeur = dynamic_cast<VirlondeEditor*>(banc.processeur.createEditorIfNeeded());
        ASSERT_NE(editeur, nullptr);
        editeur->setTopLeftPosition(40, 40);
        editeur->addToDesktop(0);
        editeur->setVisible(true);
        // Clicks and drops go through the peer, so no test body may start before the window has
        // one and is showing.
        ASSERT_TRUE(essai::attendreQue([this] { return editeur->isShowing() && editeur->getPeer() != nullptr; }));
    }

    void TearDown() override
    {
        fermer();
    }

    void fermer()
    {
        // Reached with null when `SetUp` stopped early, since the framework still runs `TearDown`,
        // or when the test has already closed the window itself.
        if (editeur == nullptr)
            return;
        // The processor must forget its active editor before the object goes; deleting first would
        // leave it holding a dangling pointer.
        banc.processeur.editorBeingDeleted(editeur);
        delete editeur;
        editeur = nullptr;
    }

    void clic(juce::Point<int> p)
    {
        fabrique::clic(*editeur, p, temps);
    }

    juce::String cheminCharge() { return banc.processeur.copierReference().chemin; }
};
} // namespace

TEST_F(Fenetre, SelecteursBoutonsEtPageMixAuto)
{
    const auto voix = editeur->selecteurVoix.getBounds();
    // Ten pixels inside the right edge lands on the second option, ten inside the left edge on the
    // first.
    clic({ voix.getRight() - 10, voix.getCentreY() });
    EXPECT_FALSE(banc.processeur.modeVoix.load());
    EXPECT_EQ(editeur->zoneControles.getHeight(), 138);
    clic({ voix.getX() + 10, voix.getCentreY() });
    EXPECT_TRUE(banc.processeur.modeVoix.load());
    EXPECT_EQ(editeur->zoneControles.getHeight(), 176);

    const auto vue = editeur->selecteurVue.getBounds();
    clic({ vue.getRight() - 10, vue.getCentreY() });
    EXPECT_TRUE(banc.processeur.vueDirect.load());

    // A distinctive count shows that the button records the position reached by the writer as the
    // reset request, not a mere flag.
    banc.processeur.echantillonsEcrits.store(123456);
    clic(editeur->boutonRemiseAZero.getBounds().getCentre());
    EXPECT_EQ(banc.processeur.demandeRemiseAZero.load(), 123456);

    clic(editeur->boutonMixAuto.getBounds().getCentre());
    EXPECT_TRUE(editeur->panneauMixAuto.isVisible());
    EXPECT_TRUE(editeur->boutonMixAuto.accent);
    EXPECT_EQ(editeur->boutonMixAuto.libelle, quendril::utf8("← Analyse"));
    // The header stays usable above the panel.
    clic({ vue.getX() + 10, vue.getCentreY() });
    EXPECT_FALSE(banc.processeur.vueDirect.load());
    clic(editeur->boutonMixAuto.getBounds().getCentre());
    EXPECT_FALSE(editeur->panneauMixAuto.isVisible());
    EXPECT_EQ(editeur->boutonMixAuto.libelle, "Mix auto");
}

TEST_F(Fenetre, DeposerUnFichierChargeLePremierAccepte)
{
    const auto texte = dossier.getChildFile("notes.txt");
    texte.replaceWithText("pas un son");
    // The upper-case extension checks that acceptance ignores case. The text file comes first in
    // the lists, so taking the first entry blindly would fail.
    const auto premier = ecrireWav(dossier, "premier.wav"), second = ecrireWav(dossier, "second.WAV");

    EXPECT_FALSE(editeur->isInterestedInFileDrag({ texte.getFullPathName() }));
    EXPECT_TRUE(editeur->isInterestedInFileDrag({ texte.getFullPathName(), second.getFullPathName() }));

    juce::ComponentPeer::DragInfo depot;
    depot.files = { texte.getFullPathName(), premier.getFullPathName(), second.getFullPathName() };
    // Over the cards rather than the reference strip: a drop is taken elsewhere in the window too.
    depot.position = editeur->zoneCartes.getCentre();
    auto* peer = editeur->getPeer();
    EXPECT_TRUE(peer->handleDragMove(depot));
    EXPECT_TRUE(editeur->survolFichier);
    EXPECT_TRUE(peer->handleDragDrop(depot));
    // The framework delivers the drop through the message queue, so the path shows up only once
    // messages have run.
    ASSERT_TRUE(essai::attendreQue([this, premier] { return cheminCharge() == premier.getFullPathName(); }));
    EXPECT_FALSE(editeur->survolFichier);
}

TEST_F(Fenetre, DeposerSansSonNeChargeRien)
{
    const auto texte = dossier.getChildFile("notes.txt");
    texte.replaceWithText("pas un son");
    juce::ComponentPeer::DragInfo depot;
    depot.files = { texte.getFullPathName() };
    depot.position = editeur->zoneReference.getCentre();
    EXPECT_FALSE(editeur->getPeer()->handleDragDrop(depot));
    // Run whatever is queued before checking that nothing was loaded; otherwise a late delivery
    // would go unnoticed.
    ASSERT_TRUE(essai::viderMessages());
    EXPECT_TRUE(cheminCharge().isEmpty());
}

TEST_F(Fenetre, LeSelecteurDeFichierChoisitUneReference)
{
    const auto son = ecrireWav(dossier, "modele.wav");
    clic(editeur->zoneReference.getCentre());
    ASSERT_TRUE(essai::attendreQue([] { return dialogueOuvert() != nullptr; }));
    auto* dialogue = dialogueOuvert();
    auto* navigateur = chercher<juce::FileBrowserComponent>(*dialogue);
    ASSERT_NE(navigateur, nullptr);
    // The whole path typed in the name box: what the dialog returns no longer
    // depends on the folder it shows, which its own rescans may change.
    navigateur->setFileName(son.getFullPathName());
    // Checked before the dialog is dismissed, so a wrong selection fails here instead of as a
    // timeout on the loaded path.
    ASSERT_EQ(navigateur->getSelectedFile(0), son);
    ASSERT_TRUE(navigateur->currentFileIsValid());
    dialogue->exitModalState(1); // the "Open" button
    ASSERT_TRUE(essai::attendreQue([this, son] { return cheminCharge() == son.getFullPathName(); }));
    EXPECT_TRUE(essai::attendreQue([] { return dialogueOuvert() == nullptr; }));
}

TEST_F(Fenetre, SelecteurAnnuleOuFermeAvecLaFenetre)
{
    clic(editeur->zoneReference.getCentre());
    ASSERT_TRUE(essai::attendreQue([] { return dialogueOuvert() != nullptr; }));
    dialogueOuvert()->exitModalState(0); // cancelled
    essai::attendreQue([] { return dialogueOuvert() == nullptr; }, 2000);
    EXPECT_TRUE(cheminCharge().isEmpty());

    // Closing the window with its dialog open closes the dialog, and nothing is loaded.
    clic(editeur->zoneReference.getCentre());
    ASSERT_TRUE(essai::attendreQue([] { return dialogueOuvert() != nullptr; }));
    // Leaves `editeur` null, so `TearDown` has nothing left to do; `cheminCharge` still works
    // because it asks the processor.
    fermer();
    EXPECT_TRUE(essai::attendreQue([] { return dialogueOuvert() == nullptr; }));
    EXPECT_TRUE(cheminCharge().isEmpty());
}

TEST_F(Fenetre, RetirerEtCliquerPendantLeChargement)
{
    // Only the state is set, no such file is written. The analysis thread is stopped in `Banc`, so
    // nothing overwrites it.
    banc.reference(prete, dossier.getChildFile("modele.wav").getFullPathName(), 1.0f, fabrique::mesures(120.0));
    editeur->rafraichir();
    // The remove zone is empty until a paint has placed it, and a click at the centre of an empty
    // rectangle would miss.
    ASSERT_TRUE(essai::attendreQue([this] { return ! editeur->zoneRetirer.isEmpty(); })); // painted
    clic(editeur->zoneRetirer.getCentre());
    // Both sides must agree at once: the processor's reference and the copy the editor draws from.
    EXPECT_EQ(banc.processeur.copierReference().etat, aucune);
    EXPECT_EQ(editeur->etatReference, aucune);

    banc.reference(chargement, dossier.getChildFile("modele.wav").getFullPathName(), 0.3f);
    editeur->rafraichir();
    // While a reference loads, the same click that normally opens the dialog must do nothing;
    // draining the queue gives a dialog the chance to appear.
    clic(editeur->zoneReference.getCentre());
    ASSERT_TRUE(essai::viderMessages());
    EXPECT_EQ(dialogueOuvert(), nullptr);
}

TEST_F(Fenetre, BulleDeLaCarteSousLaSouris)
{
    // Index 2 is read only once the list is filled.
    ASSERT_TRUE(essai::attendreQue([this] { return editeur->zonesInfo.size() >= 7; }));
    // Copied, not referenced, because the wait below runs the message loop and a repaint may
    // rebuild the list.
    const auto carte = editeur->zonesInfo[2];
    // The pointer is placed in screen coordinates, hence the conversion from the editor's own.
    juce::Desktop::setMousePosition(editeur->localPointToGlobal(carte.zone.getCentre()));
    EXPECT_TRUE(essai::attendreQue([this, carte] { return editeur->getTooltip() == carte.bulle; }));
    EXPECT_TRUE(carte.bulle.startsWith(quendril::utf8("Crête estimée")));
}

// The window comes and goes while the host plays: each one refreshes from
// the running analysis, and a drop still in flight when it closes is dropped.
TEST(FenetreEnMarche, OuvrirEtFermerPendantLaLecture)
{
    ASSERT_TRUE(juce::SystemStats::getEnvironmentVariable("DISPLAY", {}).isNotEmpty());
    // Unlike `Banc`, this one keeps its analysis thread, so published durations really advance.
    VirlondeProcessor processeur;
    processeur.prepareToPlay(48000.0, 512);
    std::atomic<bool> fin { false };
    std::thread audio([&]
    {
        juce::AudioBuffer<float> bloc(2, 512);
        juce::MidiBuffer midi;
        double phase = 0.0;
        while (! fin.load())
        {
            for (int i = 0; i < 512; ++i, phase += 0.03)
            {
                // Slightly different frequencies keep the two channels from being copies of each
                // other.
                bloc.setSample(0, i, (float) (0.3 * std::sin(phase)));
                bloc.setSample(1, i, (float) (0.2 * std::sin(phase * 1.01)));
            }
            processeur.processBlock(bloc, midi);
            // A block lasts about 10.7 ms at 48 kHz, so a 5 ms pause lets the feed run ahead of
            // real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    // Taken before the first window opens and compared at the end, to show that no window or
    // dialog outlives its round.
    const int composantsAvant = juce::Desktop::getInstance().getNumComponents();
    // Starts below zero so the first round accepts a duration of 0.0; later rounds need a strictly
    // greater one, which proves that each new editor picks up fresh analysis.
    double dernierTemps = -1.0;
    for (int tour = 0; tour < 8; ++tour)
    {
        auto* e = dynamic_cast<VirlondeEditor*>(processeur.createEditorIfNeeded());
        ASSERT_NE(e, nullptr);
        e->addToDesktop(0);
        e->setVisible(true);
        EXPECT_TRUE(essai::attendreQue([&] { return e->publication.dureeAnalysee > dernierTemps; }, 3000));
        dernierTemps = e->publication.dureeAnalysee;

        juce::ComponentPeer::DragInfo depot;
        depot.files = { "/tmp/quendril-jamais-charge.wav" };
        depot.position = e->zoneReference.getCentre();
        e->getPeer()->handleDragDrop(depot); // delivered later, to a window that is gone

        processeur.editorBeingDeleted(e);
        delete e;
        EXPECT_EQ(processeur.getActiveEditor(), nullptr);
        // Runs the pending drop now that its target is deleted. It must be discarded without
        // touching the old editor.
        ASSERT_TRUE(essai::viderMessages());
    }
    // Must precede the join, since the audio loop ends only on this flag.
    fin.store(true);
    audio.join();
    EXPECT_GT(dernierTemps, 0.0);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), composantsAvant);
    // Still empty after eight drops, so none of them reached the processor.
    EXPECT_TRUE(processeur.copierReference().chemin.isEmpty());
}

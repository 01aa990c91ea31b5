// The analysis command's picture of the window: the real editor on the
// real processor's publication, written as a PNG without any display.

#include "commun/Essai.h"
#include "vue/Apparence.h"

#include <gtest/gtest.h>

namespace
{
struct Sortie
{
    int code = -1;
    juce::String texte;
};

Sortie lancer(const juce::StringArray& arguments)
{
    const auto build = juce::SystemStats::getEnvironmentVariable("QUENDRIL_BUILD", {});
    juce::StringArray commande { "env", "-u", "DISPLAY", build + "/tools/quendril_analyse" };
    commande.addArray(arguments);
    juce::ChildProcess processus;
    Sortie s;
    if (! processus.start(commande, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return s;
    s.texte = processus.readAllProcessOutput();
    processus.waitForProcessToFinish(60000);
    s.code = (int) processus.getExitCode();
    return s;
}
} // namespace

TEST(Image, LaFenetreApresLAnalyse)
{
    ASSERT_TRUE(juce::SystemStats::getEnvironmentVariable("QUENDRIL_BUILD", {}).isNotEmpty())
        << "QUENDRIL_BUILD (posé par CTest) désigne le dossier de construction";
    const essai::DossierTemporaire temporaire("quendril-image");
    const auto& dossier = temporaire.dossier;
    const auto png = dossier.getChildFile("fenetre.png");

    const auto s = lancer({ "--image", png.getFullPathName() });
    ASSERT_EQ(s.code, 0) << s.texte;
    const auto image = juce::ImageFileFormat::loadFrom(png);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 960);
    EXPECT_EQ(image.getHeight(), 660);
    // Ten seconds of the test mix analysed: the status dot is green and the
    // loudness card shows a rated value, not the dash of an empty record.
    const auto point = image.getPixelAt(20, 633);
    EXPECT_GT(point.getGreen(), 150);
    EXPECT_LT(point.getRed(), 80);
    int couleurs = 0;
    for (int y = 152; y < 186; ++y)
        for (int x = 28; x < 152; ++x)
            for (const auto c : { C::ok, C::warn, C::bad })
                if (image.getPixelAt(x, y) == c)
                    ++couleurs;
    EXPECT_GT(couleurs, 20);

    const auto echec = lancer({ "--image", dossier.getChildFile("absent/fenetre.png").getFullPathName() });
    EXPECT_EQ(echec.code, 1);
    EXPECT_TRUE(echec.texte.contains(quendril::utf8("Impossible d'écrire l'image"))) << echec.texte;
}

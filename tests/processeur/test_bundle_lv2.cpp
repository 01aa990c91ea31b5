// The LV2 bundle's descriptions as the build wrote them. Hosts list every
// preset under its rdfs:label, so an empty one shows as a blank entry; an
// empty IRI <> (as an unset maintainer mailbox gives) names the file itself.

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

TEST(BundleLv2, NiLibelleNiAdresseVides)
{
    const auto fichiers = juce::File(QUENDRIL_LV2_BUNDLE).findChildFiles(juce::File::findFiles, false, "*.ttl");
    ASSERT_GE(fichiers.size(), 2) << "bundle sans descriptions : " << QUENDRIL_LV2_BUNDLE;
    int libelles = 0;
    juce::String tout;
    for (const auto& f : fichiers)
    {
        const auto texte = f.loadFileAsString();
        tout << texte;
        EXPECT_FALSE(texte.contains("<>")) << f.getFileName();
        for (int i = texte.indexOf("rdfs:label \""); i >= 0; i = texte.indexOf(i + 1, "rdfs:label \""))
        {
            const auto libelle = texte.substring(i + 12).upToFirstOccurrenceOf("\"", false, false);
            EXPECT_TRUE(libelle.trim().isNotEmpty()) << f.getFileName() << " : " << texte.substring(i, i + 40);
            ++libelles;
        }
    }
    EXPECT_GT(libelles, 0);
    // The processor's one program is the bundle's one preset.
    EXPECT_EQ(tout.indexOf("a pset:Preset"), tout.lastIndexOf("a pset:Preset"));
    EXPECT_TRUE(tout.contains(juce::String::fromUTF8("rdfs:label \"Par défaut\""))) << "préréglage nommé";
    EXPECT_TRUE(tout.contains("foaf:mbox <mailto:")) << "la boîte du mainteneur est une adresse mailto";
}

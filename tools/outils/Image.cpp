/*
 * Renders a temporary editor at scale 1, without showing a window, and passes the picture to the
 * PNG writer, which accepts an image from elsewhere too.
 */
#include "outils/Image.h"

#include "vue/VirlondeEditor.h"

namespace outils
{
bool ecrireImage(VirlondeProcessor& processeur, const juce::File& fichier, bool direct, juce::String& erreur)
{
    processeur.vueDirect.store(direct);
    VirlondeEditor editeur(processeur);
    editeur.rafraichir();
    return ecrirePng(editeur.createComponentSnapshot(editeur.getLocalBounds(), true, 1.0f), fichier, erreur);
}

bool ecrirePng(const juce::Image& image, const juce::File& fichier, juce::String& erreur)
{
    juce::FileOutputStream flux(fichier);
    // JUCE opens an existing file positioned at its end, so without the rewind and truncation the
    // PNG would land after the old bytes.
    bool ecrit = flux.openedOk() && flux.setPosition(0) && flux.truncate().wasOk();
    juce::PNGImageFormat png;
    ecrit = ecrit && png.writeImageToStream(image, flux);
    // Pushes out buffered bytes first, so the status below also reflects a late write error.
    flux.flush();
    if (! ecrit || flux.getStatus().failed())
    {
        erreur = juce::String::fromUTF8("Impossible d'écrire l'image : ") + fichier.getFullPathName();
        return false;
    }
    return true;
}
} // namespace outils

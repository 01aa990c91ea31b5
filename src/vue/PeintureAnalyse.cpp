// Paint of the analysis page, from the editor's copies only: background,
// logo, reference zone, measurement cards, the two gauge cards, the frame of
// the diagnosis card and the status line. Every paint also rebuilds the
// tooltip areas and the remove box, so both always match what is shown.

#include "vue/Cartes.h"
#include "vue/Logo.h"
#include "vue/VirlondeEditor.h"

#include "analyse/Mesures.h"

#include <cmath>

namespace
{
using J = juce::Justification;

// Both are the palette's cyan with a lower alpha: about 12 % for the hover fill and 55 % for the
// outline once the reference is ready.
const juce::Colour CYAN_SURVOL { 0x1f22d3eeu };
const juce::Colour CYAN_PRETE { 0x8c22d3eeu };

// Halves away from zero: the framework's roundToInt sends them to the even
// neighbour, so 12.5 % would read 12 % and 212.5 s 3 min 32 s.
long arrondi(double x)
{
    return std::lround(x);
}

void texte(juce::Graphics& g, const juce::String& t, juce::Rectangle<int> zone, const juce::Font& f, juce::Colour c,
           J justification, bool ellipse = true)
{
    g.setFont(f);
    g.setColour(c);
    g.drawText(t, zone, justification, ellipse);
}
} // namespace

// The background must come first, since it leaves holes that the card drawing then fills.
// zonesInfo is emptied before any drawing step adds to it; otherwise each repaint would pile up
// duplicate areas.
void VirlondeEditor::paint(juce::Graphics& g)
{
    peindreFond(g);
    zonesInfo.clear();

    // Each flag is read once per paint, so the cards and gauges agree even if the processor's
    // value changes midway.
    const bool direct = processeur.vueDirect.load();
    const bool modeVoix = processeur.modeVoix.load();
    const auto& montre = direct ? publication.directPublie : publication.morceauPublie;

    quendril::dessinerLogo(g, { (float) zoneEntete.getX(), (float) (zoneEntete.getY() + zoneEntete.getHeight() / 2) },
                           15.0f, juce::Colours::white, 0.0f);
    dessinerReference(g);
    dessinerKpis(g, montre, direct);

    ContexteJauges contexte;
    contexte.modeVoix = modeVoix;
    contexte.referencePrete = etatReference == prete;
    contexte.reference = mesuresReference;
    // The gauge functions get a pointer to the editor's own list, so that areas they add join
    // those pushed here.
    contexte.infos = &zonesInfo;
    dessinerEquilibre(g, zoneEquilibre, montre, contexte);
    dessinerControles(g, zoneControles, montre, contexte);

    dessinerCadreDiagnostic(g);
    dessinerStatut(g);
}

// The page's background everywhere the opaque cards do not cover it again:
// at the largest size the cards hide most of the window, and filling it twice
// is a good part of the paint's cost. Their rounded corners keep the background.
void VirlondeEditor::peindreFond(juce::Graphics& g)
{
    juce::RectangleList<int> fond(getLocalBounds());
    const auto exclure = [&fond](juce::Rectangle<int> carte, int rayon)
    {
        // The two shrunken rectangles form a cross that leaves out only the corners. For a 400 by
        // 46 card with radius 10 they measure 380 by 46 and 400 by 26, so four 10 by 10 squares
        // stay in the background.
        fond.subtract(carte.reduced(rayon, 0));
        fond.subtract(carte.reduced(0, rayon));
    };
    // While a file hovers, the zone's fill is translucent and needs the page colour beneath it, so
    // it is not cut out.
    if (! survolFichier)
        exclure(zoneReference, 10);
    exclure(zoneEquilibre, 12);
    exclure(zoneControles, 12);
    exclure(zoneDiagnostic, 12);
    g.setColour(quendril::fondPage);
    g.fillRectList(fond);
}

// Draws the frame common to all states, then one content per state: invitation, progress, or a
// remove box followed by either the file's figures or an error message.
void VirlondeEditor::dessinerReference(juce::Graphics& g)
{
    const auto Z = zoneReference;
    g.setColour(survolFichier ? CYAN_SURVOL : quendril::fondControle);
    g.fillRoundedRectangle(Z.toFloat(), 10.0f);

    juce::Path contour;
    contour.addRoundedRectangle((float) Z.getX() + 0.5f, (float) Z.getY() + 0.5f, juce::jmax(0.0f, Z.getWidth() - 1.0f),
                                juce::jmax(0.0f, Z.getHeight() - 1.0f), 10.0f);
    juce::Path pointilles;
    const float tirets[] = { 5.0f, 4.0f };
    // The dashes are 5 px long with 4 px gaps. The result is already the outline of the stroked
    // dashes, which is why it is filled rather than stroked.
    juce::PathStrokeType(1.0f).createDashedStroke(pointilles, contour, tirets, 2);
    g.setColour(survolFichier ? quendril::cyan : (etatReference == prete ? CYAN_PRETE : quendril::traitControle));
    g.fillPath(pointilles);

    const int x = Z.getX() + 16, y = Z.getY(), h = Z.getHeight();
    // Text width still available between the 16 px side margins; the last branch reduces it once
    // the remove box has taken its share.
    int t = juce::jmax(0, Z.getWidth() - 32);
    // Emptied on every paint, so the states without a remove button leave no clickable box from an
    // earlier one.
    zoneRetirer = {};
    const auto nomFichier = cheminReference.getFileName();

    if (etatReference == aucune)
    {
        // The title takes at most 190 px and the hint gets the rest; with less room the hint's
        // width falls to 0, never below.
        const int titre = juce::jmin(190, t);
        texte(g, quendril::utf8("＋  Référence (optionnel)"), { x, y, titre, h }, police(13.0f, true), C::texte2,
              J::centredLeft);
        texte(g,
              quendril::utf8("glisse ici un morceau que tu aimes, ou clique pour en choisir un — l'équilibre de ton mix "
                             "sera comparé au sien"),
              { x + titre, y, t - titre, h }, police(12.5f, false), C::texte3, J::centredLeft);
    }
    else if (etatReference == chargement)
    {
        texte(g, quendril::utf8("Analyse de la référence : ") + nomFichier, { x, y, t - 200, h }, police(13.0f, true),
              C::texte2, J::centredLeft);
        const juce::Rectangle<float> piste((float) (x + t - 175), (float) (y + (h - 6) / 2), 150.0f, 6.0f);
        g.setColour(quendril::fondPage);
        g.fillRoundedRectangle(piste, 3.0f);
        // The gradient spans the whole track, so a growing bar reveals its colours instead of
        // squeezing them. A progress of 0.4 fills 60 of the 150 px and reads 40 %.
        g.setGradientFill(quendril::degradeAccent(piste));
        g.fillRoundedRectangle(piste.withWidth(juce::jmax(0.0f, progressionReference * 150.0f)), 3.0f);
        texte(g, juce::String(arrondi(progressionReference * 100.0)) + " %", { x + t - 200, y, 200, h },
              mono(11.0f, false), C::texte3, J::centredRight);
    }
    else
    {
        const int r = juce::jmin(90, t);
        // The box gives up its first 8 px as a gap. With t at 700 it starts at x + 618 and is 82
        // wide, and the texts drawn next are limited to 610.
        zoneRetirer = { x + t - r + 8, y, juce::jmax(0, r - 8), h };
        texte(g, quendril::utf8("✕  Retirer"), zoneRetirer, police(12.5f, true), C::texte3, J::centredRight);
        t -= r;
        if (etatReference == prete)
        {
            texte(g, quendril::utf8("Référence : ") + nomFichier, { x, y, t - 170, h }, police(13.0f, true), C::texte,
                  J::centredLeft);
            // Rounding comes before duree because duree truncates: 212.5 becomes 213 and reads "3
            // min 33 s".
            texte(g,
                  texteNombre(mesuresReference.lufs, 1) + quendril::utf8(" LUFS  ·  ")
                      + duree((double) arrondi(mesuresReference.secondes)),
                  { x + t - 170, y, 170, h }, mono(11.5f, false), C::texte3, J::centredRight);
        }
        else
        {
            texte(g, nomFichier + " : " + messageReference, { x, y, t, h }, police(13.0f, true), C::bad, J::centredLeft);
        }
    }

    // Added in every state and for the whole zone, including the remove box.
    zonesInfo.push_back({ Z, quendril::utf8("Glisse un fichier audio (WAV, AIFF, MP3, M4A, FLAC…) ou clique pour en "
                                            "choisir un. Choisis un titre du même type que le tien : chanté avec "
                                            "chanté, instru avec instru.") });
}

void VirlondeEditor::dessinerKpis(juce::Graphics& g, const tirvane::Mesures& m, bool direct)
{
    const auto cartes = quendril::kpis(m, direct);
    const auto R = zoneCartes;
    const int n = (int) cartes.size();
    // Integer division may leave a few pixels unused on the right: 900 px gives (900 − 40) / 6 =
    // 143 per card, and 2 px remain. kpis returns six cards, so n is not zero.
    const int cw = (R.getWidth() - 8 * (n - 1)) / n;

    for (int i = 0; i < n; ++i)
    {
        const auto& k = cartes[(size_t) i];
        const juce::Rectangle<int> carte(R.getX() + i * (cw + 8), R.getY(), cw, R.getHeight());
        quendril::dessinerCarte(g, carte, 8.0f);

        const int ix = carte.getX() + 12, iy = carte.getY() + 10;
        const int iw = juce::jmax(0, cw - 24), ih = juce::jmax(0, carte.getHeight() - 20);
        // The title is served first, then the value, and the subtitle takes the remainder. A card
        // 84 high has 64 inside, split 14, 34 and 16; in a shorter one the later rows shrink to 0
        // without going negative.
        const int th = juce::jmin(14, ih), vh = juce::jmin(34, ih - th), hh = ih - th - vh;

        texte(g, k.titre, { ix, iy, iw, th }, mono(9.5f, true).withExtraKerningFactor(0.06f), C::texte3,
              J::centredLeft);
        // A neutral rating matches none of the coloured cases and falls back to the main text
        // colour.
        const auto couleur = quendril::couleurNote(k.etat, C::texte);
        const auto fonteValeur = mono(21.0f, true);
        texte(g, k.valeur, { ix, iy + th, iw, vh }, fonteValeur, couleur, J::centredLeft, false);
        // A dash stands for no value, so no unit follows it. Otherwise the unit starts 5 px after
        // the measured width of the value, which must therefore use the same font as the one
        // drawn.
        if (k.valeur != quendril::utf8("—"))
        {
            const int vw = (int) fonteValeur.getStringWidthFloat(k.valeur);
            texte(g, k.unite, { ix + vw + 5, iy + th + 4, juce::jmax(0, iw - vw - 5), juce::jmax(vh, 4) - 4 },
                  mono(11.0f, false), C::texte3, J::centredLeft, false);
        }
        // A rated card repeats its colour in the subtitle at about 90 % opacity. The cast selects
        // the 0 to 255 form of withAlpha; the float form expects 0 to 1.
        texte(g, k.sousTitre, { ix, iy + th + vh, iw, hh }, police(11.0f, false),
              k.etat == quendril::neutre ? C::texte3 : couleur.withAlpha((juce::uint8) 0xe6), J::centredLeft);
        zonesInfo.push_back({ carte, k.aide });
    }
}

void VirlondeEditor::dessinerCadreDiagnostic(juce::Graphics& g)
{
    const auto D = zoneDiagnostic;
    quendril::dessinerCarte(g, D, 12.0f);
    // Both texts share this rectangle, one at each end. It stops at most 36 px below the card's
    // top, above the list area that disposer starts at 44.
    const juce::Rectangle<int> titre(D.getX() + 18, D.getY() + 14, juce::jmax(0, D.getWidth() - 36),
                                     juce::jmin(22, juce::jmax(0, D.getHeight() - 28)));
    texte(g, quendril::utf8("Ce qu'on en retient"), titre, police(15.5f, true), C::texte, J::centredLeft);
    texte(g, quendril::utf8("sur tout ce qui a été écouté"), titre, police(10.5f, false), C::texte3, J::centredRight);
}

juce::String VirlondeEditor::texteStatut() const
{
    juce::String t;
    // Playing the host changes nothing at such a rate: saying so spares the
    // user waiting for an analysis that never starts.
    if (publication.frequenceRefusee)
        return quendril::utf8("Fréquence d'échantillonnage non prise en charge : rien n'est mesuré.");
    // Duration is tested before playback, so a host that is playing but has nothing analysed yet
    // still shows the starting hint.
    if (publication.dureeAnalysee <= 0.0)
        t = quendril::utf8("Lance la lecture : l'analyse démarre toute seule.");
    else if (publication.enLecture)
        t = quendril::utf8("Analyse en cours · ") + duree(publication.dureeAnalysee) + quendril::utf8(" écoutées");
    else
        t = quendril::utf8("Lecture arrêtée · ") + duree(publication.dureeAnalysee) + quendril::utf8(" analysées");
    // Appended to whichever of the three messages was chosen; the refused-rate message has already
    // returned.
    if (publication.debordement)
        t += quendril::utf8("  ·  ⚠ quelques instants n'ont pas pu être analysés");
    return t;
}

void VirlondeEditor::dessinerStatut(juce::Graphics& g)
{
    const auto S = zoneStatut;
    const auto t = texteStatut();
    // Follows the same priority as texteStatut: a refused rate wins, then green needs both
    // playback and some analysed time, and all else stays grey.
    juce::Colour etat = C::texte3;
    if (publication.frequenceRefusee)
        etat = C::warn;
    else if (publication.dureeAnalysee > 0.0 && publication.enLecture)
        etat = C::ok;

    g.setColour(etat);
    g.fillEllipse((float) S.getX(), (float) (S.getY() + S.getHeight() / 2 - 4), 8.0f, 8.0f);
    texte(g, t, { S.getX() + 16, S.getY(), juce::jmax(0, S.getWidth() - 16), S.getHeight() }, police(12.0f, false),
          C::texte2, J::centredLeft);
    // Without a published rate the right end stays empty.
    if (publication.frequencePubliee > 0.0)
        texte(g, juce::String(tirvane::nombre(publication.frequencePubliee / 1000.0, 1)) + " kHz", S, police(11.0f, false),
              C::texte3, J::centredRight);
}

// The two font functions. The sans-serif face is the framework's default one,
// seen through a thin typeface that adds the few glyphs of our texts that the
// face lacks: FreeType hands back the face's empty box for a missing
// character and the framework never falls back to another font, so "＋"
// would otherwise show as a box.

#include "vue/Apparence.h"

#include <map>

namespace
{
// It keeps the face's name and style: a font derived from ours by a style
// change resolves to the plain face again instead of to nothing, and glyph
// caches keyed by name see the same outlines under the same numbers.
class PoliceComplete : public juce::Typeface
{
public:
    explicit PoliceComplete(juce::Typeface::Ptr face)
        : juce::Typeface(face->getName(), face->getStyle()), source(std::move(face))
    {
        ajouterPlusPleineChasse();
    }

    float getAscent() const override { return source->getAscent(); }
    float getDescent() const override { return source->getDescent(); }
    float getHeightToPointsFactor() const override { return source->getHeightToPointsFactor(); }
    bool isHinted() const override { return source->isHinted(); }

    float getStringWidth(const juce::String& texte) override
    {
        juce::Array<int> glyphes;
        juce::Array<float> positions;
        getGlyphPositions(texte, glyphes, positions);
        return positions.isEmpty() ? 0.0f : positions.getLast();
    }

    // Runs of the face's own characters keep the face's kerning; ours sit between them.
    void getGlyphPositions(const juce::String& texte, juce::Array<int>& glyphes, juce::Array<float>& positions) override
    {
        float x = 0.0f;
        auto debut = texte.getCharPointer();
        auto p = debut;
        const auto finirSegment = [&](juce::CharPointer_UTF8 fin)
        {
            if (fin == debut)
                return;
            juce::Array<int> g;
            juce::Array<float> o;
            source->getGlyphPositions(juce::String(debut, fin), g, o);
            for (int i = 0; i < g.size(); ++i)
            {
                glyphes.add(g[i]);
                positions.add(x + o[i]);
            }
            if (! o.isEmpty())
                x += o.getLast();
        };
        while (! p.isEmpty())
        {
            const auto c = *p;
            const auto ici = p;
            ++p;
            const auto propre = propres.find(c);
            if (propre == propres.end())
                continue;
            finirSegment(ici);
            glyphes.add(propre->second.numero);
            positions.add(x);
            x += propre->second.chasse;
            debut = p;
        }
        finirSegment(p);
        positions.add(x);
    }

    bool getOutlineForGlyph(int glyphe, juce::Path& trace) override
    {
        if (const auto* propre = trouver(glyphe))
        {
            trace = propre->trace;
            return true;
        }
        return source->getOutlineForGlyph(glyphe, trace);
    }

    juce::EdgeTable* getEdgeTableForGlyph(int glyphe, const juce::AffineTransform& t, float hauteur) override
    {
        if (const auto* propre = trouver(glyphe))
            return propre->trace.isEmpty() ? nullptr
                                           : new juce::EdgeTable(propre->trace.getBoundsTransformed(t)
                                                                     .getSmallestIntegerContainer()
                                                                     .expanded(1, 0),
                                                                 propre->trace, t);
        return source->getEdgeTableForGlyph(glyphe, t, hauteur);
    }

private:
    struct Glyphe
    {
        int numero;
        float chasse;
        juce::Path trace;
    };

    // Our own glyph numbers, far from any character code the face uses.
    static constexpr int PREMIER_NUMERO = 0x7f000000;

    const Glyphe* trouver(int numero) const
    {
        for (const auto& [c, g] : propres)
            if (g.numero == numero)
                return &g;
        return nullptr;
    }

    // U+FF0B: the face's own "+" centred in a full-width cell as wide as its "M".
    void ajouterPlusPleineChasse()
    {
        juce::Array<int> g;
        juce::Array<float> o;
        source->getGlyphPositions("+M", g, o);
        if (g.size() < 2 || o.size() < 3)
            return;
        const float plus = o[1], cellule = juce::jmax(plus, o[2] - o[1]);
        juce::Path trace;
        source->getOutlineForGlyph(g[0], trace);
        trace.applyTransform(juce::AffineTransform::translation((cellule - plus) / 2.0f, 0.0f));
        propres[0xff0b] = { PREMIER_NUMERO, cellule, trace };
    }

    juce::Typeface::Ptr source;
    std::map<juce::juce_wchar, Glyphe> propres;
};

juce::Typeface::Ptr policeComplete(bool gras)
{
    static const juce::Typeface::Ptr faces[2] = {
        new PoliceComplete(juce::Font(1.0f, juce::Font::plain).getTypefacePtr()),
        new PoliceComplete(juce::Font(1.0f, juce::Font::bold).getTypefacePtr()),
    };
    return faces[gras ? 1 : 0];
}
} // namespace

juce::Font police(float taille, bool gras)
{
    return juce::Font(policeComplete(gras)).withHeight(taille);
}

juce::Font mono(float taille, bool gras)
{
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), gras ? "Bold" : "Regular", taille);
}

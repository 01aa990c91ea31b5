#include "processeur/OuvertureReference.h"

#include "analyse/Virlonde.h"
#include "processeur/FormatSysteme.h"

// Forwards a file stream and remembers whether a read came back short, and
// whether the decoder wanted more once nothing was left.
class OuvertureReference::FluxSurveille : public juce::InputStream
{
public:
    explicit FluxSurveille(std::unique_ptr<juce::InputStream> s) : source(std::move(s)) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override
    {
        const bool epuise = source->isExhausted();
        auBout = auBout || epuise;
        return epuise;
    }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition(juce::int64 p) override { return source->setPosition(p); }
    int read(void* destination, int taille) override
    {
        const int lus = source->read(destination, taille);
        courte = courte || lus < taille;
        auBout = auBout || (lus <= 0 && taille > 0);
        return lus;
    }

    void oublier() { courte = auBout = false; }

    bool courte = false;
    bool auBout = false;

private:
    std::unique_ptr<juce::InputStream> source;
};

OuvertureReference::OuvertureReference(const juce::File& fichier)
{
    formats.add(new juce::WavAudioFormat());
    formats.add(new juce::AiffAudioFormat());
    formats.add(new juce::FlacAudioFormat());
    formats.add(new juce::OggVorbisAudioFormat());
    formats.add(new FormatSysteme());
    formats.add(new juce::MP3AudioFormat());

    for (auto* format : formats)
    {
        if (! format->canHandleFile(fichier))
            continue;
        auto source = std::make_unique<juce::FileInputStream>(fichier);
        if (! source->openedOk())
            continue;
        auto* surveille = new FluxSurveille(std::move(source));
        // The format deletes the stream when it cannot read it.
        lecteurObtenu.reset(format->createReaderFor(surveille, true));
        if (lecteurObtenu != nullptr)
        {
            flux = surveille;
            // The uncompressed readers read exactly the bytes they announce:
            // a short read is a gap. The FLAC decoder reads ahead and meets
            // the end normally, but asks past it only when frames are missing
            // (the reader stops at the length the header states).
            const auto nom = lecteurObtenu->getFormatName();
            const bool nonCompresse = nom == formats[0]->getFormatName() || nom == formats[1]->getFormatName();
            surveillance = nonCompresse ? LectureCourte : nom == formats[2]->getFormatName() ? AuDelaDeLaFin : Aucune;
            flux->oublier();
            break;
        }
    }
}

OuvertureReference::~OuvertureReference() = default;

bool OuvertureReference::lisible() const
{
    const auto* l = lecteurObtenu.get();
    return l != nullptr && l->lengthInSamples > 0 && l->sampleRate >= tirvane::Virlonde::FREQUENCE_MIN
        && l->sampleRate <= tirvane::Virlonde::FREQUENCE_MAX && l->numChannels >= 1 && l->numChannels <= 64
        && l->bitsPerSample >= 8 && l->bitsPerSample <= 64;
}

bool OuvertureReference::donneesTronquees() const
{
    if (flux == nullptr)
        return false;
    return (surveillance == LectureCourte && flux->courte) || (surveillance == AuDelaDeLaFin && flux->auBout);
}

#include "processeur/OuvertureReference.h"

#include "analyse/Virlonde.h"
#include "processeur/FichierOrdinaire.h"
#include "processeur/FormatSysteme.h"
#include "processeur/StructureFichier.h"

#include <algorithm>

// Forwards a file stream and remembers whether a read came back short, and
// whether the decoder wanted more once nothing was left. Once the reading
// thread is asked to stop, the stream is at its end: every decoder, however
// it loops, then stops reading at once.
class OuvertureReference::FluxSurveille : public juce::InputStream
{
public:
    explicit FluxSurveille(std::unique_ptr<juce::InputStream> s) : source(std::move(s)) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override
    {
        const bool epuise = juce::Thread::currentThreadShouldExit() || source->isExhausted();
        auBout = auBout || epuise;
        return epuise;
    }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition(juce::int64 p) override { return source->setPosition(p); }
    int read(void* destination, int taille) override
    {
        const int lus = juce::Thread::currentThreadShouldExit() ? 0 : source->read(destination, taille);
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

namespace
{
bool vorbisHomogene(const OuvertureReference::Source& source, const juce::AudioFormatReader& lecteur)
{
    const auto pages = source();
    return pages != nullptr && structure::vorbisHomogene(*pages, lecteur.numChannels, lecteur.sampleRate);
}
} // namespace

OuvertureReference::OuvertureReference(const juce::File& fichier, Source source)
{
    formats.add(new juce::WavAudioFormat());
    formats.add(new juce::AiffAudioFormat());
    formats.add(new juce::FlacAudioFormat());
    formats.add(new juce::OggVorbisAudioFormat());
    formats.add(new FormatSysteme());
#if JUCE_USE_MP3AUDIOFORMAT
    // Built only where the system decoders are the platform's audio file
    // services: the framework's MP3 decoder writes out of bounds on some
    // damaged frames, and FFmpeg decodes every MP3 it could.
    formats.add(new juce::MP3AudioFormat());
#endif

    if (std::none_of(formats.begin(), formats.end(), [&](auto* f) { return f->canHandleFile(fichier); }))
        return;
    if (! source)
    {
        auto ouvert = std::make_shared<FichierOrdinaire>(fichier);
        if (! ouvert->ouvert())
            return;
        source = [ouvert] { return ouvert->flux(); };
    }
    {
        const auto entier = source();
        if (entier == nullptr)
            return;
        fichierCoupe = structure::fichierCoupe(*entier);
        if (fichierCoupe)
            return;
    }

    for (auto* format : formats)
    {
        if (! format->canHandleFile(fichier))
            continue;
        auto octets = source();
        if (octets == nullptr)
            continue;
        auto* surveille = new FluxSurveille(std::move(octets));
        // The format deletes the stream when it cannot read it.
        lecteurObtenu.reset(format->createReaderFor(surveille, true));
        if (lecteurObtenu == nullptr)
            continue;
        // A sample size the file states outside 8 to 64 bits is refused
        // whichever decoder would take it (the system decoders would widen
        // it to a whole byte and read it as such).
        const auto bits = lecteurObtenu->bitsPerSample;
        if (bits < 8 || bits > 64)
        {
            lecteurObtenu.reset();
            break;
        }
        const auto nom = lecteurObtenu->getFormatName();
        const bool nonCompresse = nom == formats[0]->getFormatName() || nom == formats[1]->getFormatName();
        // The framework's WAV and AIFF readers copy nothing for a sample
        // size that is not whole bytes (20 bits, say): such a file would pass
        // for silence. These sizes are stored in whole-byte containers, as the
        // system decoders read them: the next format that takes the extension
        // gets the file.
        const bool octetsPartiels = bits <= 32 && bits % 8 != 0;
        const bool ogg = nom == formats[3]->getFormatName();
        if ((nonCompresse && octetsPartiels) || (ogg && ! vorbisHomogene(source, *lecteurObtenu)))
        {
            lecteurObtenu.reset();
            continue;
        }
        flux = surveille;
        // The uncompressed readers read exactly the bytes they announce:
        // a short read is a gap. The FLAC decoder reads ahead and meets
        // the end normally, but asks past it only when frames are missing
        // (the reader stops at the length the header states). The Ogg
        // decoder meets the end only once every page is decoded; its length
        // is the last page's position, which a damaged page can overstate.
        surveillance = nonCompresse                          ? LectureCourte
                       : nom == formats[2]->getFormatName() ? AuDelaDeLaFin
                       : ogg                                ? FinAvantLaLongueur
                                                            : Aucune;
        flux->oublier();
        break;
    }
}

OuvertureReference::~OuvertureReference() = default;

bool OuvertureReference::lisible() const
{
    const auto* l = lecteurObtenu.get();
    if (l == nullptr)
        return false;
    // The uncompressed readers copy samples of these sizes only.
    const auto bits = l->bitsPerSample;
    const bool tailleLue = surveillance != LectureCourte || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    return l->lengthInSamples > 0 && l->sampleRate >= tirvane::Virlonde::FREQUENCE_MIN
        && l->sampleRate <= tirvane::Virlonde::FREQUENCE_MAX && l->numChannels >= 1 && l->numChannels <= 64
        && bits >= 8 && bits <= 64 && tailleLue;
}

bool OuvertureReference::donneesTronquees(juce::int64 lus) const
{
    if (flux == nullptr)
        return false;
    // The framework's Ogg reader decodes up to 4096 samples ahead of what it
    // is asked for, so it may meet the end a little before the last block.
    constexpr juce::int64 AVANCE_OGG = 16384;
    return (surveillance == LectureCourte && flux->courte) || (surveillance == AuDelaDeLaFin && flux->auBout)
        || (surveillance == FinAvantLaLongueur && flux->auBout && lecteurObtenu->lengthInSamples - lus > AVANCE_OGG);
}

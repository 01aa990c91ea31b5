#include "processeur/OuvertureReference.h"

#include "analyse/Virlonde.h"
#include "processeur/FormatSysteme.h"

#include <cstring>
#include <vector>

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

namespace
{
// Whether every Vorbis stream of an Ogg file that follows the first part has
// the reader's channel count and rate. The framework's reader takes the first
// stream's layout for the whole file: in a chained file, a later part with
// fewer channels makes it copy past the decoder's channel table, and one at
// another rate would be measured at the wrong speed. Each stream opens with
// an identification header that the decoder only accepts whole on its first
// page: packet type 1, "vorbis", version (4 bytes), channels (1), rate (4,
// little-endian). The streams grouped at the very start, whose first pages
// all come before any other page, are the first part: the decoder plays one
// of them only, the one the reader describes.
bool vorbisHomogene(const juce::File& fichier, const juce::AudioFormatReader& lecteur)
{
    bool premierePartie = true;
    constexpr int TAILLE_ENTETE = 16, TAILLE_BLOC = 1 << 16;
    juce::FileInputStream flux(fichier);
    if (! flux.openedOk())
        return false;
    std::vector<char> octets((size_t) (TAILLE_BLOC + TAILLE_ENTETE));
    int gardes = 0; // the end of the previous block, where a header may begin
    for (;;)
    {
        const int lus = flux.read(octets.data() + gardes, TAILLE_BLOC);
        if (lus <= 0)
            return true;
        const int n = gardes + lus;
        int i = 0;
        for (; i + TAILLE_ENTETE <= n; ++i)
        {
            const char* e = octets.data() + i;
            // A page start without the first-page flag ends the first part.
            if (*e == 'O' && std::memcmp(e, "OggS\0", 5) == 0 && (e[5] & 2) == 0)
                premierePartie = false;
            if (premierePartie || *e != 1 || std::memcmp(e, "\x01vorbis", 7) != 0)
                continue;
            const auto canaux = (unsigned int) (unsigned char) e[11];
            const auto frequence = juce::ByteOrder::littleEndianInt(e + 12);
            if (canaux != lecteur.numChannels || (double) frequence != lecteur.sampleRate)
                return false;
        }
        gardes = n - i;
        std::memmove(octets.data(), octets.data() + i, (size_t) gardes);
    }
}
} // namespace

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
        if (lecteurObtenu == nullptr)
            continue;
        const auto nom = lecteurObtenu->getFormatName();
        const bool nonCompresse = nom == formats[0]->getFormatName() || nom == formats[1]->getFormatName();
        // The framework's WAV and AIFF readers copy nothing for a sample
        // size that is not whole bytes (20 bits, say): such a file would pass
        // for silence. These sizes are stored in whole-byte containers, as the
        // system decoders read them: the next format that takes the extension
        // gets the file.
        const auto bits = lecteurObtenu->bitsPerSample;
        const bool octetsPartiels = bits >= 1 && bits <= 32 && bits % 8 != 0;
        const bool ogg = nom == formats[3]->getFormatName();
        if ((nonCompresse && octetsPartiels) || (ogg && ! vorbisHomogene(fichier, *lecteurObtenu)))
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

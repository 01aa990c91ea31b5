#include "processeur/StructureFichier.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace structure
{

namespace
{
using juce::int64;

bool arreter()
{
    return juce::Thread::currentThreadShouldExit();
}

bool lireA(juce::InputStream& flux, int64 position, void* destination, int taille)
{
    return flux.setPosition(position) && flux.read(destination, taille) == taille;
}

bool est(const uint8_t* octets, const char* id)
{
    return std::memcmp(octets, id, std::strlen(id)) == 0;
}

// A file made of chunks, each an identifier and the size of what follows.
struct Blocs
{
    int64 debut;      // the first chunk
    int64 fin;        // where the chunks end, the file's end at most
    int tailleEntete; // identifier and size
    int alignement;   // chunks start at multiples of it
    // The size of what follows the chunk's header; -1 when the header marks
    // it as unknown or gives a size that means nothing.
    std::function<int64(const uint8_t* entete, int64 position)> taille;
    // The chunk that holds the samples, after which only metadata follows
    // (null when anything may follow, as CAF's packet table does).
    const char* dernier;
};

bool blocsCoupes(juce::InputStream& flux, int64 tailleFichier, const Blocs& b)
{
    uint8_t entete[24];
    for (int64 position = b.debut; position + b.tailleEntete <= b.fin;)
    {
        if (arreter() || ! lireA(flux, position, entete, b.tailleEntete))
            return false;
        const int64 taille = b.taille(entete, position);
        if (taille < 0)
            return false;
        if (taille > tailleFichier - position - b.tailleEntete)
            return true;
        if (b.dernier != nullptr && est(entete, b.dernier))
            return false;
        const int64 finBloc = position + b.tailleEntete + taille;
        position = finBloc + (b.alignement - finBloc % b.alignement) % b.alignement;
    }
    return false;
}

// The end of the chunks by the outer size, unless it is one of the values
// that writers streaming to a pipe leave.
int64 finAnnoncee(uint32_t tailleExterieure, int64 tailleEntete, int64 tailleFichier)
{
    if (tailleExterieure == 0 || tailleExterieure == 0xffffffffu)
        return tailleFichier;
    return std::min<int64>(tailleFichier, tailleEntete + (int64) tailleExterieure);
}

// RIFF, its big-endian twin RIFX and the 64-bit RF64 (BW64), whose sizes
// past 4 GiB sit in a "ds64" chunk ahead of the samples.
bool riffCoupe(juce::InputStream& flux, int64 tailleFichier, const uint8_t* e)
{
    const bool gros = est(e, "RIFX");
    const bool rf64 = est(e, "RF64") || est(e, "BW64");
    const auto lire32 = [gros](const uint8_t* o) {
        return gros ? juce::ByteOrder::bigEndianInt(o) : juce::ByteOrder::littleEndianInt(o);
    };
    int64 donneesRf64 = -1;
    const Blocs blocs {
        12,
        finAnnoncee(lire32(e + 4), 8, tailleFichier),
        8,
        2,
        [&](const uint8_t* entete, int64 position) -> int64 {
            const uint32_t taille = lire32(entete + 4);
            uint8_t ds64[16];
            if (rf64 && est(entete, "ds64") && lireA(flux, position + 8, ds64, 16))
                donneesRf64 = (int64) juce::ByteOrder::littleEndianInt64(ds64 + 8);
            if (taille == 0xffffffffu && est(entete, "data"))
                return rf64 ? donneesRf64 : -1;
            return taille;
        },
        "data",
    };
    return blocsCoupes(flux, tailleFichier, blocs);
}

bool aiffCoupe(juce::InputStream& flux, int64 tailleFichier, const uint8_t* e)
{
    const Blocs blocs { 12, finAnnoncee(juce::ByteOrder::bigEndianInt(e + 4), 8, tailleFichier), 8, 2,
                        [](const uint8_t* entete, int64) -> int64 { return juce::ByteOrder::bigEndianInt(entete + 4); },
                        "SSND" };
    return blocsCoupes(flux, tailleFichier, blocs);
}

// Wave64: 16-byte identifiers, sizes that count the 24-byte header, chunks
// on 8-byte boundaries.
constexpr uint8_t GUID_W64[16] = { 'r', 'i', 'f', 'f', 0x2e, 0x91, 0xcf, 0x11, 0xa5, 0xd6, 0x28, 0xdb, 0x04, 0xc1, 0x00, 0x00 };

bool w64Coupe(juce::InputStream& flux, int64 tailleFichier)
{
    const Blocs blocs { 40, tailleFichier, 24, 8,
                        [](const uint8_t* entete, int64) -> int64 {
                            const auto taille = (int64) juce::ByteOrder::littleEndianInt64(entete + 16);
                            return taille >= 24 ? taille - 24 : -1;
                        },
                        "data" };
    return blocsCoupes(flux, tailleFichier, blocs);
}

// CAF: 64-bit signed sizes; -1 marks samples that run to the end.
bool cafCoupe(juce::InputStream& flux, int64 tailleFichier)
{
    const Blocs blocs { 8, tailleFichier, 12, 1,
                        [](const uint8_t* entete, int64) -> int64 {
                            return (int64) juce::ByteOrder::bigEndianInt64(entete + 4);
                        },
                        nullptr };
    return blocsCoupes(flux, tailleFichier, blocs);
}

// The boxes that may stand at the top of an MP4 or QuickTime file. Past
// anything else (a tag appended by some tool, say) nothing is judged.
bool boiteConnue(const uint8_t* type)
{
    static const char* const types[] = { "ftyp", "moov", "mdat", "free", "skip", "wide", "uuid", "pdin", "moof",
                                         "mfra", "meta", "sidx", "styp", "pnot", "junk", "udta", "prfl", "ssix" };
    return std::any_of(std::begin(types), std::end(types), [&](const char* t) { return est(type, t); });
}

bool mp4Coupe(juce::InputStream& flux, int64 tailleFichier)
{
    uint8_t e[16];
    for (int64 position = 0; position + 8 <= tailleFichier;)
    {
        if (arreter() || ! lireA(flux, position, e, 8) || ! boiteConnue(e + 4))
            return false;
        int64 taille = juce::ByteOrder::bigEndianInt(e);
        int64 entete = 8;
        if (taille == 1)
        {
            if (position + 16 > tailleFichier)
                return true;
            if (! lireA(flux, position + 8, e + 8, 8))
                return false;
            taille = (int64) juce::ByteOrder::bigEndianInt64(e + 8);
            entete = 16;
        }
        else if (taille == 0) // the last box, up to the end
            return false;
        if (taille < entete)
            return false;
        if (taille > tailleFichier - position)
            return true;
        position += taille;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Ogg pages

uint32_t crcOgg(const uint8_t* octets, size_t n)
{
    static const auto table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b)
                r = (r & 0x80000000u) != 0 ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ octets[i]) & 0xff];
    return crc;
}

// Walks an Ogg file page by page as the Ogg library reads it: a page counts
// only whole and with its checksum right; anything else is skipped up to the
// next capture pattern.
class PagesOgg
{
public:
    explicit PagesOgg(juce::InputStream& f) : flux(f), tailleFichier(f.getTotalLength()) {}

    // The next page; false at the end of the file or on a stop request.
    bool suivante()
    {
        constexpr int ENTETE = 27;
        while (position < tailleFichier && ! arreter())
        {
            uint8_t entete[ENTETE + 255];
            const int lus = (int) std::min<int64>(tailleFichier - position, (int64) sizeof entete);
            if (! lireA(flux, position, entete, lus))
                return false;
            if (std::memcmp(entete, "OggS\0", (size_t) std::min(lus, 5)) == 0)
            {
                const int taillePage = taille(entete, lus);
                // The file ends inside this page's header or body.
                if (taillePage == 0 || taillePage > tailleFichier - position)
                {
                    coupee = true;
                    return false;
                }
                page.resize((size_t) taillePage);
                if (! lireA(flux, position, page.data(), taillePage))
                    return false;
                const uint32_t attendu = juce::ByteOrder::littleEndianInt(page.data() + 22);
                std::memset(page.data() + 22, 0, 4);
                if (crcOgg(page.data(), page.size()) == attendu)
                {
                    drapeaux = page[5];
                    serie = juce::ByteOrder::littleEndianInt(page.data() + 14);
                    debutCorps = ENTETE + page[26];
                    position += taillePage;
                    return true;
                }
            }
            position = captureSuivante(position + 1);
        }
        return false;
    }

    const uint8_t* corps() const { return page.data() + debutCorps; }
    int tailleCorps() const { return (int) page.size() - debutCorps; }

    uint8_t drapeaux = 0;
    uint32_t serie = 0;
    bool coupee = false;

    static constexpr uint8_t DEBUT = 2, FIN = 4;

private:
    // The page's whole length by its segment table; 0 when the bytes read
    // end before the table does.
    static int taille(const uint8_t* entete, int lus)
    {
        if (lus < 27 || 27 + entete[26] > lus)
            return 0;
        int total = 27 + entete[26];
        for (int i = 0; i < entete[26]; ++i)
            total += entete[27 + i];
        return total;
    }

    int64 captureSuivante(int64 depuis)
    {
        constexpr int BLOC = 1 << 16;
        std::vector<char> octets((size_t) BLOC);
        for (int64 p = depuis; p < tailleFichier && ! arreter(); p += BLOC - 3)
        {
            const int lus = (int) std::min<int64>(tailleFichier - p, BLOC);
            if (! lireA(flux, p, octets.data(), lus))
                break;
            for (int i = 0; i + 4 <= lus; ++i)
                if (octets[(size_t) i] == 'O' && std::memcmp(octets.data() + i, "OggS", 4) == 0)
                    return p + i;
            if (lus < BLOC)
                break;
        }
        return tailleFichier;
    }

    juce::InputStream& flux;
    const int64 tailleFichier;
    int64 position = 0;
    std::vector<uint8_t> page;
    int debutCorps = 0;
};

// Cut inside a page, or a stream begun and never ended: every encoder marks
// each stream's last page.
bool oggCoupe(juce::InputStream& flux)
{
    PagesOgg pages(flux);
    // Streams begun and not yet ended; a file of more at once is no music
    // file, and left to the decoder.
    constexpr size_t OUVERTS_MAX = 64;
    std::vector<uint32_t> ouverts;
    while (pages.suivante())
    {
        const auto ouvert = std::find(ouverts.begin(), ouverts.end(), pages.serie);
        if ((pages.drapeaux & PagesOgg::FIN) != 0)
        {
            if (ouvert != ouverts.end())
                ouverts.erase(ouvert);
        }
        else if ((pages.drapeaux & PagesOgg::DEBUT) != 0 && ouvert == ouverts.end())
        {
            if (ouverts.size() >= OUVERTS_MAX)
                return false;
            ouverts.push_back(pages.serie);
        }
    }
    return ! arreter() && (pages.coupee || ! ouverts.empty());
}

bool id3Coupe(const uint8_t* e, int64 tailleFichier)
{
    // ID3v2: version, flags, then a size of four 7-bit bytes.
    if (e[3] == 0xff || e[4] == 0xff || ((e[6] | e[7] | e[8] | e[9]) & 0x80) != 0)
        return false;
    const int64 taille = ((int64) e[6] << 21) | ((int64) e[7] << 14) | ((int64) e[8] << 7) | e[9];
    const int64 pied = (e[5] & 0x10) != 0 ? 10 : 0;
    return 10 + taille + pied > tailleFichier;
}
} // namespace

bool fichierCoupe(juce::InputStream& flux)
{
    const int64 taille = flux.getTotalLength();
    uint8_t e[16] = {};
    if (taille < (int64) sizeof e || ! lireA(flux, 0, e, (int) sizeof e))
        return false;
    if (est(e, "RIFF") || est(e, "RIFX") || est(e, "RF64") || est(e, "BW64"))
        return riffCoupe(flux, taille, e);
    if (est(e, "FORM"))
        return aiffCoupe(flux, taille, e);
    if (std::memcmp(e, GUID_W64, sizeof GUID_W64) == 0)
        return w64Coupe(flux, taille);
    if (est(e, "caff"))
        return cafCoupe(flux, taille);
    if (est(e, ".snd"))
    {
        // AU: the offset of the samples, then their size (all ones: unknown).
        const uint32_t donnees = juce::ByteOrder::bigEndianInt(e + 8);
        return donnees != 0xffffffffu && (int64) juce::ByteOrder::bigEndianInt(e + 4) + donnees > taille;
    }
    if (est(e, "ID3"))
        return id3Coupe(e, taille);
    if (est(e, "OggS"))
        return oggCoupe(flux);
    if (boiteConnue(e + 4))
        return mp4Coupe(flux, taille);
    return false;
}

bool vorbisHomogene(juce::InputStream& flux, unsigned int canaux, double frequence)
{
    // Each stream opens with an identification header, alone on its first
    // page: packet type 1, "vorbis", version (4 bytes), channels (1), rate
    // (4, little-endian). The streams grouped at the very start, whose first
    // pages all come before any other page, are the first part: the decoder
    // plays one of them only, the one the reader describes.
    PagesOgg pages(flux);
    bool premierePartie = true;
    while (pages.suivante())
    {
        if ((pages.drapeaux & PagesOgg::DEBUT) == 0)
        {
            premierePartie = false;
            continue;
        }
        const uint8_t* corps = pages.corps();
        if (premierePartie || pages.tailleCorps() < 16 || std::memcmp(corps, "\x01vorbis", 7) != 0)
            continue;
        if (corps[11] != canaux || (double) juce::ByteOrder::littleEndianInt(corps + 12) != frequence)
            return false;
    }
    return true;
}

} // namespace structure

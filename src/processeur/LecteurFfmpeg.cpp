/*
 * Serves reads at any position from a decoder that only moves forward. A session yields one frame
 * at a time into a per-channel reserve, and reads copy from the window between debutReserve and
 * finReserve, refilling it once empty. While the reserve holds samples, `position` is the file
 * sample at debutReserve, so the two must advance together. Rate and channel count must be set
 * before the reserve is first filled, because the conversion targets them.
 */
#include "processeur/LecteurFfmpeg.h"

#if ! JUCE_MAC

#include "processeur/SessionFfmpeg.h"

#include <algorithm>
#include <cstring>

LecteurFfmpeg::LecteurFfmpeg(juce::InputStream* flux) : juce::AudioFormatReader(flux, "FFmpeg")
{
    // The int pointers given to readSamples then carry float bits, hence its raw memory copies.
    usesFloatingPointData = true;
}

// The session reads through `input`: it goes before the base deletes it.
LecteurFfmpeg::~LecteurFfmpeg()
{
    session.reset();
}

std::unique_ptr<LecteurFfmpeg> LecteurFfmpeg::ouvrir(juce::InputStream* flux, bool effacerFluxEnCasDEchec)
{
    if (flux == nullptr)
        return {};
    std::unique_ptr<LecteurFfmpeg> lecteur(new LecteurFfmpeg(flux));
    if (lecteur->ouvrirSession())
    {
        // The rate and channels are those of the first decoded frame: what
        // the decoder really produces, whatever the container announced.
        const auto& trame = lecteur->session->premiereTrame;
        lecteur->sampleRate = trame.frequence;
        lecteur->numChannels = (unsigned int) trame.canaux;
        // What the file states, not the float the samples are decoded to.
        lecteur->bitsPerSample = (unsigned int) lecteur->session->bitsDeclares;
        // These first samples stay in the reserve at position 0, ready for the first read unless
        // counting reopens the session.
        if (lecteur->remplirReserve() > 0)
        {
            juce::int64 longueur = lecteur->session->longueurAnnoncee(trame.frequence);
            if (longueur <= 0)
                longueur = lecteur->compterEchantillons();
            // A failed count gives -1, clamped to 0 and refused below like an empty stream.
            lecteur->lengthInSamples = std::max<juce::int64>(0, longueur);
            if (lecteur->lengthInSamples > 0)
                return lecteur;
        }
    }
    lecteur->session.reset();
    // The base destructor deletes `input`; clearing it leaves the stream with the caller.
    if (! effacerFluxEnCasDEchec)
        lecteur->input = nullptr;
    return {};
}

bool LecteurFfmpeg::ouvrirSession()
{
    session.reset();
    position = 0;
    // Samples left from the previous pass would otherwise be served as the start of the file.
    debutReserve = finReserve = 0;
    fini = false;
    session = std::make_unique<Session>(*input);
    return session->ouvrir();
}

int LecteurFfmpeg::remplirReserve()
{
    debutReserve = finReserve = 0;
    reserve.resize(numChannels);
    for (;;)
    {
        const int r = session->trameSuivante();
        if (r < 0)
            return -1;
        // At the end of the stream (r == 0) this flushes what the converter still holds. Those
        // samples return 1, and the next call, finding nothing more, returns 0.
        const int n = session->convertir(reserve, (int) numChannels, (int) sampleRate, r == 0);
        if (n < 0)
            return -1;
        finReserve = (size_t) n;
        if (n > 0)
            return 1;
        if (r == 0)
            return 0;
    }
}

juce::int64 LecteurFfmpeg::compterEchantillons()
{
    // The opening already decoded one frame: with 1024 samples in the reserve, then frames of 1024
    // and 500, the total is 2548.
    juce::int64 total = (juce::int64) (finReserve - debutReserve);
    for (;;)
    {
        const int r = remplirReserve();
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        total += (juce::int64) finReserve;
    }
    // Back to the start for the reads.
    return ouvrirSession() ? total : -1;
}

bool LecteurFfmpeg::allerA(juce::int64 cible)
{
    // Going from 5000 back to 3000 reopens the stream, then decodes and drops 3000 samples.
    if (cible < position && ! ouvrirSession())
        return false;
    while (position < cible)
    {
        if (debutReserve == finReserve)
        {
            if (fini)
            {
                // A target past the last decoded sample is accepted here; readSamples decides
                // whether to pad or fail.
                position = cible;
                break;
            }
            const int r = remplirReserve();
            if (r < 0)
                return false;
            fini = r == 0;
            continue;
        }
        const auto k = (size_t) std::min<juce::int64>((juce::int64) (finReserve - debutReserve), cible - position);
        debutReserve += k;
        position += (juce::int64) k;
    }
    return true;
}

bool LecteurFfmpeg::readSamples(int* const* destinations, int nbDestinations, int debutDestination,
                                juce::int64 debutFichier, int nb)
{
    // Zeroes what lies past the length and reduces nb to match, possibly below zero.
    clearSamplesBeyondAvailableLength(destinations, nbDestinations, debutDestination, debutFichier, nb,
                                      lengthInSamples);
    if (nb <= 0)
        return true;
    if (debutFichier != position && ! allerA(debutFichier))
        return false;

    while (nb > 0)
    {
        if (debutReserve == finReserve)
        {
            if (fini)
            {
                // The stream ended before its announced length: a few
                // samples of padding are normal, a real gap is a damaged file.
                if (lengthInSamples - position > TOLERANCE_FIN)
                    return false;
                // Read in sequence with a length of 100000, a stream ending at 90000 is padded
                // here; one ending at 80000 has failed above.
                for (int c = 0; c < nbDestinations; ++c)
                    if (destinations[c] != nullptr)
                        std::memset(destinations[c] + debutDestination, 0, sizeof(float) * (size_t) nb);
                position += nb;
                return true;
            }
            const int r = remplirReserve();
            if (r < 0)
                return false;
            fini = r == 0;
            continue;
        }
        const int k = (int) std::min<size_t>((size_t) nb, finReserve - debutReserve);
        for (int c = 0; c < nbDestinations; ++c)
            if (destinations[c] != nullptr && c < (int) reserve.size())
                std::memcpy(destinations[c] + debutDestination, reserve[(size_t) c].data() + debutReserve,
                            sizeof(float) * (size_t) k);
        // A request can span frames: 1500 samples against a reserve of 1024 copies 1024, refills,
        // then takes 476.
        debutReserve += (size_t) k;
        position += k;
        debutDestination += k;
        nb -= k;
    }
    return true;
}

#endif

#pragma once

// One pass of FFmpeg over a stream, from its first byte: the demuxer, the
// audio decoder and the conversion to planar float. Internal to the FFmpeg
// reader, which opens a new one to go back.

#include <juce_core/juce_core.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <vector>

struct LecteurFfmpeg::Session
{
    struct Trame
    {
        int frequence = 0;
        int canaux = 0;
    };

    explicit Session(juce::InputStream& source) : flux(source) {}
    ~Session();

    // Opens the stream and decodes its first frame (kept for the next
    // trameSuivante); false when there is no readable audio.
    bool ouvrir();
    // The next decoded frame in `trame`: 1, or 0 at the end of the stream,
    // -1 when asked to stop or when the decoder keeps failing.
    int trameSuivante();
    // Converts `trame` (or, with `vider`, what the conversion still holds)
    // into `plans` from index 0; the number of samples, -1 on failure.
    int convertir(std::vector<std::vector<float>>& plans, int canaux, int frequence, bool vider);
    // The length the container states, in samples at `frequence`; 0 when it
    // states none or only guesses it from the bit rate.
    juce::int64 longueurAnnoncee(int frequence) const;

    Trame premiereTrame;
    // The sample size the file states, else that of the decoder's samples.
    int bitsDeclares = 0;

private:
    bool configurerConversion(int canaux, int frequence);

    juce::InputStream& flux;
    AVIOContext* es = nullptr;
    AVFormatContext* conteneur = nullptr;
    AVCodecContext* decodeur = nullptr;
    SwrContext* conversion = nullptr;
    AVPacket* paquet = nullptr;
    AVFrame* trame = nullptr;
    int index = -1;
    bool trameEnAttente = false;
    bool vidange = false;
    bool conversionVidee = false;
    int erreursDeSuite = 0;
    int formatEntree = -1, frequenceEntree = 0;
    AVChannelLayout dispositionEntree {};
};

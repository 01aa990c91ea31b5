#include "processeur/LecteurFfmpeg.h"

#if ! JUCE_MAC

#include "processeur/SessionFfmpeg.h"

#include "analyse/Virlonde.h"

extern "C"
{
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdio>

namespace
{
constexpr int TAILLE_TAMPON_ES = 1 << 16;
constexpr int ERREURS_DE_SUITE_MAX = 64;
// Samples one decoded frame may become once converted. Real frames stay far
// below (65535 at most, times a change of rate within a file); a frame that
// claims a tiny rate in a fast stream would otherwise ask for gigabytes.
constexpr int SORTIE_TRAME_MAX = 1 << 20;

// Audio containers only: probing must never hand a file to a playlist,
// script or image demuxer, some of which open further files or addresses.
constexpr const char* DEMULTIPLEXEURS = "mov,mp4,m4a,3gp,3g2,mj2,aac,mp3,wav,w64,aiff,caf,flac,ogg,ac3,eac3,amr,au";

int lire(void* opaque, uint8_t* tampon, int taille)
{
    // Over reading functions of our own, FFmpeg consults the interrupt
    // callback only between packets, never while probing or skipping: the
    // reads themselves end on a stop request.
    if (juce::Thread::currentThreadShouldExit())
        return AVERROR_EXIT;
    const int lus = static_cast<juce::InputStream*>(opaque)->read(tampon, taille);
    return lus > 0 ? lus : AVERROR_EOF;
}

int64_t chercher(void* opaque, int64_t decalage, int origine)
{
    auto& flux = *static_cast<juce::InputStream*>(opaque);
    const auto total = flux.getTotalLength();
    origine &= ~AVSEEK_FORCE;
    if (origine == AVSEEK_SIZE)
        return total >= 0 ? total : AVERROR(ENOSYS);
    int64_t cible = -1;
    if (origine == SEEK_SET)
        cible = decalage;
    else if (origine == SEEK_CUR)
        cible = flux.getPosition() + decalage;
    else if (origine == SEEK_END && total >= 0)
        cible = total + decalage;
    if (cible < 0)
        return AVERROR(EINVAL);
    return flux.setPosition(cible) ? cible : AVERROR(EIO);
}

// A reference is one file: nothing it names is ever opened.
int refuserOuverture(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// The sample size the file states: the lossless codecs' own, else the
// uncompressed one the container gives (in a whole-byte codec: a 7-bit WAV
// is read as 8-bit PCM). 0 for the codecs that state none.
int tailleDEchantillon(const AVCodecParameters& p)
{
    if (p.bits_per_raw_sample > 0)
        return p.bits_per_raw_sample;
    const bool pcm = p.codec_id >= AV_CODEC_ID_FIRST_AUDIO && p.codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
    return pcm ? p.bits_per_coded_sample : 0;
}

// Lets the loader's stop request interrupt a long probe or read.
int interrompre(void*)
{
    return juce::Thread::currentThreadShouldExit() ? 1 : 0;
}
} // namespace

LecteurFfmpeg::Session::~Session()
{
    swr_free(&conversion);
    av_frame_free(&trame);
    av_packet_free(&paquet);
    avcodec_free_context(&decodeur);
    avformat_close_input(&conteneur);
    if (es != nullptr)
        av_freep(&es->buffer);
    avio_context_free(&es);
    av_channel_layout_uninit(&dispositionEntree);
}

bool LecteurFfmpeg::Session::ouvrir()
{
    if (! flux.setPosition(0))
        return false;
    auto* tampon = static_cast<unsigned char*>(av_malloc(TAILLE_TAMPON_ES));
    if (tampon == nullptr)
        return false;
    es = avio_alloc_context(tampon, TAILLE_TAMPON_ES, 0, &flux, lire, nullptr, chercher);
    if (es == nullptr)
    {
        av_free(tampon);
        return false;
    }
    conteneur = avformat_alloc_context();
    if (conteneur == nullptr)
        return false;
    conteneur->pb = es;
    conteneur->flags |= AVFMT_FLAG_CUSTOM_IO;
    conteneur->format_whitelist = av_strdup(DEMULTIPLEXEURS);
    conteneur->io_open = refuserOuverture;
    conteneur->interrupt_callback.callback = interrompre;
    // On failure FFmpeg frees the context and clears the pointer.
    if (avformat_open_input(&conteneur, "", nullptr, nullptr) < 0 || avformat_find_stream_info(conteneur, nullptr) < 0)
        return false;

    const AVCodec* codec = nullptr;
    index = av_find_best_stream(conteneur, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || codec == nullptr)
        return false;
    for (unsigned int i = 0; i < conteneur->nb_streams; ++i)
        if ((int) i != index)
            conteneur->streams[i]->discard = AVDISCARD_ALL;

    decodeur = avcodec_alloc_context3(codec);
    if (decodeur == nullptr || avcodec_parameters_to_context(decodeur, conteneur->streams[index]->codecpar) < 0)
        return false;
    decodeur->pkt_timebase = conteneur->streams[index]->time_base;
    bitsDeclares = tailleDEchantillon(*conteneur->streams[index]->codecpar);
    decodeur->thread_count = 1;
    paquet = av_packet_alloc();
    trame = av_frame_alloc();
    if (avcodec_open2(decodeur, codec, nullptr) < 0 || paquet == nullptr || trame == nullptr)
        return false;

    if (bitsDeclares <= 0)
        bitsDeclares = 8 * av_get_bytes_per_sample(decodeur->sample_fmt);
    if (trameSuivante() != 1)
        return false;
    premiereTrame = { trame->sample_rate, trame->ch_layout.nb_channels };
    trameEnAttente = true;
    return premiereTrame.frequence > 0 && premiereTrame.canaux >= 1 && premiereTrame.canaux <= 64;
}

int LecteurFfmpeg::Session::trameSuivante()
{
    if (trameEnAttente)
    {
        trameEnAttente = false;
        return 1;
    }
    for (;;)
    {
        if (juce::Thread::currentThreadShouldExit())
            return -1;
        int r = avcodec_receive_frame(decodeur, trame);
        if (r >= 0)
        {
            erreursDeSuite = 0;
            if (trame->nb_samples > 0)
                return 1;
            continue;
        }
        if (r == AVERROR_EOF)
            return 0;
        if (r != AVERROR(EAGAIN) && ++erreursDeSuite > ERREURS_DE_SUITE_MAX)
            return -1;
        if (vidange)
        {
            if (r == AVERROR(EAGAIN))
                return 0;
            continue;
        }

        r = av_read_frame(conteneur, paquet);
        if (r < 0)
        {
            if (r == AVERROR_EXIT)
                return -1;
            // End of the stream, or a demuxer that cannot go on: what was
            // decoded stands, and the reader judges the length it reached.
            vidange = true;
            avcodec_send_packet(decodeur, nullptr);
            continue;
        }
        // A damaged packet is skipped, as players do; the decoder resyncs.
        if (paquet->stream_index == index)
            avcodec_send_packet(decodeur, paquet);
        av_packet_unref(paquet);
    }
}

bool LecteurFfmpeg::Session::configurerConversion(int canaux, int frequence)
{
    const auto& disposition = trame->ch_layout;
    if (conversion != nullptr && trame->format == formatEntree && trame->sample_rate == frequenceEntree
        && av_channel_layout_compare(&disposition, &dispositionEntree) == 0)
        return true;
    // Some decoders take each frame's rate from the frame itself: one outside
    // the rates a file may have is damage, not audio.
    if (disposition.nb_channels < 1 || trame->sample_rate < tirvane::Virlonde::FREQUENCE_MIN
        || trame->sample_rate > tirvane::Virlonde::FREQUENCE_MAX)
        return false;

    swr_free(&conversion);
    av_channel_layout_uninit(&dispositionEntree);
    if (av_channel_layout_copy(&dispositionEntree, &disposition) < 0)
        return false;
    formatEntree = trame->format;
    frequenceEntree = trame->sample_rate;

    // Channels pass through in their order; only a stream that changes its
    // channel count on the way is mixed to the count announced at first.
    AVChannelLayout entree {}, sortie {};
    if (disposition.order == AV_CHANNEL_ORDER_UNSPEC || disposition.nb_channels != canaux)
        av_channel_layout_default(&entree, disposition.nb_channels);
    else
        av_channel_layout_copy(&entree, &disposition);
    if (disposition.nb_channels == canaux)
        av_channel_layout_copy(&sortie, &entree);
    else
        av_channel_layout_default(&sortie, canaux);
    const int r = swr_alloc_set_opts2(&conversion, &sortie, AV_SAMPLE_FMT_FLTP, frequence, &entree,
                                      (AVSampleFormat) trame->format, trame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&entree);
    av_channel_layout_uninit(&sortie);
    if (r < 0 || swr_init(conversion) < 0)
    {
        swr_free(&conversion);
        return false;
    }
    return true;
}

int LecteurFfmpeg::Session::convertir(std::vector<std::vector<float>>& plans, int canaux, int frequence, bool vider)
{
    if (vider && (conversion == nullptr || conversionVidee))
        return 0;
    if (! vider && ! configurerConversion(canaux, frequence))
        return -1;
    conversionVidee = vider;

    const int capacite = swr_get_out_samples(conversion, vider ? 0 : trame->nb_samples);
    if (capacite <= 0 || capacite > SORTIE_TRAME_MAX)
        return capacite == 0 ? 0 : -1;
    uint8_t* sorties[64] = {};
    for (int c = 0; c < canaux; ++c)
    {
        auto& plan = plans[(size_t) c];
        if (plan.size() < (size_t) capacite)
            plan.resize((size_t) capacite);
        sorties[c] = reinterpret_cast<uint8_t*>(plan.data());
    }
    return swr_convert(conversion, sorties, capacite, vider ? nullptr : (const uint8_t**) trame->extended_data,
                       vider ? 0 : trame->nb_samples);
}

juce::int64 LecteurFfmpeg::Session::longueurAnnoncee(int frequence) const
{
    // A duration guessed from the bit rate (raw AAC, some MP3) is not a
    // length: the reader counts those files instead.
    if (conteneur->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return 0;
    const auto* s = conteneur->streams[index];
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
        return av_rescale_q(s->duration, s->time_base, AVRational { 1, frequence });
    if (conteneur->duration != AV_NOPTS_VALUE && conteneur->duration > 0)
        return av_rescale(conteneur->duration, frequence, AV_TIME_BASE);
    return 0;
}

#endif

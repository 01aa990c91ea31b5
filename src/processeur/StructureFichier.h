#pragma once

// What an audio file's own structure states, read before any decoder: the
// sizes of its chunks, boxes and tags, and the pages of an Ogg file. The
// decoders read what is there and stop where the bytes stop, so a cut file
// would otherwise pass for a shorter whole one.

#include <juce_core/juce_core.h>

namespace structure
{

// True when the file ends before what its own headers state: a chunk up to
// the samples of a RIFF (WAV, BWF, RF64), Wave64 or AIFF file, any chunk of
// a CAF file or box of an MP4 file, the samples of an AU file or the ID3 tag
// at the start of a file, that runs past the end; an Ogg file cut inside a
// page or with a stream that never reaches its last page. Sizes a header
// marks as unknown are not judged. A stop request of the calling thread ends
// the reading early, with false.
bool fichierCoupe(juce::InputStream& flux);

// Whether every Vorbis stream of an Ogg file that follows the first part has
// the given channel count and rate. The framework's reader takes the first
// stream's layout for the whole file: in a chained file, a later part with
// fewer channels makes it copy past the decoder's channel table, and one at
// another rate would be measured at the wrong speed.
bool vorbisHomogene(juce::InputStream& flux, unsigned int canaux, double frequence);

} // namespace structure

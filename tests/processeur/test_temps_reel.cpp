// The audio thread must never allocate, lock or wait. This binary replaces
// the allocator entry points and the blocking pthread calls with counting
// versions that only count on a thread flagged as the audio thread.

#if ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)

#include "commun/TeteDeLecture.h"
#include "processeur/VirlondeProcessor.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

// The counting allocators forward to these glibc entry points rather than to a dlsym lookup,
// because dlsym may itself allocate and would then come straight back into the replaced malloc.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);

namespace
{
// Set per thread, so the analysis or message threads may allocate and lock during a measurement
// without being counted.
thread_local bool filAudio = false;
std::atomic<int> allocations { 0 };
std::atomic<int> verrous { 0 };
std::atomic<int> attentes { 0 };

// RTLD_NEXT finds the definition that follows this binary in the search order, which is the real
// function; calling it by name would recurse into the replacement. The cast is unchecked, so F
// must match the signature behind nom exactly.
template <typename F>
F reel(const char* nom)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nom));
}
} // namespace

extern "C"
{
// free needs no counterpart here: the blocks still come from glibc's own heap, so the ordinary
// free can release them.
void* malloc(size_t n)
{
    if (filAudio)
        ++allocations;
    return __libc_malloc(n);
}
void* calloc(size_t a, size_t b)
{
    if (filAudio)
        ++allocations;
    return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n)
{
    if (filAudio)
        ++allocations;
    return __libc_realloc(p, n);
}
int posix_memalign(void** p, size_t alignement, size_t n)
{
    if (filAudio)
        ++allocations;
    *p = __libc_memalign(alignement, n);
    // posix_memalign reports failure through its return value, so a null block has to become a
    // non-zero code.
    return *p != nullptr ? 0 : 12;
}
// The aligned forms of operator new come here.
void* aligned_alloc(size_t alignement, size_t n)
{
    if (filAudio)
        ++allocations;
    return __libc_memalign(alignement, n);
}
void* memalign(size_t alignement, size_t n)
{
    if (filAudio)
        ++allocations;
    return __libc_memalign(alignement, n);
}
int pthread_mutex_lock(pthread_mutex_t* m)
{
    if (filAudio)
        ++verrous;
    // The lookup runs on the first call only; later calls reuse the stored pointer.
    static auto f = reel<int (*)(pthread_mutex_t*)>("pthread_mutex_lock");
    return f(m);
}
int pthread_mutex_trylock(pthread_mutex_t* m)
{
    // A try-lock counts as a lock even though it never blocks: the audio path is held to touching
    // no mutex at all.
    if (filAudio)
        ++verrous;
    static auto f = reel<int (*)(pthread_mutex_t*)>("pthread_mutex_trylock");
    return f(m);
}
int pthread_cond_wait(pthread_cond_t* c, pthread_mutex_t* m)
{
    if (filAudio)
        ++attentes;
    static auto f = reel<int (*)(pthread_cond_t*, pthread_mutex_t*)>("pthread_cond_wait");
    return f(c, m);
}
int pthread_cond_timedwait(pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
{
    if (filAudio)
        ++attentes;
    static auto f = reel<int (*)(pthread_cond_t*, pthread_mutex_t*, const struct timespec*)>("pthread_cond_timedwait");
    return f(c, m, t);
}
int nanosleep(const struct timespec* a, struct timespec* b)
{
    if (filAudio)
        ++attentes;
    static auto f = reel<int (*)(const struct timespec*, struct timespec*)>("nanosleep");
    return f(a, b);
}
// Each sleep call has its own hook, because which one a sleep helper ends up in depends on the
// library.
int clock_nanosleep(clockid_t h, int d, const struct timespec* a, struct timespec* b)
{
    if (filAudio)
        ++attentes;
    static auto f = reel<int (*)(clockid_t, int, const struct timespec*, struct timespec*)>("clock_nanosleep");
    return f(h, d, a, b);
}
int usleep(useconds_t us)
{
    if (filAudio)
        ++attentes;
    static auto f = reel<int (*)(useconds_t)>("usleep");
    return f(us);
}
}

namespace
{
struct Compte
{
    int allocations, verrous, attentes;
};

// Runs corps on the calling thread with the flag raised only around it, then returns a snapshot of
// the counters. Keep gtest assertions out of corps, since building their messages may allocate,
// and do not nest calls, since each one starts by zeroing the shared counters.
template <typename F>
Compte surveiller(F&& corps)
{
    allocations = verrous = attentes = 0;
    filAudio = true;
    corps();
    filAudio = false;
    return { allocations.load(), verrous.load(), attentes.load() };
}
} // namespace

// Proves that the hooks are really in place. Without it, a replacement that was never reached
// would leave the counters at zero and the tests below would pass for nothing.
TEST(TempsReel, LeDetecteurVoitCeQuIlDoitVoir)
{
    const auto c = surveiller([] {
        // Calls operator new directly because a compiler may drop a paired new and delete
        // expression, but not these calls.
        void* p = ::operator new(400);
        ::operator delete(p);
        void* aligne = ::operator new(400, std::align_val_t(64));
        ::operator delete(aligne, std::align_val_t(64));
        std::mutex m;
        m.lock();
        m.unlock();
        juce::Thread::sleep(1);
    });
    EXPECT_GE(c.allocations, 2);
    EXPECT_GE(c.verrous, 1);
    EXPECT_GE(c.attentes, 1);
}

TEST(TempsReel, LeBlocAudioNAlloueNiNeVerrouilleNiNAttend)
{
    for (const auto& canaux : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
        for (const int taille : { 1, 32, 64, 441, 512, 1024, 2048, 4096 })
            for (const bool joue : { true, false })
                for (const float gain : { 0.0f, -6.0f })
                {
                    // A fresh processor for each case: 2 layouts, 8 block sizes, 2 transport
                    // states and 2 gains make 64 runs of 300 blocks.
                    VirlondeProcessor p;
                    VirlondeProcessor::BusesLayout disposition;
                    disposition.inputBuses.add(canaux);
                    disposition.outputBuses.add(canaux);
                    ASSERT_TRUE(p.setBusesLayout(disposition));
                    essai::TeteDeLecture tete;
                    tete.joue = joue;
                    p.setPlayHead(&tete);
                    p.setNonRealtime(false);
                    p.prepareToPlay(48000.0, taille);
                    p.gainSortieDb = gain;

                    // Built before surveiller is entered, so the buffer's own allocation is not
                    // counted.
                    juce::AudioBuffer<float> tampon(canaux.size(), taille);
                    juce::MidiBuffer midi;
                    const auto c = surveiller([&] {
                        for (int bloc = 0; bloc < 300; ++bloc)
                        {
                            // processBlock writes its output into the same buffer, so the first
                            // sample is set again before each block to keep a known non-zero
                            // input.
                            for (int ch = 0; ch < tampon.getNumChannels(); ++ch)
                                tampon.getWritePointer(ch)[0] = 0.25f;
                            // Advances by exactly one block, for example 4096 / 48000, about 85
                            // ms, so successive positions join up.
                            tete.secondes += taille / 48000.0;
                            p.processBlock(tampon, midi);
                        }
                    });
                    EXPECT_EQ(c.allocations, 0) << canaux.getDescription() << " " << taille << " joue=" << joue;
                    EXPECT_EQ(c.verrous, 0) << canaux.getDescription() << " " << taille << " joue=" << joue;
                    EXPECT_EQ(c.attentes, 0) << canaux.getDescription() << " " << taille << " joue=" << joue;
                    // tete is declared after p and is destroyed first, so it is detached here
                    // before the processor can be left with a dangling pointer.
                    p.setPlayHead(nullptr);
                }
}

TEST(TempsReel, FifoPleineEnTempsReelNAttendPas)
{
    // The analysis thread is kept stopped, so the ring fills up and overflows.
    VirlondeProcessor p(tirvane::horlogeSysteme(), false);
    p.setNonRealtime(false);
    p.prepareToPlay(48000.0, 4096);
    juce::AudioBuffer<float> tampon(2, 4096);
    tampon.clear();
    juce::MidiBuffer midi;
    // Pushes 300 blocks of 4096 samples, 1,228,800 per channel, with nothing draining them.
    const auto c = surveiller([&] {
        for (int bloc = 0; bloc < 300; ++bloc)
            p.processBlock(tampon, midi);
    });
    // The counters only ever go up, so a zero sum means that all three are zero.
    EXPECT_EQ(c.allocations + c.verrous + c.attentes, 0);
    // Ties the result to the overflow path: zero counts alone would also come out of a ring that
    // never filled.
    EXPECT_EQ(p.marqueDebordement.load(), VirlondeProcessor::TAILLE_FIFO - 1);
}

#endif

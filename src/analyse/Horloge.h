#pragma once

// The one time source of the analysis thread's publication, the network
// registry and the mix conductor. Production reads a monotonic clock; tests
// hand in a manual clock and drive time themselves.

#include <atomic>

namespace tirvane
{

class Horloge
{
public:
    virtual ~Horloge() = default;
    // Milliseconds on a monotonic clock, as a double (sub-millisecond).
    virtual double maintenantMs() const = 0;
};

// The process-wide monotonic clock.
Horloge& horlogeSysteme();

// A clock that only moves when told to; safe to read from any thread.
class HorlogeManuelle final : public Horloge
{
public:
    explicit HorlogeManuelle(double departMs = 1000.0) : ms(departMs) {}
    double maintenantMs() const override { return ms.load(std::memory_order_acquire); }
    void avancer(double deltaMs) { regler(maintenantMs() + deltaMs); }
    void regler(double nouveauMs) { ms.store(nouveauMs, std::memory_order_release); }

private:
    std::atomic<double> ms;
};

} // namespace tirvane

/*
 * Reads the standard steady clock as fractional milliseconds through one shared instance, built
 * once on the first call even when threads race to it.
 */
#include "analyse/Horloge.h"

#include <chrono>

namespace tirvane
{

namespace
{
class HorlogeMonotone final : public Horloge
{
public:
    double maintenantMs() const override
    {
        using namespace std::chrono;
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    }
};
} // namespace

Horloge& horlogeSysteme()
{
    static HorlogeMonotone horloge;
    return horloge;
}

} // namespace tirvane

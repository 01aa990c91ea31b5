#include "chefmix/ChefMix.h"

// The journal of the last automatic mix: what was heard and proposed, as a
// JSON file that nothing reads back.

// The journal comes with the application phases; until then nothing is
// kept and no file is written.
void ChefMix::construireJournal(const std::vector<tirvane::mixauto::Piste>&, const tirvane::mixauto::Proposition&,
                                const ReferencePubliee&)
{
}

void ChefMix::ecrireJournal() {}

#include "computer/reflexes.h"

#include <cmath>

// A number of steps with an average that need not be whole: the whole part,
// and one more as often as the fraction says.
static int steps_of(double average, std::mt19937 *random)
{
    double whole = std::floor(average);
    return (int)whole + (std::generate_canonical<double, 32>(*random) < average - whole);
}

void start_reflexes(Reflexes *reflexes)
{
    *reflexes = Reflexes{};
}

unsigned reflex_move(Reflexes *reflexes, const Strength *limits, unsigned move,
                     std::mt19937 *random)
{
    if (move == 0)
        return 0;
    bool hesitates = reflexes->still == 0 && limits->hesitation > 0 &&
                     std::generate_canonical<double, 32>(*random) < limits->hesitation;
    bool turning = move != reflexes->heading && reflexes->still < reflexes->turn_wait;
    if (hesitates || turning) {
        reflexes->still++;
        return 0;
    }
    reflexes->heading = move;
    reflexes->still = 0;
    reflexes->turn_wait = steps_of(limits->turn_steps, random);
    return move;
}

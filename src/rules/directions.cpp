#include "rules/directions.h"

// The angles are the floats nearest 1.57 and 4.71, not quarter turns of pi.
const Way WAYS[4] = {
    {MOVE_RIGHT, 0, +1, 0, 0.0f},
    {MOVE_LEFT, 0, -1, FLIP_HORIZONTAL, 0.0f},
    {MOVE_DOWN, +1, 0, 0, 1.57f},
    {MOVE_UP, -1, 0, FLIP_VERTICAL, 4.71f},
};

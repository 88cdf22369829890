// The scripted keyboard of the timed game (scripted_keys.cpp).
#pragma once

// Pickups taken since the start, over restarts too.
int pickups_taken();

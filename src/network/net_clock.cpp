/*
 * Gives seconds with their fraction, counted from the steady clock's own starting point.
 */
#include "network/net_clock.h"

#include <chrono>

double link_seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

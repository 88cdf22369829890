// The clock of a session played headless: the network's clock (link_seconds,
// wrapped at link time), the network library's (enet_time_get, which this
// program defines in place of the library's) and the match's all read it,
// and only the session moves it on. So two hours of play take minutes, and
// every bound in time is exact on any machine.
#pragma once

#include <cstdint>

// Microseconds on the session's clock.
int64_t session_us();
double session_seconds();
void set_session_us(int64_t us);

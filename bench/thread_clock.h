// The processor time of the calling thread: the benchmark runs the games'
// matches and their relays in threads of their own, so that each is
// counted apart from the rest of the process.
#pragma once

double thread_cpu_seconds();

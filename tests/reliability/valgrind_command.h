// valgrind's memcheck as the memcheck tests run it: the same options and
// suppressions for the game and for the program that leaks on purpose.
#pragma once

#include <string>
#include <vector>

// The words before the program's own command; memcheck writes to log and
// exits with 99 when it finds an error.
std::vector<std::string> valgrind_command(const std::string &log);

// The error code given to valgrind.
constexpr int MEMCHECK_FOUND_ERRORS = 99;

#include "valgrind_command.h"

std::vector<std::string> valgrind_command(const std::string &log)
{
    return {"valgrind", "--tool=memcheck", "--log-file=" + log,
            "--error-exitcode=" + std::to_string(MEMCHECK_FOUND_ERRORS), "--leak-check=full",
            "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
            "--track-origins=yes", "--num-callers=40",
            // Mesa unloads its driver when the window closes, before the leak
            // check; this keeps the driver's name in the reports.
            "--keep-debuginfo=yes", "--suppressions=" VALGRIND_SUPPRESSIONS};
}

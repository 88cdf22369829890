#!/usr/bin/python3
"""Runs a program that leaks on purpose under valgrind with the suppressions
and options of the memcheck test, and checks that the leaks of our own code
are reported while the one made the way Mesa's GLX makes it is suppressed."""

import argparse
import re
import subprocess
import sys

sys.dont_write_bytecode = True
from memcheck import valgrind_command

OURS = ("leak_from_our_code", "shm_image_from_our_code")
SUPPRESSED = "mesa-glx-shared-image"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, help="the leaking program")
    parser.add_argument("--log", required=True, help="where memcheck writes")
    args = parser.parse_args()

    command = valgrind_command(args.binary, args.log)
    command.insert(1, "-v")  # lists the suppressions used
    code = subprocess.run(command).returncode
    with open(args.log) as log:
        text = log.read()

    problems = []
    if code != 99:
        problems.append(f"valgrind exited with {code}, not with its error code 99")
    lost = re.findall(r"definitely lost in loss record.*?\n(?:==\d+==\s+(?:at|by) .*\n)+", text)
    for name in OURS:
        if not any(name in record for record in lost):
            problems.append(f"the leak in {name} was not reported")
    if any("stand_in_glx_image" in record for record in lost):
        problems.append("the leak made through libGLX_mesa was reported")
    if not re.search(rf"used_suppression:\s+\d+ {SUPPRESSED}\b", text):
        problems.append(f"the suppression {SUPPRESSED} was not used")
    if len(lost) != len(OURS):
        problems.append(f"{len(lost)} leaks reported, {len(OURS)} expected")

    for problem in problems:
        print(f"suppressions: FAILED: {problem}")
    if problems:
        print(f"(full log: {args.log})")
        return 1
    print("suppressions: our leaks reported, the GLX image suppressed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

// The tests' peer: what it does is named by its first argument (test_peer.h).
//
//   test_peer host-with-another-version PORT VERSION SECONDS
//   test_peer join-and-plant-a-wrong-checksum ADDRESS:PORT STEPS SECONDS

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <enet/enet.h>

#include "test_peer.h"

static int usage()
{
    fprintf(stderr, "usage: test_peer host-with-another-version PORT VERSION SECONDS\n"
                    "       test_peer join-and-plant-a-wrong-checksum ADDRESS:PORT STEPS SECONDS\n");
    return 2;
}

int main(int argc, char **argv)
{
    if (argc != 5)
        return usage();
    // Every line is read by a test while the peer runs.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (enet_initialize() != 0) {
        fprintf(stderr, "test_peer: the network library could not start\n");
        return 1;
    }
    int code;
    if (strcmp(argv[1], "host-with-another-version") == 0)
        code = host_with_another_version(atoi(argv[2]), atoi(argv[3]), atof(argv[4]));
    else if (strcmp(argv[1], "join-and-plant-a-wrong-checksum") == 0)
        code = join_and_plant_a_wrong_checksum(argv[2], atol(argv[3]), atof(argv[4]));
    else
        code = usage();
    enet_deinitialize();
    return code;
}

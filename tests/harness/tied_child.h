// Children of a test process that go away with it, however it ends: the
// Xvfb, the game, the window manager.
#pragma once

#include <sys/types.h>

// fork() for such a child: 0 in the child, its id in the parent.
pid_t fork_tied_child();

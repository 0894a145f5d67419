#pragma once

// The whole program: start-up, the single-instance decision and the event loop. Returns the
// process exit code.
int runPlayer(int argc, char **argv);

#include "run_player.h"

int main(int argc, char **argv)
{
    return runPlayer(argc, argv);
}

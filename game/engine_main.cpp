#include "game/engine_main.h"

int engine_main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    return 0;
}

/*
 * Starts the release 1.47 program by fixing its release and running the shared engine.
 */
#include "board/release.h"
#include "game/engine_main.h"

int main(int argc, char** argv) {
    // Must come first, because egtb_init reads the release and skips the king-and-pawn probe for
    // 1.47.
    set_release(REL_147);
    return engine_main(argc, argv);
}

/*
 * Holds the process-wide release setting, starting at 1.58, and names each release.
 */
#include "board/release.h"

release_t g_release = REL_158;

const char* release_name() {
    switch (g_release) {
    case REL_158: return "1.58";
    case REL_156: return "1.56";
    case REL_147: return "1.47";
    case REL_142C: return "1.42c";
    }
    // Any other value gets the same text as REL_158.
    return "1.58";
}

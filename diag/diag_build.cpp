// The diagnostic routines of the 1.47 build live in this folder; it is linked
// as an object library into varnoth147 only, so the linker keeps every routine
// even though nothing in the engine calls them.
#include "board/release.h"

const char* diag_build_release() { return release_name(); }

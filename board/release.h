#pragma once
// One process-wide release setting. Each program's entry point sets it before
// anything else runs; tests may switch it. Code that behaves differently
// between releases consults it where the difference lies.

enum release_t : int {
    REL_158 = 158,
    REL_156 = 156,
    REL_147 = 147,
    REL_142C = 142,
};

extern release_t g_release;

inline release_t release() { return g_release; }
inline void set_release(release_t r) { g_release = r; }
// The version text shown to the user ("1.58", "1.47", ...).
const char* release_name();

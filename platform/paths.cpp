/*
 * Writes with snprintf, the bare name when dir is null or empty; an encoding error or a cut result
 * empties out and returns false.
 */
#include "platform/paths.h"

#include <cstdio>

bool join_path(char* out, size_t size, const char* dir, const char* name) {
    if (size == 0) return false;
    int n;
    if (dir == nullptr || dir[0] == '\0')
        n = snprintf(out, size, "%s", name);
    else
        n = snprintf(out, size, "%s/%s", dir, name);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

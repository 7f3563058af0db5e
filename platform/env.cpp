/*
 * Thin wrappers over getenv; a variable with an empty value still exists.
 */
#include "platform/env.h"

#include <cstdlib>

bool env_exists(const char* name) {
    return getenv(name) != nullptr;
}

const char* env_value(const char* name) {
    return getenv(name);
}

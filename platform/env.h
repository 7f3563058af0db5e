#pragma once
// Environment variables.

// True when the variable exists, whatever its value (an empty one counts).
bool env_exists(const char* name);

// The variable's value, or nullptr when it does not exist.
const char* env_value(const char* name);

#pragma once
// Weights for experiments at a debugger: a bell curve and the constant 1.
// Nothing in the engine calls these routines.
#include <cstdint>

// e + d * exp(-(a - c)^2 / (2 b^2)) / (2 b sqrt(6.283184)): a normal curve
// around c of width b, scaled by d (with a factor 2 in the denominator beyond
// the normal density's), raised by e.
double gauss_weight(double a, double b, double c, double d, double e);

// Always 1.
int64_t const_one();

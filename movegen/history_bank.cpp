/*
 * Storage for the history banks and iteration depth; both start zeroed as globals.
 */
#include "movegen/history_bank.h"

uint32_t history[2][2][4096];
int32_t iter_depth;

/*
 * Defines print_pv_hook, which stays null until start-up sets it.
 */
#include "search/thinking_hook.h"

void (*print_pv_hook)(int, int, uint32_t, int*, int) = nullptr;

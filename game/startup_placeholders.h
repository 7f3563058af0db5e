#pragma once
// Start-up and main-loop steps whose subsystems are not built yet. Each stands
// for the routine its name gives and goes away when that routine arrives.

// egtb_init: starts the tablebase kit; the largest number of pieces found, 0 when off.
int egtb_init_placeholder();

#pragma once
// The machine speed index: evaluations per 1.2 s on the start position. It
// paces the search's clock poll and is shown in the usage box.

extern int speed_index;  // 250000 until measured; 0 shows a blank usage line

// Counts batches of 100 evaluations of the start position for at least
// 1200 ms and returns batches * 100.
int machine_speed_index();

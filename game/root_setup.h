#pragma once
// Turning a stored position into the root of a search.

// Builds `pos` from stored position n (filling the table on first use),
// validates it, derives its castling bits when its flags are 0 and its
// castling rights were not given explicitly, and prepares the root: attack
// record, game phase and phase tables, check information and the legal root
// moves in movlist[1] and root_list. Returns 1 on success; 0 when n lies
// outside the table or the position fails validation (then `pos` holds the
// rejected board and no root lists are built).
int load_position(int n);

#include "eval/pawn_structure.h"

#include <cstring>

#include "board/position.h"

namespace {

// The pawn structure is not scored yet: every position shares this empty
// entry (score 0, no passers or candidates, no flags, shelter 0).
unsigned char empty_entry[PHT_ENTRY_SIZE];

}  // namespace

pht_entry pht_read(const unsigned char* slot) {
    pht_entry e;
    std::memcpy(&e.key, slot + PHT_KEY, 4);
    std::memcpy(&e.score, slot + PHT_SCORE, 2);
    std::memcpy(e.passers, slot + PHT_PASSERS, 2);
    std::memcpy(e.candidate_files, slot + PHT_CANDIDATE_FILES, 2);
    std::memcpy(&e.protected_passer, slot + PHT_PROTECTED_PASSER, 1);
    std::memcpy(e.shelter, slot + PHT_SHELTER, 4);
    std::memcpy(&e.passer_flags, slot + PHT_PASSER_FLAGS, 1);
    return e;
}

void pht_probe() {
    pos.pht_slot = empty_entry;
}

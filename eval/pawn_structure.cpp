#include "eval/pawn_structure.h"

#include <cstring>

#include "board/position.h"
#include "platform/packed_fields.h"

namespace {

// The pawn structure is not scored yet: every position shares this empty
// entry (score 0, no passers or candidates, no flags, shelter 0).
unsigned char empty_entry[PHT_ENTRY_SIZE];

}  // namespace

pht_entry pht_read(const unsigned char* slot) {
    pht_entry e;
    e.key = load_u32(slot + PHT_KEY);
    e.score = static_cast<int16_t>(load_u16(slot + PHT_SCORE));
    std::memcpy(e.passers, slot + PHT_PASSERS, 2);
    std::memcpy(e.candidate_files, slot + PHT_CANDIDATE_FILES, 2);
    e.protected_passer = slot[PHT_PROTECTED_PASSER];
    std::memcpy(e.shelter, slot + PHT_SHELTER, 4);
    e.passer_flags = slot[PHT_PASSER_FLAGS];
    return e;
}

void pht_probe() {
    pos.pht_slot = empty_entry;
}

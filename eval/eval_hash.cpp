/*
 * Probes and fills the evaluation hash table eht, whose fixed-size byte slots hold the 64-bit key
 * in two halves, a 16-bit score and a check word built from the flags and the side to move.
 * eht_probe picks the slot from hk2 and hands it back, so a later eht_store can write the same
 * slot.
 */
#include "eval/eval_hash.h"

#include <cstddef>
#include <cstring>

#include "board/position.h"
#include "platform/packed_fields.h"

unsigned char* pht = nullptr;
unsigned char* eht = nullptr;
int pht_entries = 0;
int eht_entries = 0;

eht_entry eht_read(const unsigned char* slot) {
    eht_entry e;
    e.key_low = load_u32(slot + EHT_KEY_LOW);
    e.key_high = load_u32(slot + EHT_KEY_HIGH);
    e.value = static_cast<int16_t>(load_u16(slot + EHT_VALUE));
    e.check = load_u16(slot + EHT_CHECK);
    return e;
}

int eht_probe(unsigned char** slot) {
    // eht_entries is the modulus here, so it must be nonzero before any probe.
    const uint32_t index = pos.hk2 % static_cast<uint32_t>(eht_entries);
    unsigned char* s = eht + static_cast<size_t>(index) * EHT_ENTRY_SIZE;
    *slot = s;
    const eht_entry e = eht_read(s);
    return e.key_low == static_cast<uint32_t>(pos.hk1) &&
           e.key_high == static_cast<uint32_t>(pos.hk1 >> 32) &&
           e.check == eht_check_word(pos.flags, pos.stm);
}

void eht_store(unsigned char* slot, uint32_t flags, int score) {
    store_u32(slot + EHT_KEY_LOW, static_cast<uint32_t>(pos.hk1));
    store_u32(slot + EHT_KEY_HIGH, static_cast<uint32_t>(pos.hk1 >> 32));
    store_u16(slot + EHT_VALUE, static_cast<uint16_t>(score));  // cut to 16 bits
    store_u16(slot + EHT_CHECK, eht_check_word(flags, pos.stm));
}

void clear_eht() {
    std::memset(eht, 0, static_cast<size_t>(eht_entries) * EHT_ENTRY_SIZE);
}

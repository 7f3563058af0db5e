#include "eval/eval_hash.h"

#include <cstddef>
#include <cstring>

#include "board/position.h"

unsigned char* pht = nullptr;
unsigned char* eht = nullptr;
int pht_entries = 0;
int eht_entries = 0;

eht_entry eht_read(const unsigned char* slot) {
    eht_entry e;
    std::memcpy(&e.key_low, slot + EHT_KEY_LOW, 4);
    std::memcpy(&e.key_high, slot + EHT_KEY_HIGH, 4);
    std::memcpy(&e.value, slot + EHT_VALUE, 2);
    std::memcpy(&e.check, slot + EHT_CHECK, 2);
    return e;
}

int eht_probe(unsigned char** slot) {
    const uint32_t index = pos.hk2 % static_cast<uint32_t>(eht_entries);
    unsigned char* s = eht + static_cast<size_t>(index) * EHT_ENTRY_SIZE;
    *slot = s;
    const eht_entry e = eht_read(s);
    return e.key_low == static_cast<uint32_t>(pos.hk1) &&
           e.key_high == static_cast<uint32_t>(pos.hk1 >> 32) &&
           e.check == eht_check_word(pos.flags, pos.stm);
}

void eht_store(unsigned char* slot, uint32_t flags, int score) {
    const uint32_t key_low = static_cast<uint32_t>(pos.hk1);
    const uint32_t key_high = static_cast<uint32_t>(pos.hk1 >> 32);
    const int16_t value = static_cast<int16_t>(score);
    const uint16_t check = eht_check_word(flags, pos.stm);
    std::memcpy(slot + EHT_KEY_LOW, &key_low, 4);
    std::memcpy(slot + EHT_KEY_HIGH, &key_high, 4);
    std::memcpy(slot + EHT_VALUE, &value, 2);
    std::memcpy(slot + EHT_CHECK, &check, 2);
}

void clear_eht() {
    std::memset(eht, 0, static_cast<size_t>(eht_entries) * EHT_ENTRY_SIZE);
}

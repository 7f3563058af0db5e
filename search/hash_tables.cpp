#include "search/hash_tables.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/console.h"
#include "platform/exit_codes.h"
#include "platform/huge_pages.h"
#include "platform/log_files.h"

unsigned char* ht = nullptr;
unsigned char* aux_table = nullptr;

int ht_entries = 0;
int aux_entries = 0;

int hash_sizes_too_large = 0;

namespace {

// The blocks behind the tables. The program allocates once; a repeated call
// (tests resize the tables) releases the previous blocks.
unsigned char* blocks[4] = {nullptr, nullptr, nullptr, nullptr};

unsigned char* table_in_block(unsigned char* block) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(block);
    // Offset from the block itself, so the table stays inside its block for
    // every checker.
    return block + (hash_table_start(a) - a);
}

// (m * share_bytes / 100) / entry_size + extra, or -1 when it leaves an int.
long long table_entries(long long m, long long share_bytes, long long entry_size, long long extra) {
    if (m > LLONG_MAX / share_bytes) return -1;
    const long long n = (m * share_bytes / 100) / entry_size + extra;
    if (n > INT_MAX - HASH_SPARE_ENTRIES) return -1;
    return n;
}

// Zero-filled block for count entries plus the spares, or nullptr. A size
// refused here sets the error number calloc itself would set, so that the
// error log tells the same story either way.
unsigned char* alloc_block(int count, int entry_size) {
    if (count < 0 || hash_sizes_too_large) {
        errno = ENOMEM;
        return nullptr;
    }
    const size_t entries = static_cast<size_t>(count) + HASH_SPARE_ENTRIES;
    if (entries > SIZE_MAX / static_cast<size_t>(entry_size)) {
        errno = ENOMEM;
        return nullptr;
    }
    const size_t bytes = entries * static_cast<size_t>(entry_size);
    void* block = calloc(entries, static_cast<size_t>(entry_size));
    // A large block comes fresh from the system, not yet written: its pages
    // can still become large ones.
    if (block != nullptr) advise_huge_pages(block, bytes);
    return static_cast<unsigned char*>(block);
}

}  // namespace

void size_hashtables(long long mb) {
    const long long m = mb - 3 > 1 ? mb - 3 : 1;
    const long long h = table_entries(m, 76546048LL, HT_ENTRY_SIZE, 1024);
    const long long p = table_entries(m, 7340032LL, PHT_ENTRY_SIZE, 512);
    const long long e = table_entries(m, 20971520LL, EHT_ENTRY_SIZE, 512);
    hash_sizes_too_large = (h < 0 || p < 0 || e < 0) ? 1 : 0;
    ht_entries = h < 0 ? INT_MAX : static_cast<int>(h);
    pht_entries = p < 0 ? INT_MAX : static_cast<int>(p);
    eht_entries = e < 0 ? INT_MAX : static_cast<int>(e);
    aux_entries = 1024;
}

uintptr_t hash_table_start(uintptr_t block) {
    return (block + 32) & ~static_cast<uintptr_t>(31);
}

void alloc_hashtables() {
    // All four are requested before any is tested.
    unsigned char* ht_block = alloc_block(ht_entries, HT_ENTRY_SIZE);
    unsigned char* pht_block = alloc_block(pht_entries, PHT_ENTRY_SIZE);
    unsigned char* eht_block = alloc_block(eht_entries, EHT_ENTRY_SIZE);
    unsigned char* aux_block = alloc_block(aux_entries, AUX_ENTRY_SIZE);
    if (ht_block == nullptr || pht_block == nullptr || eht_block == nullptr || aux_block == nullptr) {
        write_stderr("calloc failed during hashtables allocation\n");
        log_error("calloc failed during hashtables allocation\n", 1);
        // A failure must not look like success to whoever started us.
        end_process(EXIT_FAILED);
    }
    for (unsigned char* old : blocks) free(old);
    blocks[0] = ht_block;
    blocks[1] = pht_block;
    blocks[2] = eht_block;
    blocks[3] = aux_block;
    ht = table_in_block(ht_block);
    pht = table_in_block(pht_block);
    eht = table_in_block(eht_block);
    aux_table = table_in_block(aux_block);
}

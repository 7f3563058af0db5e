#include "game/egtb_init.h"

#include <cstdlib>

#include "board/release.h"
#include "eval/egtb_eval.h"
#include "game/command_line.h"
#include "platform/console.h"
#include "platform/env.h"
#include "platform/log_files.h"
#include "platform/tb_files.h"
#include "platform/tb_kit.h"
#include "search/egtb_probe.h"

unsigned char* egtb_cache = nullptr;

namespace {

// Fewer men than this: tables of three men alone do not enable probing.
constexpr int MIN_MEN = 4;

void* allocate(uint64_t bytes) {
    if (bytes > static_cast<uint64_t>(SIZE_MAX)) return nullptr;
    return std::malloc(static_cast<size_t>(bytes));
}

// Back to tables off; a cache of an earlier call is taken from the kit and
// freed (egtb_init runs once in the program, more often in tests).
void tables_off() {
    egtb_enabled = 0;
    egtb_max_men = 0;
    set_egtb_kp_probe(nullptr);
    if (egtb_cache != nullptr) {
        tb_files_set_cache(nullptr, 0);
        std::free(egtb_cache);
        egtb_cache = nullptr;
    }
}

}  // namespace

void* (*egtb_cache_alloc)(uint64_t bytes) = allocate;

uint64_t egtb_cache_bytes(int mb) {
    return static_cast<uint64_t>(mb < 0 ? 0 : mb) << 20;
}

int egtb_init() {
    tables_off();
    const char* dirs = env_value("EGTB4VARNOTH");
    if (dirs == nullptr) {
        write_stderr("\n====>Environment variable EGTB4VARNOTH not found!\n");
        log_error("====>Environment variable EGTB4VARNOTH not found!\n", 1);
        return 0;
    }
    tb_set_accessors(tb_take_king, tb_take_piece);
    const int men = tb_init(dirs);
    if (men >= MIN_MEN) {
        const uint64_t bytes = egtb_cache_bytes(egtb_cache_mb);
        void* buffer = egtb_cache_alloc(bytes);
        if (buffer != nullptr && tb_set_cache(buffer, bytes) != 0) {
            egtb_cache = static_cast<unsigned char*>(buffer);
            egtb_enabled = 1;
            // The piece lists hold six men: larger tables are never asked.
            egtb_max_men = men < EGTB_LIST_MEN ? men : EGTB_LIST_MEN;
            if (release() != REL_147) set_egtb_kp_probe(egtb_probe_kp);
            return egtb_max_men;
        }
        std::free(buffer);
    }
    egtb_enabled = 0;
    egtb_max_men = 0;
    return 0;
}

/*
 * Holds the pluggable king-and-pawn probe and the switch that gates it; egtb_probe_eval forwards
 * to the probe only when forced or enabled.
 */
#include "eval/egtb_eval.h"

int egtb_enabled = 0;

namespace {

egtb_kp_probe_fn kp_probe = nullptr;

}  // namespace

void set_egtb_kp_probe(egtb_kp_probe_fn probe) {
    kp_probe = probe;
}

int egtb_probe_eval(int* result, int side, uint64_t white_king, uint64_t black_king, uint64_t white_pawns,
                    uint64_t black_pawns, int force) {
    if (force == 0 && egtb_enabled != 1) return 0;
    if (kp_probe == nullptr) return 0;
    return kp_probe(result, side, white_king, black_king, white_pawns, black_pawns);
}

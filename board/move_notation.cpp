#include "board/move_notation.h"

#include <cstdio>
#include <cstring>

#include "board/move.h"
#include "board/tables.h"

namespace {

// Promotion letters of both notations, in the order of the kinds within
// each group of four (queen, rook, bishop, knight).
constexpr char coord_promotion[] = "qrbn";
constexpr char long_promotion[] = "HWGS";
// Letters of the moving piece in the long notation: knight to king.
constexpr char long_piece[] = "SGWHK";

// The end code of a principal-variation row that ended in a rule draw,
// stored in the from-square field.
const char* draw_code(uint32_t move) {
    switch (mv_from(move)) {
        case 0: return "RP";
        case 1: return "BT0";
        case 2: return "BT1";
        case 3: return "BT2";
        default: return "??";
    }
}

// How one move of the long notation is spelled: the piece letter (a blank
// for a pawn), ':' or '-' between the squares, and the promotion letter (a
// blank without one).
struct long_form {
    char piece;
    char separator;
    char promotion;
};

long_form long_form_of(uint32_t kind) {
    if (kind <= MK_EP) return {' ', ':', ' '};
    if (kind <= MK_PSxS) return {' ', ':', long_promotion[(kind - MK_PHxH) % 4]};
    if (kind <= MK_KxP) return {long_piece[(kind - MK_SxH) / 5], ':', ' '};
    if (kind >= MK_PH && kind <= MK_PS) return {' ', '-', long_promotion[kind - MK_PH]};
    if (kind == MK_PUSH) return {' ', '-', ' '};
    return {long_piece[kind - MK_S], '-', ' '};  // quiet piece moves
}

}  // namespace

char* move2coord(uint32_t move, char* buf, size_t size) {
    if (size == 0) return buf;
    const uint32_t kind = mv_kind(move);
    const bool black = (move & MV_BLACK) != 0;
    const char* from = sqname[mv_from(move)];
    const char* to = sqname[mv_to(move)];
    if (kind == MK_NONE || kind >= MK_NULL) {
        snprintf(buf, size, "0000");
    } else if (kind == MK_OO) {
        snprintf(buf, size, "%s", black ? "e8g8" : "e1g1");
    } else if (kind == MK_OOO) {
        snprintf(buf, size, "%s", black ? "e8c8" : "e1c1");
    } else if (kind >= MK_PHxH && kind <= MK_PSxS) {
        snprintf(buf, size, "%s%s%c", from, to, coord_promotion[(kind - MK_PHxH) % 4]);
    } else if (kind >= MK_PH && kind <= MK_PS) {
        snprintf(buf, size, "%s%s%c", from, to, coord_promotion[kind - MK_PH]);
    } else {
        snprintf(buf, size, "%s%s", from, to);
    }
    return buf;
}

int move2str(uint32_t move, char* buf, size_t size) {
    if (size == 0) return 0;
    const uint32_t kind = mv_kind(move);
    switch (kind) {
        case MK_NONE: snprintf(buf, size, "  %s  ", "BRAK"); break;
        case MK_OO: snprintf(buf, size, "0 - 0   "); break;
        case MK_OOO: snprintf(buf, size, "0-0-0   "); break;
        case MK_NULL: snprintf(buf, size, "NULL MOVE"); break;
        case PV_HT: snprintf(buf, size, "HT"); break;
        case PV_NM: snprintf(buf, size, "NM"); break;
        case PV_DRAW: snprintf(buf, size, "%s", draw_code(move)); break;
        default: {
            const long_form f = long_form_of(kind);
            snprintf(buf, size, "%c%s%c%s%c ", f.piece, sqname[mv_from(move)], f.separator,
                     sqname[mv_to(move)], f.promotion);
        }
    }
    return static_cast<int>(strlen(buf)) + 1;
}

void move2str_num(uint32_t move, char* buf, size_t size, unsigned* counter) {
    ++*counter;
    if (size == 0) return;
    const int n = snprintf(buf, size, "%2u(%2u) ", *counter, mv_kind(move));
    if (n >= 0 && static_cast<size_t>(n) < size) move2str(move, buf + n, size - static_cast<size_t>(n));
}

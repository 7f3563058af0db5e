/*
 * Lays out a search node's dump on the text canvas one block at a time: each block is formatted
 * into a BLOCK_SIZE stack buffer, so anything longer is cut before canvas_put places it.
 * dump_node_head writes what both public dumps share; dump_node then adds the boards, attack
 * record and check-square record by option bit, while dump_node_short stops after the head.
 */
#include "diag/node_dumps.h"

#include <cstdarg>
#include <cstdio>

#include "board/move_notation.h"
#include "board/position.h"
#include "board/tables.h"
#include "diag/canvas.h"
#include "diag/dump_text.h"
#include "diag/position_dumps.h"
#include "movegen/attacks.h"

namespace {

// Room for a picture with its label, the largest block of a dump.
constexpr size_t BLOCK_SIZE = BOARD_TEXT_SIZE + 64;

struct node_canvas {
    char* canvas;
    size_t size;
};

void put(const node_canvas& c, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats one block into a BLOCK_SIZE stack buffer and places it; text past BLOCK_SIZE - 1
// characters is cut before canvas_put sees it.
void put(const node_canvas& c, const char* format, ...) {
    char block[BLOCK_SIZE];
    va_list ap;
    va_start(ap, format);
    vsnprintf(block, sizeof block, format, ap);
    va_end(ap);
    canvas_put(c.canvas, c.size, block);
}

// A picture followed by its label (the formatted rest of the block).
void put_picture(const node_canvas& c, const char* picture, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The picture is appended first, so its length fixes where the label starts in the same block.
void put_picture(const node_canvas& c, const char* picture, const char* format, ...) {
    char block[BLOCK_SIZE];
    dump_text t = dump_text_in(block, sizeof block);
    dump_append(t, "%s", picture);
    // When the picture already filled the block, the label is dropped instead of being formatted
    // into no room.
    if (t.len + 1 < t.size) {
        va_list ap;
        va_start(ap, format);
        vsnprintf(block + t.len, t.size - t.len, format, ap);
        va_end(ap);
    }
    canvas_put(c.canvas, c.size, block);
}

void put_board(const node_canvas& c, uint64_t board, const char* label) {
    char picture[BOARD_TEXT_SIZE];
    board2str(board, picture, sizeof picture);
    put_picture(c, picture, "%s", label);
}

// A count read from a record, within 0..capacity.
int within(int32_t count, int capacity) {
    // Clamps a stored count: -3 with capacity 10 gives 0 and 15 gives 10, so the loops never index
    // past the list.
    return count < 0 ? 0 : count > capacity ? capacity : count;
}

// A square of a piece list; a corrupt entry shows as "??".
const char* square_name(unsigned sq) {
    return sq < 64 ? sqname[sq] : "??";
}

void put_move(const node_canvas& c, const char* format, uint32_t move, unsigned* counter) {
    char text[MOVE_TEXT_SIZE];
    // The counter pointer goes to move2str_num unchanged, so the callers decide which moves share
    // one counter.
    move2str_num(move, text, sizeof text, counter);
    put(c, format, text);
}

void put_list(const node_canvas& c, const char* title, const movent* list, int32_t count,
              int capacity, unsigned* counter) {
    put(c, "%s", title);
    const int n = within(count, capacity);
    for (int i = 0; i < n; ++i) put_move(c, "%s", list[i].mv, counter);
    put(c, ";");
}

// The part both dumps share: keys and material, the moves before and after
// the node, the check word and ply, the flags, the side to move, the lists
// and the pictures of coverbrd, bindbrd and the board.
void dump_node_head(const node_canvas& c, const position& p, int ply, bool ply_unsigned) {
    static constexpr struct {
        uint32_t bit;
        const char* text;
    } flag_blocks[] = {
        {F_capt, "capt       "},  {F_Pawn2, "Pawn2      "}, {B_000, "0-0-0 Blk  "},
        {W_000, "0-0-0 Wht  "}, {B_00, "0-0 Blk    "},    {W_00, "0-0 Wht    "},
        {F_Wh8, "Wh8        "},  {F_Wh1, "Wh1        "},  {F_Wa8, "Wa8        "},
        {F_Wa1, "Wa1        "},  {F_Ke8, "Ke8        "},  {F_Ke1, "Ke1        "},
    };

    // The 64-bit key goes out as its high and low 32-bit halves, each through %X.
    put(c, ";hk1=%X%X  ", static_cast<unsigned>(p.hk1 >> 32), static_cast<unsigned>(p.hk1 & 0xFFFFFFFFu));
    put(c, "hk2=%X  ", p.hk2);
    put(c, "phk=%X  ;", p.phk);
    put(c, "material => %d ;", p.material);

    unsigned move_counter = 0;
    // crntmv[ply - 1] needs ply to be at least 1, which node_ply guarantees in both callers.
    put_move(c, "prevmv => %s ;", p.crntmv[ply - 1], &move_counter);
    put_move(c, "crntmv => %s ;", p.crntmv[ply], &move_counter);

    put(c, "%s", p.incheck[ply] != 0 ? "incheck => YES ;" : "incheck => NO ;");
    if (ply_unsigned)
        put(c, "ply => %u;", static_cast<unsigned>(ply));
    else
        put(c, "ply => %d;", ply);

    // A set flag prints its 11-character label and a clear one an 11-character dash block, so the
    // columns stay aligned.
    for (const auto& f : flag_blocks) put(c, "%s", (p.flags & f.bit) ? f.text : "  -------  ");
    put(c, "%s", p.stm == WHT ? ";stm=>WHITE ;" : ";stm=>BLACK ;");

    // The three lists come from this ply's move-list record, and each count is clamped to its
    // array's capacity.
    const movlist_t& ml = p.movlist[ply];
    unsigned list_counter = 0;
    put_list(c, "CP1:;", ml.CP1, ml.cp1_cnt, CP1_CAP, &list_counter);
    put_list(c, "CP2:;", ml.CP2, ml.cp2_cnt, CP2_CAP, &list_counter);
    put_list(c, "NCP:;", ml.NCP, ml.ncp_cnt, NCP_CAP, &list_counter);

    put_board(c, p.coverbrd[ply], "     coverbrd      \n\n");
    put_board(c, p.bindbrd[ply], "      bindbrd      \n\n");
    put(c, ";");
    // The board picture is drawn by pos2str, which ends the process if a square of brd has no
    // piece board.
    char picture[BOARD_TEXT_SIZE];
    pos2str(p, picture, sizeof picture);
    put_picture(c, picture, "        brd        \n\n");
}

void dump_boards(const node_canvas& c, const position& p) {
    uint64_t pieces = 0;
    for (int side = WHT; side <= BLK; ++side)
        for (int cls = PAWN; cls <= KING; ++cls) pieces |= class_boards(p, cls)[side];
    put_board(c, p.brd, "        brd        \n\n");
    put_board(c, p.brdBC[WHT], "     brdBC[WHT]    \n\n");
    put_board(c, p.brdBC[BLK], "     brdBC[BLK]    \n\n");
    put_board(c, p.brd45r, "      brd45r       \n\n");
    put_board(c, p.brd45l, "      brd45l       \n\n");
    put_board(c, p.brd90l, "      brd90l       \n\n");
    // XOR leaves the squares that are in exactly one of the union and brd, so a consistent record
    // shows an empty picture; the trailing ';' closes the section.
    put_board(c, pieces ^ p.brd, "    xored brd      \n\n;");
}

void dump_btbat(const node_canvas& c, const btbat_t& bt) {
    static const char* const side_name[2] = {"WHT", "BLK"};
    static constexpr struct {
        int cls;
        char letter;
    } classes[] = {{KNIGHT, 'S'}, {BISHOP, 'G'}, {ROOK, 'W'}, {QUEEN, 'H'}};

    put(c, "Struktura btbat;");
    put_board(c, bt.movP1[WHT], "    movP1[WHT]     \n\n");
    put_board(c, bt.movP2[WHT], "    movP2[WHT]     \n\n");
    put_board(c, bt.movP1[BLK], "    movP1[BLK]     \n\n");
    put_board(c, bt.movP2[BLK], "    movP2[BLK]     \n\n");
    put_board(c, bt.atklP[WHT], "    atklP[WHT]     \n\n");
    put_board(c, bt.atkrP[WHT], "    atkrP[WHT]     \n\n");
    put_board(c, bt.atklP[BLK], "    atklP[BLK]     \n\n");
    put_board(c, bt.atkrP[BLK], "    atkrP[BLK]     \n\n");
    char picture[BOARD_TEXT_SIZE];
    // For the knights, bishops, rooks and queens of each side, one picture per listed piece, with
    // the count clamped to MAX_CLASS_PIECES and the square guarded by square_name.
    for (const auto& k : classes) {
        for (int side = WHT; side <= BLK; ++side) {
            const class_list list = class_list_of(bt, side, k.cls);
            const int n = within(list.count, MAX_CLASS_PIECES);
            for (int i = 0; i < n; ++i) {
                board2str(list.atk[i], picture, sizeof picture);
                put_picture(c, picture, "     atk%c[%s]\n      fld=%s    \n\n", k.letter, side_name[side],
                            square_name(list.fld[i]));
            }
        }
    }
    // Kings are single fields of the record, so they are drawn outside the class loop; the last
    // label ends the section with ';'.
    board2str(bt.atkK[WHT], picture, sizeof picture);
    put_picture(c, picture, "     atkK[WHT]\n      fld=%s    \n\n", square_name(bt.fldK[WHT]));
    board2str(bt.atkK[BLK], picture, sizeof picture);
    put_picture(c, picture, "     atkK[BLK]\n      fld=%s    \n\n;", square_name(bt.fldK[BLK]));
}

void dump_trgtk(const node_canvas& c, const trgtk_t& tk) {
    if (!tk.valid) {
        put(c, "Struktura TrgtK jest niecostepna!;");
        return;
    }
    put(c, "Struktura TrgtK;");
    put_board(c, tk.brdchkP, "    brdchkP     \n\n");
    put_board(c, tk.brdchkS, "    brdchkS     \n\n");
    put_board(c, tk.brdchkG, "    brdchkG     \n\n");
    put_board(c, tk.brdchkW, "    brdchkW     \n\n");
}

// Plies with a node: the move that led to it is crntmv[ply - 1].
bool node_ply(long long ply) {
    // Taking long long keeps a huge unsigned ply from dump_node_short from turning negative; ply 0
    // is refused because the head reads crntmv[ply - 1].
    return ply >= 1 && ply < MAX_PLY;
}

}  // namespace

void dump_node(size_t size, const position& p, char* canvas, uint32_t options, int ply) {
    canvas_clear(canvas, size);
    // The canvas is cleared before the ply test, so a refused ply still leaves a blank canvas.
    if (!node_ply(ply)) return;
    const node_canvas c{canvas, size};
    dump_node_head(c, p, ply, false);
    // Without the boards, a lone ';' stands where their section would end.
    if (options & DUMP_BOARDS)
        dump_boards(c, p);
    else
        put(c, ";");
    if (options & DUMP_BTBAT) dump_btbat(c, p.btbat[ply]);
    if (options & DUMP_TRGTK) dump_trgtk(c, p.TrgtK[ply]);
}

void dump_node_short(size_t size, const position& p, char* canvas, unsigned ply) {
    canvas_clear(canvas, size);
    if (!node_ply(ply)) return;
    dump_node_head({canvas, size}, p, static_cast<int>(ply), true);
}

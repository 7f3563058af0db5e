// The node dumps of the 1.47 build: the fields of a position record at one
// ply laid out on the text canvas.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/position.h"
#include "board/tables.h"
#include "diag/canvas.h"
#include "diag/node_dumps.h"
#include "movegen/captures.h"
#include "movegen/quiets.h"
#include "tests/diag/heap_canvas.h"
#include "tests/movegen/move_lists.h"
#include "tests/support.h"

namespace test_node_dumps {

namespace {

// The canvas's lines without their trailing blanks and line ends, and
// without the blank lines at the end.
std::string trimmed(const std::string& canvas) {
    std::string out;
    for (size_t at = 0; at < canvas.size(); at += 80) {
        std::string line = canvas.substr(at, 80);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\n')) line.pop_back();
        out += line + "\n";
    }
    while (out.size() >= 2 && out.compare(out.size() - 2, 2, "\n\n") == 0) out.pop_back();
    return out;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A node one ply below the root as the search leaves it: the attack record
// and check information built, captures and quiet moves generated.
void search_step(const char* fen, uint32_t kind, const char* move) {
    ASSERT_TRUE(set_fen(fen));
    make_tab[kind](stm_move(kind, move, move + 2));
    prepare_ply();
    gen_captures(0, 0);
    gen_quiets();
}

// The empty board of the pictures of coverbrd and bindbrd, two side by side.
const char* const TWO_EMPTY_PICTURES =
    "  h g f e d c b a    h g f e d c b a\n"
    " -----------------  -----------------\n"
    "1| | | | | | | | | 1| | | | | | | | |\n"
    " |---------------|  |---------------|\n"
    "2| | | | | | | | | 2| | | | | | | | |\n"
    " |---------------|  |---------------|\n"
    "3| | | | | | | | | 3| | | | | | | | |\n"
    " |---------------|  |---------------|\n"
    "4| | | | | | | | | 4| | | | | | | | |\n"
    " |---------------|  |---------------|\n"
    "5| | | | | | | | | 5| | | | | | | | |\n"
    " |---------------|  |---------------|\n"
    "6| | | | | | | | | 6| | | | | | | | |\n"
    " |---------------|  |---------------|\n"
    "7| | | | | | | | | 7| | | | | | | | |\n"
    " |---------------|  |---------------|\n"
    "8| | | | | | | | | 8| | | | | | | | |\n"
    " -----------------  -----------------\n"
    "     coverbrd            bindbrd\n"
    "\n";

}  // namespace

// Keys in hex with the high half first and no zero padding, the two moves
// around the node numbered 1 and 2, the flag blocks eleven wide, the lists
// numbered by one running counter, and the pictures.
TEST(NodeDumps, ShortDumpGolden) {
    search_step("4k3/8/8/3p4/8/8/4P3/4K3 w - - 0 1", MK_PUSH, "e2e4");
    static position node;
    node = pos;
    node.hk1 = 0x12345678000ABCDEull;
    node.movlist[2].CP2[0].mv = named_move(MK_K, "e8f7", BLK) | MV_BAD;
    node.movlist[2].cp2_cnt = 1;
    ASSERT_EQ(node.movlist[2].cp1_cnt, 1);
    ASSERT_EQ(node.movlist[2].ncp_cnt, 6);
    ASSERT_EQ(node.flags, F_endgame | F_Pawn2 | F_CASTLE_HISTORY);

    heap_canvas c(80 * 60);
    dump_node_short(c.size, node, c.data(), 2);
    EXPECT_EQ(c.bytes[c.size], 0);
    EXPECT_EQ(band_bottom, 57u);
    EXPECT_EQ(trimmed(c.text()),
              std::string("\n"
                          "hk1=12345678ABCDE   hk2=101B41B8  phk=7AE1AF51\n"
                          "material => 0\n"
                          "prevmv =>  1(54)  e2-e4\n"
                          "crntmv =>  2( 0)   BRAK\n"
                          "incheck => NO\n"
                          "ply => 2\n"
                          "  -------  Pawn2        -------    -------    -------    -------  Wh8\n"
                          "Wh1        Wa8        Wa1        Ke8        Ke1\n"
                          "stm=>BLACK\n"
                          "CP1:\n"
                          " 1( 5)  d5:e4\n"
                          "CP2:\n"
                          " 2(59) Ke8-f7\n"
                          "NCP:\n"
                          " 3(59) Ke8-d8   4(59) Ke8-f8   5(59) Ke8-d7   6(59) Ke8-e7   7(59) Ke8-f7\n"
                          " 8(54)  d5-d4\n") +
                  TWO_EMPTY_PICTURES +
                  "  h g f e d c b a\n"
                  " -----------------\n"
                  "1| | | |K| | | | |\n"
                  " |---------------|\n"
                  "2| | | | | | | | |\n"
                  " |---------------|\n"
                  "3| | | | | | | | |\n"
                  " |---------------|\n"
                  "4| | | |P| | | | |\n"
                  " |---------------|\n"
                  "5| | | | |p| | | |\n"
                  " |---------------|\n"
                  "6| | | | | | | | |\n"
                  " |---------------|\n"
                  "7| | | | | | | | |\n"
                  " |---------------|\n"
                  "8| | | |k| | | | |\n"
                  " -----------------\n"
                  "        brd\n");
}

// Ply 0 has no move that led to it and ply 48 lies beyond the records: the
// canvas is only cleared.
TEST(NodeDumps, PliesOutsideTheSearchDumpNothing) {
    SET_FEN("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    heap_canvas cleared(800);
    canvas_clear(cleared.data(), cleared.size);
    for (int ply : {0, 48, -1, 1000}) {
        heap_canvas c(800);
        dump_node(c.size, pos, c.data(), DUMP_BOARDS | DUMP_BTBAT | DUMP_TRGTK, ply);
        EXPECT_EQ(c.bytes, cleared.bytes) << ply;
        EXPECT_EQ(band_bottom, 0u);
    }
    for (unsigned ply : {0u, 48u, 0xFFFFFFFFu}) {
        heap_canvas c(800);
        dump_node_short(c.size, pos, c.data(), ply);
        EXPECT_EQ(c.bytes, cleared.bytes) << ply;
    }
}

// Every option on a middlegame node after a search step: every picture is
// there, the lists are numbered through, and the same dump into a canvas far
// too small is its first part, cut at the canvas's end.
TEST(NodeDumps, FullDumpWithEveryOption) {
    search_step("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", MK_SxP, "e5f7");
    const btbat_t& bt = pos.btbat[2];
    const movlist_t& ml = pos.movlist[2];
    ASSERT_EQ(bt.done, 1);
    ASSERT_EQ(pos.TrgtK[2].valid, 1);
    const uint32_t all = DUMP_BOARDS | DUMP_BTBAT | DUMP_TRGTK;

    heap_canvas c(DUMP_CANVAS_SIZE);
    dump_node(c.size, pos, c.data(), all, 2);
    const std::string text = c.text();
    EXPECT_EQ(c.bytes[c.size], 0);
    EXPECT_LE(band_bottom, DUMP_CANVAS_LINES);
    EXPECT_NE(text.find("ply => 2"), std::string::npos);
    EXPECT_NE(text.find("prevmv =>  1(27) Se5:f7"), std::string::npos);
    EXPECT_NE(text.find("capt       "), std::string::npos);
    for (const char* label : {"brdBC[WHT]", "brdBC[BLK]", "brd45r", "brd45l", "brd90l", "xored brd",
                              "movP1[WHT]", "movP2[BLK]", "atklP[WHT]", "atkrP[BLK]", "brdchkP", "brdchkW"})
        EXPECT_EQ(occurrences(text, label), 1u) << label;
    EXPECT_EQ(occurrences(text, "Struktura btbat"), 1u);
    EXPECT_EQ(occurrences(text, "Struktura TrgtK"), 1u);
    EXPECT_EQ(occurrences(text, "niecostepna"), 0u);
    EXPECT_EQ(occurrences(text, "        brd        "), 2u);
    EXPECT_EQ(occurrences(text, "atkS[WHT]"), bt.cntS[WHT]);
    EXPECT_EQ(occurrences(text, "atkG[BLK]"), bt.cntG[BLK]);
    EXPECT_EQ(occurrences(text, "atkW[WHT]"), bt.cntW[WHT]);
    EXPECT_EQ(occurrences(text, "atkH[BLK]"), bt.cntH[BLK]);
    EXPECT_EQ(occurrences(text, "fld="), 2u + bt.cntS[WHT] + bt.cntS[BLK] + bt.cntG[WHT] + bt.cntG[BLK] +
                                             bt.cntW[WHT] + bt.cntW[BLK] + bt.cntH[WHT] + bt.cntH[BLK]);
    EXPECT_NE(text.find(std::string("fld=") + sqname[pos.ksq[BLK]] + "    "), std::string::npos);
    const int entries = ml.cp1_cnt + ml.cp2_cnt + ml.ncp_cnt;
    ASSERT_GT(ml.cp1_cnt, 0);
    ASSERT_GT(ml.ncp_cnt, 0);
    EXPECT_NE(text.find(std::to_string(entries) + "("), std::string::npos);
    EXPECT_EQ(text.find(std::to_string(entries + 1) + "("), std::string::npos);

    heap_canvas small(500);
    dump_node(small.size, pos, small.data(), all, 2);
    EXPECT_EQ(small.text(), text.substr(0, 500));
    EXPECT_EQ(small.bytes[small.size], 0);

    // Without options one ';' closes the head and nothing follows it.
    heap_canvas plain(DUMP_CANVAS_SIZE);
    dump_node(plain.size, pos, plain.data(), 0, 2);
    EXPECT_EQ(plain.text().find("Struktura"), std::string::npos);
    EXPECT_EQ(plain.text().find("xored"), std::string::npos);
}

// Counts far beyond the lists' capacities are taken at the capacities, a
// piece list's corrupt square shows as "??", and a dump of such a record at
// its largest still fits the canvas size the header names.
TEST(NodeDumps, WildCountsAreTakenAtTheCapacities) {
    SET_FEN("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    static position node;
    node = pos;
    movlist_t& ml = node.movlist[1];
    ml.cp1_cnt = 100000;
    ml.cp2_cnt = 1 << 30;
    ml.ncp_cnt = 0x7FFFFFFF;
    btbat_t& bt = node.btbat[1];
    for (int side = WHT; side <= BLK; ++side) {
        bt.cntS[side] = bt.cntG[side] = bt.cntW[side] = bt.cntH[side] = 255;
        bt.fldS[side][3] = 200;
    }
    bt.fldK[BLK] = 64;
    node.TrgtK[1].valid = 0;

    heap_canvas c(DUMP_CANVAS_SIZE);
    dump_node(c.size, node, c.data(), DUMP_BOARDS | DUMP_BTBAT | DUMP_TRGTK, 1);
    const std::string text = c.text();
    EXPECT_LE(band_bottom, DUMP_CANVAS_LINES);
    EXPECT_NE(text.find("512("), std::string::npos);
    EXPECT_EQ(text.find("513("), std::string::npos);
    EXPECT_EQ(occurrences(text, "atkS[WHT]"), 10u);
    EXPECT_EQ(occurrences(text, "atkH[BLK]"), 10u);
    EXPECT_EQ(occurrences(text, "fld=??"), 3u);
    EXPECT_EQ(occurrences(text, "Struktura TrgtK jest niecostepna!"), 1u);

    ml.cp1_cnt = -7;
    ml.cp2_cnt = 0;
    ml.ncp_cnt = -1;
    heap_canvas d(80 * 40);
    dump_node_short(d.size, node, d.data(), 1);
    EXPECT_EQ(occurrences(d.text(), " 1("), 1u);  // prevmv only
    EXPECT_EQ(occurrences(d.text(), " 2("), 1u);  // crntmv only
    EXPECT_NE(d.text().find("ply => 1"), std::string::npos);
}

}  // namespace test_node_dumps

/*
 * Reads a two-file opening book into a book_image and checks its structure. The idx file is a
 * 16-byte header of four little-endian 32-bit words followed by 16-byte entries; the dat file is a
 * run of 56-byte records holding a key, flags, three result counters and three 6-byte slots, the
 * first two for move text and the third for an optional link to a continuation record.
 * check_book_image checks the header, then entries, then records and links, then move chains, and
 * returns the first fault as text, with an empty string when none is found. check_book_files runs
 * both steps against the golden start key.
 */
#include "tests/book/book_checker.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "tests/book/book_golden.h"
#include "tests/temp_files.h"

namespace {

uint32_t le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    // Builds the value from byte at+3 down to byte at, so the byte at offset at is the least
    // significant: bytes 01 00 00 00 give 1.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
    return v;
}

std::string say(const char* f, long long a = 0, long long b = 0, long long c = 0) {
    char buf[200];
    // Up to three integers go into one 200-byte buffer; snprintf cuts off anything longer.
    snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

bool is_move_text(const unsigned char* s) {
    const auto in = [](unsigned char c, char lo, char hi) { return c >= lo && c <= hi; };
    // A move is a file letter and rank digit for each of two squares, e2e4 for example, optionally
    // followed by one more letter, and every remaining byte of the 6 must be zero.
    if (!in(s[0], 'a', 'h') || !in(s[1], '1', '8') || !in(s[2], 'a', 'h') || !in(s[3], '1', '8')) return false;
    const int len = s[4] == 0 ? 4 : 5;
    if (len == 5 && !((s[4] >= 'a' && s[4] <= 'z') || (s[4] >= 'A' && s[4] <= 'Z'))) return false;
    for (int i = len; i < 6; ++i)
        if (s[i] != 0) return false;
    return true;
}

bool is_empty_slot(const unsigned char* s) {
    for (int i = 0; i < 6; ++i)
        if (s[i] != 0) return false;
    return true;
}

std::tuple<uint32_t, uint32_t, uint32_t> triple(uint32_t hi, uint32_t lo, uint32_t flags) {
    // Entries compare by key_hi, then key_lo, then flags, through std::tuple ordering, both for
    // the sorted part and for the duplicate map.
    return {hi, lo, flags};
}

// Slot checks of one record; its link (or -1) in *link.
std::string check_slots(const checked_record& r, size_t n, int64_t nrec, int64_t* link) {
    *link = -1;
    // gap marks an empty move slot; moves must fill the slots from 0, so a move or a link after a
    // gap is a fault.
    bool gap = false;
    for (int s = 0; s < 2; ++s) {
        if (is_empty_slot(r.slots[s])) {
            gap = true;
        } else {
            if (!is_move_text(r.slots[s])) return say("record %lld: slot %lld is malformed", (long long)n, s);
            if (gap) return say("record %lld: slot %lld used after an empty slot", (long long)n, s);
        }
    }
    const unsigned char* l = r.slots[2];
    if (is_empty_slot(l)) return "";
    // A link is '!' followed by four bytes, with byte 5 zero.
    if (l[0] != '!' || l[5] != 0) return say("record %lld: slot 2 holds no link", (long long)n);
    if (gap) return say("record %lld: a link behind an empty slot", (long long)n);
    *link = slot_link_of(r);
    // Links must point strictly forward and stay inside the file, so a chain of links can only
    // end.
    if (*link <= static_cast<int64_t>(n) || *link >= nrec)
        return say("record %lld: link %lld points backward or past the file", (long long)n, *link);
    return "";
}

}  // namespace

std::string slot_move(const checked_record& r, int slot) {
    // A link slot and an empty slot both give no move.
    if (r.slots[slot][0] == '!' || r.slots[slot][0] == 0) return "";
    // strnlen stops at 6, since a full slot has no terminating zero.
    return std::string(reinterpret_cast<const char*>(r.slots[slot]), strnlen(reinterpret_cast<const char*>(r.slots[slot]), 6));
}

int64_t slot_link_of(const checked_record& r) {
    if (r.slots[2][0] != '!') return -1;
    const unsigned char* p = r.slots[2] + 1;
    // Same little-endian order as le32, over the four bytes after '!'.
    return static_cast<int64_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

std::string read_book_image(const std::string& idx_path, const std::string& dat_path, book_image* image) {
    if (!std::filesystem::exists(idx_path) || !std::filesystem::exists(dat_path)) return "a book file is missing";
    const std::string idx = read_file(idx_path);
    const std::string dat = read_file(dat_path);
    *image = book_image();
    image->idx_size = static_cast<int64_t>(idx.size());
    image->dat_size = static_cast<int64_t>(dat.size());
    // Both file sizes are stored before this check so a short idx still reports its size.
    if (idx.size() < 16) return say("idx has %lld bytes, no header", (long long)idx.size());
    image->count = static_cast<int32_t>(le32(idx, 0));
    image->first_offset = static_cast<int32_t>(le32(idx, 4));
    image->sorted_begin = static_cast<int32_t>(le32(idx, 8));
    image->sorted_count = static_cast<int32_t>(le32(idx, 12));
    // Trailing bytes too few for a whole entry or record are not read; the stored sizes let
    // check_book_image report them.
    for (size_t at = 16; at + 16 <= idx.size(); at += 16)
        image->entries.push_back({static_cast<int32_t>(le32(idx, at)), le32(idx, at + 4), le32(idx, at + 8), le32(idx, at + 12)});
    for (size_t at = 0; at + 56 <= dat.size(); at += 56) {
        checked_record r;
        r.key_lo = le32(dat, at);
        r.key_hi = le32(dat, at + 4);
        r.flags = le32(dat, at + 8);
        r.white_wins = static_cast<int32_t>(le32(dat, at + 12));
        r.black_wins = static_cast<int32_t>(le32(dat, at + 16));
        r.draws = static_cast<int32_t>(le32(dat, at + 20));
        for (int i = 0; i < 3; ++i) r.reserved[i] = static_cast<int32_t>(le32(dat, at + 24 + 4 * static_cast<size_t>(i)));
        // The three 6-byte slots fill offsets 36 to 53, and 2 padding bytes end the 56-byte
        // record.
        memcpy(r.slots, dat.data() + at + 36, 18);
        memcpy(r.padding, dat.data() + at + 54, 2);
        image->records.push_back(r);
    }
    return "";
}

std::string check_book_image(const book_image& b, uint64_t start_key, book_rules rules) {
    const int64_t nent = static_cast<int64_t>(b.entries.size());
    const int64_t nrec = static_cast<int64_t>(b.records.size());
    if ((b.idx_size - 16) % 16 != 0) return "idx ends in a partial entry";
    if (b.dat_size % 56 != 0) return "dat ends in a partial record";
    if (b.count != nent) return say("header count %lld, the file holds %lld entries", b.count, nent);
    // first_offset must equal 16, the header size, and sorted_begin must be 0.
    if (b.first_offset != 16 || b.sorted_begin != 0) return "header first_offset or sorted_begin wrong";
    if (b.sorted_count < 0 || b.sorted_count > b.count) return say("sorted_count %lld outside 0..%lld", b.sorted_count, b.count);
    if (nrec == 0) return "dat holds no root";

    const uint32_t start_lo = static_cast<uint32_t>(start_key);
    const uint32_t start_hi = static_cast<uint32_t>(start_key >> 32);
    const checked_record& root = b.records[0];
    // Record 0 must hold the start key with flags 0.
    if (root.key_lo != start_lo || root.key_hi != start_hi || root.flags != 0) return "record 0 is not the start position";

    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, int64_t> seen;
    std::set<int64_t> entry_records;
    bool root_entry = false;
    for (int64_t i = 0; i < nent; ++i) {
        const checked_entry& e = b.entries[static_cast<size_t>(i)];
        const auto t = triple(e.key_hi, e.key_lo, e.flags);
        // emplace fails on a repeated key and flags, and seen[t] then yields the earlier entry's
        // index.
        if (!seen.emplace(t, i).second) return say("entries %lld and %lld have the same key and flags", seen[t], i);
        // Only the entries below sorted_count must rise strictly; the rest may come in any order.
        if (i > 0 && i < b.sorted_count) {
            const checked_entry& p = b.entries[static_cast<size_t>(i - 1)];
            if (!(triple(p.key_hi, p.key_lo, p.flags) < t)) return say("sorted part not ascending at entry %lld", i);
        }
        if (e.dat_index < 0 || e.dat_index >= nrec) return say("entry %lld names record %lld outside the file", i, e.dat_index);
        const checked_record& r = b.records[static_cast<size_t>(e.dat_index)];
        if (r.key_lo != e.key_lo || r.key_hi != e.key_hi || r.flags != e.flags)
            return say("entry %lld: record %lld carries another key or flags", i, e.dat_index);
        // One record may be named by at most one entry.
        if (!entry_records.insert(e.dat_index).second) return say("two entries name record %lld", e.dat_index);
        if (e.key_lo == start_lo && e.key_hi == start_hi && e.flags == 0) {
            if (e.dat_index != 0) return "the root's entry does not name record 0";
            root_entry = true;
        }
    }
    if (!root_entry) return "no entry for the root";

    std::set<int64_t> continuations;
    for (int64_t n = 0; n < nrec; ++n) {
        const checked_record& r = b.records[static_cast<size_t>(n)];
        if (r.padding[0] != 0 || r.padding[1] != 0) return say("record %lld: padding not 0", n);
        if (r.white_wins < 0 || r.black_wins < 0 || r.draws < 0) return say("record %lld: a counter below 0", n);
        int64_t link;
        const std::string fault = check_slots(r, static_cast<size_t>(n), nrec, &link);
        if (!fault.empty()) return fault;
        if (link < 0) continue;
        // A continuation may be neither an entry's record nor named by a second link, so each
        // chain is a simple forward list.
        if (entry_records.count(link)) return say("record %lld links to record %lld, which has an entry", n, link);
        if (!continuations.insert(link).second) return say("two links name record %lld", link);
        const checked_record& c = b.records[static_cast<size_t>(link)];
        if (c.key_lo != r.key_lo || c.key_hi != r.key_hi || c.flags != r.flags)
            return say("continuation %lld has another key or flags than record %lld", link, n);
    }
    // Under BOOK_CLEAN every record must be reached from an entry or a link; otherwise unreached
    // records are allowed.
    for (int64_t n = 0; rules == BOOK_CLEAN && n < nrec; ++n)
        if (!entry_records.count(n) && !continuations.count(n)) return say("record %lld is neither an entry's nor a continuation", n);

    // No move twice along a position's chain.
    for (int64_t first : entry_records) {
        std::set<std::string> moves;
        // Follows the links from each entry's record; every link was checked above to point
        // forward, so the walk ends.
        for (int64_t n = first; n >= 0; n = slot_link_of(b.records[static_cast<size_t>(n)])) {
            for (int s = 0; s < 2; ++s) {
                const std::string m = slot_move(b.records[static_cast<size_t>(n)], s);
                if (!m.empty() && !moves.insert(m).second) return "move " + m + " twice in the chain of record " + std::to_string(first);
            }
        }
    }
    return "";
}

std::string check_book_files(const std::string& idx_path, const std::string& dat_path, book_rules rules) {
    book_image image;
    const std::string fault = read_book_image(idx_path, dat_path, &image);
    if (!fault.empty()) return fault;
    // The root is checked against GOLDEN_START_KEY, with the rules passed in by the caller.
    return check_book_image(image, GOLDEN_START_KEY, rules);
}

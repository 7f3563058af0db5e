/*
 * Checks, writes and reads table files, and answers probes from open files through a block cache.
 * files keeps one descriptor per class number and side, set by tb_files_open only after a full
 * header, length and checksum check. tb_files_probe reads through a four-way set-associative cache
 * in the caller's buffer given to tb_files_set_cache, and gives no value until one is set. Cache
 * keys carry a generation that tb_files_close advances, so blocks of files closed earlier never
 * match again.
 */
#include "platform/tb_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/tb_classes.h"
#include "platform/tb_kit.h"

namespace {

const unsigned char MAGIC[8] = {'V', 'R', 'N', 'T', 'B', 'L', '\n', 0x1a};

// Field offsets of the header.
constexpr int OFF_MAGIC = 0;
constexpr int OFF_VERSION = 8;
constexpr int OFF_CLASS = 12;
constexpr int OFF_SIDE = 16;
constexpr int OFF_WIDTH = 20;
constexpr int OFF_COUNT = 24;
constexpr int OFF_CHECKSUM = 32;
constexpr int OFF_NAME = 40;
constexpr int NAME_SIZE = 16;
constexpr int OFF_RESERVED = 56;
static_assert(OFF_RESERVED + 8 == TB_HEADER_SIZE, "the header fields fill its 64 bytes");

// Little-endian byte by byte: the loads start from the highest byte and shift each lower one in.
void store32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void store64(unsigned char* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t load32(const unsigned char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
uint64_t load64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// One open table file.
struct table_file {
    int fd;             // -1: none
    uint64_t count;     // entries
};
// Rows are indexed by the class number itself (row 0 unused), columns by side.
table_file files[TB_FILE_CLASSES + 1][2] = {};
// The zero-initialised files hold descriptor 0, not -1, so nothing trusts them before the first
// reset_files, and that first reset closes nothing, which keeps descriptor 0 open.
bool files_ready = false;

void reset_files() {
    for (auto& per_class : files)
        for (auto& f : per_class) {
            if (f.fd >= 0 && files_ready) close(f.fd);
            f.fd = -1;
            f.count = 0;
        }
    files_ready = true;
}

// The block cache: slots of an 8-byte tag (0 empty, else the block's key
// plus one) followed by the block. A key holds the generation of the file
// set (bits 48-63), the class and side (40-47) and the block number, so a
// new scan of the directories leaves stale blocks behind without touching
// the buffer.
constexpr uint64_t SLOT_SIZE = 8 + TB_BLOCK;
unsigned char* cache = nullptr;
uint64_t cache_slots = 0;
uint64_t generation = 1;
constexpr uint64_t CACHE_WAYS = 4;
uint64_t next_way = 0;

// Only the tags are zeroed; the block bytes stay, but no key matches an empty tag because tags are
// key+1.
void clear_cache() {
    for (uint64_t s = 0; s < cache_slots; ++s) std::memset(cache + s * SLOT_SIZE, 0, 8);
}

// Reads exactly n bytes at offset; false on an error or a short file.
bool read_at(int fd, unsigned char* out, size_t n, uint64_t offset) {
    // pread may return fewer bytes than asked, so it loops; a return of 0 (end of file) or an
    // error ends with false.
    while (n > 0) {
        const ssize_t got = pread(fd, out, n, static_cast<off_t>(offset));
        if (got <= 0) return false;
        out += got;
        n -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// Does the open file (a regular one: open_regular) hold a valid table of
// class cls and side?
bool file_is_valid(int fd, const tb_class_info& c, int cls, int side) {
    // Header fields first, then the size (header plus one byte per entry), then the checksum over
    // every entry in 16 KiB pieces, so each check reads the whole file. The name field is compared
    // over all 16 bytes, so its padding must be zero.
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    unsigned char h[TB_HEADER_SIZE];
    if (!read_at(fd, h, sizeof h, 0)) return false;
    char name[NAME_SIZE] = {};
    std::strncpy(name, c.name, NAME_SIZE - 1);
    if (std::memcmp(h + OFF_MAGIC, MAGIC, sizeof MAGIC) != 0 ||
        load32(h + OFF_VERSION) != TB_FORMAT_VERSION || load32(h + OFF_CLASS) != static_cast<uint32_t>(cls) ||
        load32(h + OFF_SIDE) != static_cast<uint32_t>(side) || load32(h + OFF_WIDTH) != 1 ||
        load64(h + OFF_COUNT) != c.size || std::memcmp(h + OFF_NAME, name, NAME_SIZE) != 0 ||
        load64(h + OFF_RESERVED) != 0)
        return false;
    if (static_cast<uint64_t>(st.st_size) != TB_HEADER_SIZE + c.size) return false;

    unsigned char chunk[1 << 14];  // on the stack: the generator reads files from several threads
    uint64_t sum = TB_CHECKSUM_SEED;
    for (uint64_t done = 0; done < c.size;) {
        // Pieces of min(remaining, 16384) bytes: KPK's 98304 entries take six.
        const size_t n = static_cast<size_t>(c.size - done < sizeof chunk ? c.size - done : sizeof chunk);
        if (!read_at(fd, chunk, n, TB_HEADER_SIZE + done)) return false;
        sum = tb_checksum(sum, chunk, n);
        done += n;
    }
    return sum == load64(h + OFF_CHECKSUM);
}

}  // namespace

// All eight name bytes are lowered, NULs included; "KQK" with side 1 gives "kqk.b.vtb". Also false
// on an encoding error (n of 0 or less).
bool tb_file_name(char* out, size_t size, int cls, int side) {
    const tb_class_info* c = tb_file_class(cls);
    if (c == nullptr || side < 0 || side > 1) return false;
    char lower[sizeof c->name];
    for (size_t i = 0; i < sizeof lower; ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(c->name[i])));
    const int n = std::snprintf(out, size, "%s.%c.vtb", lower, side == 0 ? 'w' : 'b');
    return n > 0 && static_cast<size_t>(n) < size;
}

// The product wraps modulo 2 to the 64; each step depends only on h so far and one byte, which is
// why pieces of any lengths give the same result.
uint64_t tb_checksum(uint64_t h, const unsigned char* p, size_t n) {
    // FNV-1a, one byte at a time: fast enough for a check at start-up.
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

void tb_write_header(unsigned char* out, int cls, int side, uint64_t count, uint64_t checksum) {
    // Zero-filled first, so the reserved field and the name padding are zero as file_is_valid
    // demands; an unknown class leaves the name all zero.
    std::memset(out, 0, TB_HEADER_SIZE);
    std::memcpy(out + OFF_MAGIC, MAGIC, sizeof MAGIC);
    store32(out + OFF_VERSION, TB_FORMAT_VERSION);
    store32(out + OFF_CLASS, static_cast<uint32_t>(cls));
    store32(out + OFF_SIDE, static_cast<uint32_t>(side));
    store32(out + OFF_WIDTH, 1);
    store64(out + OFF_COUNT, count);
    store64(out + OFF_CHECKSUM, checksum);
    const tb_class_info* c = tb_file_class(cls);
    if (c != nullptr) std::strncpy(reinterpret_cast<char*>(out + OFF_NAME), c->name, NAME_SIZE - 1);
}

// Writes path.part, counts a failing fclose as a failure (buffered bytes may only fail when
// flushed), and renames it over path only when every step succeeded.
bool tb_write_table_file(const char* path, int cls, int side, const unsigned char* entries,
                         uint64_t count) {
    char temp[4096];
    const int n = std::snprintf(temp, sizeof temp, "%s.part", path);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof temp) return false;
    unsigned char header[TB_HEADER_SIZE];
    tb_write_header(header, cls, side, count, tb_checksum(TB_CHECKSUM_SEED, entries, count));
    FILE* f = create_regular_file(temp);
    if (f == nullptr) return false;
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header &&
              std::fwrite(entries, 1, count, f) == count;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp, path) == 0;
    if (!ok) std::remove(temp);
    return ok;
}

bool tb_read_table_file(const char* path, int cls, int side, unsigned char* out, uint64_t count) {
    const tb_class_info* c = tb_file_class(cls);
    if (c == nullptr || count != c->size) return false;
    const int fd = open_regular(path, O_RDONLY, 0, nullptr);
    if (fd < 0) return false;
    // The file is read twice: once whole by the checksum check, then its entries into out.
    bool ok = file_is_valid(fd, *c, cls, side) && read_at(fd, out, static_cast<size_t>(count), TB_HEADER_SIZE);
    close(fd);
    return ok;
}

// The bump makes every cached tag stale. At 65536 the generation would shift out of the key, so it
// restarts at 1 and the tags are cleared, since old generation-1 tags could otherwise match again.
void tb_files_close() {
    reset_files();
    if (++generation == 1u << 16) {
        generation = 1;
        clear_cache();
    }
}

// Any file already open for this class and side is closed first, so a failed search leaves none.
// Empty entries and directories of 2048 bytes or more are skipped: "a;;b" tries a, then b. The
// first valid file wins; an invalid one is closed and the search goes on.
bool tb_files_open(const char* dirs, int cls, int side) {
    const tb_class_info* c = tb_file_class(cls);
    char name[32];
    if (c == nullptr || side < 0 || side > 1 || !tb_file_name(name, sizeof name, cls, side)) return false;
    if (!files_ready) reset_files();
    table_file& f = files[cls][side];
    if (f.fd >= 0) close(f.fd);
    f.fd = -1;
    f.count = 0;

    for (const char* p = dirs; *p;) {
        const char* end = std::strchr(p, ';');
        const size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
        char dir[2048];
        char path[4096];
        if (len > 0 && len < sizeof dir) {
            std::memcpy(dir, p, len);
            dir[len] = 0;
            if (join_path(path, sizeof path, dir, name)) {
                // A named pipe with this name, with no writer, would hold a
                // blocking open and with it the start-up.
                const int fd = open_regular(path, O_RDONLY, 0, nullptr);
                if (fd >= 0) {
                    if (file_is_valid(fd, *c, cls, side)) {
                        f.fd = fd;
                        f.count = c->size;
                        return true;
                    }
                    close(fd);
                }
            }
        }
        if (end == nullptr) break;
        p = end + 1;
    }
    return false;
}

bool tb_files_available(int cls, int side) {
    return files_ready && cls >= 1 && cls <= TB_FILE_CLASSES && side >= 0 && side <= 1 &&
           files[cls][side].fd >= 0;
}

// bytes/SLOT_SIZE slots, the remainder unused. A null buffer leaves no slots, so probes give no
// value.
void tb_files_set_cache(unsigned char* buffer, uint64_t bytes) {
    cache = buffer;
    cache_slots = buffer ? bytes / SLOT_SIZE : 0;
    clear_cache();
}

int tb_files_probe(int cls, int side, uint64_t index) {
    if (!tb_files_available(cls, side) || cache_slots == 0) return TB_CODE_NONE;
    const table_file& f = files[cls][side];
    if (index >= f.count) return TB_CODE_NONE;

    const uint64_t block = index / TB_BLOCK;
    const uint64_t key =
        generation << 48 | (static_cast<uint64_t>(cls) * 2 + static_cast<uint64_t>(side)) << 40 | block;
    // Four-way sets; a miss fills an empty way or the next one in turn.
    const uint64_t ways = cache_slots < CACHE_WAYS ? cache_slots : CACHE_WAYS;
    // Example: 10 slots give 4 ways and 2 sets, and slots 8 and 9 are never used; 3 slots give one
    // set of 3 ways.
    const uint64_t set = ((key * 0x9E3779B97F4A7C15ull) >> 20) % (cache_slots / ways);
    unsigned char* slot = nullptr;
    for (uint64_t w = 0; w < ways && slot == nullptr; ++w) {
        unsigned char* s = cache + (set * ways + w) * SLOT_SIZE;
        uint64_t tag;
        std::memcpy(&tag, s, 8);
        if (tag == key + 1) slot = s;
    }
    // The victim is the next round-robin way unless an empty way or one of an older generation
    // exists.
    if (slot == nullptr) {
        slot = cache + (set * ways + next_way++ % ways) * SLOT_SIZE;
        for (uint64_t w = 0; w < ways; ++w) {
            unsigned char* s = cache + (set * ways + w) * SLOT_SIZE;
            uint64_t tag;
            std::memcpy(&tag, s, 8);
            if (tag == 0 || tag >> 48 != generation) {
                slot = s;
                break;
            }
        }
        const uint64_t first = block * TB_BLOCK;
        // The last block may be short; its trailing bytes are never looked at, since index <
        // count.
        const uint64_t n = f.count - first < TB_BLOCK ? f.count - first : TB_BLOCK;
        // The tag is cleared before the read so that a failed or partial read leaves an empty
        // slot, never an old tag over new bytes.
        std::memset(slot, 0, 8);
        if (!read_at(f.fd, slot + 8, static_cast<size_t>(n), TB_HEADER_SIZE + first)) return TB_CODE_NONE;
        const uint64_t tag = key + 1;
        std::memcpy(slot, &tag, 8);
    }
    return tb_code_of_byte(slot[8 + index % TB_BLOCK]);
}

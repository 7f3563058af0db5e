#pragma once
// Large pages for the big tables. Random reads all over a table of tens of
// megabytes miss the processor's address cache on nearly every read with
// 4 KB pages; 2 MB pages keep most translations cached. Any thread.
#include <cstddef>

// Asks the system to back the whole 2 MB pages inside [p, p + bytes) with
// large pages (Linux's transparent huge pages on request). A request only:
// the memory, its contents and its addresses stay as they are, and where the
// system has no such pages or refuses, nothing happens. Call it before the
// memory is first written, so that the pages are large from the start.
void advise_huge_pages(void* p, size_t bytes);

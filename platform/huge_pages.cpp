/*
 * On Linux, advises transparent huge pages for the whole 2 MB pages in a range; elsewhere it does
 * nothing.
 */
#include "platform/huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void advise_huge_pages(void* p, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t LARGE_PAGE = uintptr_t{2} << 20;
    // Start rounds up and end rounds down: p at 1 MB with 4 MB of bytes covers only 2 MB to 4 MB.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(p) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(LARGE_PAGE - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

#include "search/egtb_probe.h"

int egtb_exact_mode = 0;

int egtb_probe_search(int& /*score*/, int /*forced*/, int /*alpha*/, int /*beta*/) {
    return 0;
}

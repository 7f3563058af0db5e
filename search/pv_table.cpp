#include "search/pv_table.h"

int pv[PV_ROWS][PV_WORDS];

/*
 * Keeps the one device context that all page painting shares.
 */
#include "document/paint_context.h"

namespace {
HDC g_pageDC = 0;
}

HDC PageDC() {
    return g_pageDC;
}

HDC SetPageDC(HDC dc) {
    HDC previous = g_pageDC;
    g_pageDC = dc;
    return previous;
}

// Small pictures made in code for the picture tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pictures/dib.h"
#include "pictures/slots.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace picturetest {

// A DIB block that frees itself.
struct Picture {
    HGLOBAL h = 0;
    Picture() = default;
    explicit Picture(HGLOBAL handle) : h(handle) {}
    Picture(int w, int hgt, int depth) : h(DibCreate(w, hgt, depth)) {}
    ~Picture() {
        if (h) GlobalFree(h);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    // Passes ownership to the caller: h becomes 0, so the destructor no longer frees the block and
    // the caller has to.
    HGLOBAL release() {
        HGLOBAL out = h;
        h = 0;
        return out;
    }
    BYTE* bytes() const { return static_cast<BYTE*>(GlobalLock(h)); }
};

// Sets one pixel to a colour through slot 3.
inline void put(HGLOBAL h, int x, int y, COLORREF c) {
    // Slot 3 is rebound on each call, so a binding a test made there itself is lost. A failed bind
    // ends this helper, not the calling test.
    ASSERT_TRUE(DibBind(h, 3));
    DibSlot& s = Slot(3);
    s.SetColour(s, c);
    s.PutPixel(s, x, y);
}

inline COLORREF colourAt(HGLOBAL h, int x, int y) {
    // EXPECT, not ASSERT, because ASSERT macros only compile in functions returning void. GetPixel
    // leaves its result in the slot, where GetColour reads it.
    EXPECT_TRUE(DibBind(h, 3));
    DibSlot& s = Slot(3);
    s.GetPixel(s, x, y);
    return s.GetColour(s);
}

inline void fillWith(HGLOBAL h, COLORREF (*colour)(int x, int y)) {
    ASSERT_TRUE(DibBind(h, 3));
    DibSlot& s = Slot(3);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            s.SetColour(s, colour(x, y));
            s.PutPixel(s, x, y);
        }
}

} // namespace picturetest

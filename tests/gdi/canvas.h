// A small memory canvas for pixel-exact drawing tests: pictures are compared as text, one
// character a pixel ('.' white, '#' black, other colours by a legend, '?' for the rest).
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"

namespace gditest {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

using Legend = std::map<COLORREF, char>;

inline std::string lines(std::initializer_list<const char*> rows) {
    std::string s;
    for (const char* r : rows)
        s += std::string(r) + "\n";
    return s;
}

// A memory DC with a white bitmap selected (24 bits, or 1 bit when asked).
struct Canvas {
    HDC screen = GetDC(0);
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
    int width, height;
    explicit Canvas(int w = 16, int h = 16, int bitsPixel = 24) : width(w), height(h) {
        dc = CreateCompatibleDC(screen);
        bitmap = bitsPixel == 1 ? CreateBitmap(w, h, 1, 1, nullptr)
                                : CreateCompatibleBitmap(screen, w, h);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(0, screen);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
    // The pixels of [x, x + w) x [y, y + h) as text.
    std::string map(int x, int y, int w, int h, const Legend& legend = {}) const {
        std::string s;
        for (int yy = y; yy < y + h; ++yy) {
            for (int xx = x; xx < x + w; ++xx) {
                COLORREF c = at(xx, yy);
                auto it = legend.find(c);
                s += it != legend.end() ? it->second : c == kWhite ? '.' : c == kBlack ? '#' : '?';
            }
            s += '\n';
        }
        return s;
    }
    std::string map(const Legend& legend = {}) const { return map(0, 0, width, height, legend); }
    // Paints a picture given as text ('#' black, anything else white) at the top-left corner.
    void paint(std::initializer_list<const char*> rows) {
        int y = 0;
        for (const char* r : rows) {
            for (int x = 0; r[x]; ++x)
                SetPixel(dc, x, y, r[x] == '#' ? kBlack : kWhite);
            ++y;
        }
    }
};

// Selects an object for the lifetime of the guard and deletes it afterwards.
struct Using {
    HDC dc;
    HGDIOBJ object;
    HGDIOBJ previous;
    Using(HDC d, HGDIOBJ o) : dc(d), object(o), previous(SelectObject(d, o)) {}
    ~Using() {
        SelectObject(dc, previous);
        DeleteObject(object);
    }
    Using(const Using&) = delete;
    Using& operator=(const Using&) = delete;
};

} // namespace gditest

// A current document at a chosen zoom with origin and scroll at 0, the shape handlers
// registered, a white 240 x 240 memory bitmap as the page DC and a plain view window for the
// handle drags.
#pragma once

#include <vector>

#include "document/document.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/wintypes.h"

constexpr int kCanvas = 240;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kInk = 0x0000C0; // a dark red that no default colour equals

class ShapeTest : public harness::LayerTest {
public:
    COLORREF pixel(int x, int y) const;

public:
    void SetUp() override;
    void TearDown() override;

    void setZoom(WORD zoom);
    // A record made as the mouse makes it: CreateObject with the current attributes set to
    // these values (`style` is the line kind, `fill` the fill style).
    BYTE* create(std::int16_t type, const RECT& bounds, BYTE width = 0, BYTE style = 0,
                 BYTE fill = 0, HGLOBAL payload = 0);
    // The record at a chain position (0 = first).
    BYTE* record(int index);
    // Clears the canvas and paints the record.
    void paint(BYTE* record);
    // How many pixels of the canvas rectangle have the colour.
    int count(const RECT& area, COLORREF colour) const;
    // The bounding box of the pixels that are not white (empty when there are none).
    RECT inked() const;
    // Posts the pointer moves and the button release a handle drag then reads from the queue.
    void queueDrag(const std::vector<POINT>& moves, POINT release);

    HDC dc = 0;
    HWND view = 0;

private:
    DocumentRecord saved_;
    HBITMAP bitmap_ = 0;
    HGDIOBJ oldBitmap_ = 0;
    HDC oldPageDc_ = 0;
};

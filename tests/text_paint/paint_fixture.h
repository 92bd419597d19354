// Text boxes painted into memory DCs, with their measured layout for comparison.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "document/document.h"
#include "tests/gdi/canvas.h"
#include "text/layout.h"
#include "text/paint.h"
#include "text/storage.h"

namespace painttest {

using gditest::Canvas;
using gditest::kBlack;
using gditest::kWhite;

// A proportional face, unlike a monospaced one, so tests take the expected positions from the
// measured layout instead of multiplying a character width.
inline text::CharStyle arialStyle(int height) {
    text::CharStyle s;
    s.font.lfHeight = static_cast<std::int16_t>(height);
    s.font.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    std::strcpy(s.font.lfFaceName, "Arial");
    return s;
}

// The bounds start inverted, so the first pixel found sets all four. right and bottom are the last
// inked column and row, which makes the width right - left + 1. Check any() before using the
// bounds; without ink they are only the starting values.
struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool any() const { return right >= 0; }
};

// Ink (anything not white) inside [x0, x1) x [y0, y1) of the canvas.
inline Ink inkIn(const Canvas& c, int x0, int y0, int x1, int y1) {
    Ink ink;
    // The area is clipped to the canvas, so callers may pass rectangles that reach beyond it. An
    // empty or inverted area gives an Ink without any.
    for (int y = std::max(0, y0); y < std::min(c.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(c.width, x1); ++x)
            if (c.at(x, y) != kWhite) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}
inline Ink inkOf(const Canvas& c) {
    return inkIn(c, 0, 0, c.width, c.height);
}

class PaintTest : public harness::LayerTest {
protected:
    void SetUp() override {
        LayerTest::SetUp();
        Doc() = DocumentRecord{};
        // 300 is the zoom that paint() passes for a scale of 100, so document and paint context
        // agree at normal size.
        Doc().zoomX = Doc().zoomY = 300;
        saved_ = text::CurrentCharFormat();
    }
    void TearDown() override {
        for (HGLOBAL s : states_)
            text::DestroyText(s);
        text::CurrentCharFormat() = saved_;
        LayerTest::TearDown();
    }

    // A box of widthTU x heightTU text units holding `chars` in `style`.
    HGLOBAL makeText(const std::string& chars, const text::CharStyle& style, LONG widthTU,
                     LONG heightTU, WORD options = 0) {
        // The global format has to be set before the state is created and filled, since the style
        // is not passed to either call. It stays set until the next makeText() or TearDown.
        text::CurrentCharFormat() = style;
        HGLOBAL state = text::CreateText(0, RECT{0, 0, widthTU, heightTU}, widthTU, heightTU);
        EXPECT_NE(state, 0);
        states_.push_back(state);
        text::SetOptions(state, options);
        text::ReplaceSelection(state, chars.c_str(), 0, text::kReplaceQuiet);
        return state;
    }

    // Paints the state with its box's top-left corner at `origin` and the given scale.
    void paint(HGLOBAL state, Canvas& c, WORD scale, POINT origin, bool printing = false,
               int angle = 0) {
        text::SetTextScale(state, scale, scale);
        // Angle 0 leaves the state's angle alone, so a state that was painted turned is not turned
        // back by a later call without an angle.
        if (angle) text::SetTextAngle(state, static_cast<std::int16_t>(angle));
        text::ActivateText(state);
        text::TextState& t = text::ActiveText();
        // Box sizes are in text units and become pixels at scale / 100: 600 units are 600 pixels
        // at scale 100 and 1800 at 300. The box is written through the reference to the active
        // text, so the state must be activated first.
        t.screenBox = RECT{origin.x, origin.y, origin.x + t.widthTU * scale / 100,
                           origin.y + t.heightTU * scale / 100};
        text::TextPaintContext pc;
        pc.dc = c.dc;
        pc.update = RECT{0, 0, c.width, c.height};
        pc.zoom = static_cast<WORD>(scale * 3);
        pc.printing = printing;
        text::PaintText(state, pc);
    }

    // The segments of paragraph n, with the paragraph's top.
    std::vector<text::LineSegment> segments(HGLOBAL state, LONG paragraph, LONG* top = nullptr) {
        // The results are unscaled text units, and lineTop counts from the paragraph's top, so
        // later paragraphs need `top` added. The state stays active afterwards.
        text::ActivateText(state);
        text::GoToParagraph(paragraph);
        text::LayoutParagraph();
        if (top) *top = text::ActiveText().paraTop;
        return std::vector<text::LineSegment>(text::Segments(),
                                              text::Segments() + text::SegmentCount());
    }

private:
    std::vector<HGLOBAL> states_;
    text::CharStyle saved_;
};

} // namespace painttest

// A document without windows whose pages hold text boxes of a monospaced font, one short
// paragraph a line, so that what fits into a box follows from the line height alone.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/pages.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "platform/gdi/dc.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/global_memory.h"
#include "text/chains.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/storage.h"
#include "text/text_box_tool.h"

namespace flowtest {

// Gives the flow tests a document built directly in Doc() and short ways to make, link, edit and
// read its text boxes. SetUp() fills the global document and text settings, and TearDown() frees
// the page chains and resets the settings, so the helpers belong between the two. makeBox() hands
// out an id, and the other helpers find the record again by searching the current page and then
// the cached pages, which keeps an id usable after goToPage().
constexpr int kFontHeight = 20; // text units

inline text::CharStyle monoStyle() {
    text::CharStyle s;
    s.font.lfHeight = kFontHeight;
    s.font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    // The name has 11 characters, so strncpy pads the rest of the 31 with zeros and the string is
    // terminated.
    std::strncpy(s.font.lfFaceName, "Courier New", LF_FACESIZE - 1);
    return s;
}

// "Zeile 1\r\nZeile 2 ..." for lines first ... last.
inline std::string lines(int first, int last) {
    std::string s;
    for (int i = first; i <= last; ++i) {
        // The break goes before every line but the first, so the text does not end in an empty
        // paragraph; first > last gives an empty string.
        if (i > first) s += "\r\n";
        s += "Zeile " + std::to_string(i);
    }
    return s;
}

class FlowTest : public harness::LayerTest {
protected:
    void SetUp() override {
        harness::LayerTest::SetUp();
        Doc() = DocumentRecord{};
        Doc().zoomX = Doc().zoomY = 300;
        Doc().currentPage.number = 1;
        // The character format is global, so it is saved before monoStyle() overwrites it.
        saved_ = text::CurrentCharFormat();
        text::CurrentCharFormat() = monoStyle();
        text::InstallTextEngine();
        cell_ = measureCell();
    }
    void TearDown() override {
        freeChain(Doc().currentPage.objects);
        FreeBlock(Doc().currentPage.masterLinks);
        for (BYTE* item = ChainFirst(Doc().pageCache); item; item = ChainNext(item)) {
            PageRecord p = unpackPage(item);
            if (p.objects != Doc().currentPage.objects) freeChain(p.objects);
        }
        // Freed only after the walk, because the items read above lie inside this block.
        FreeBlock(Doc().pageCache);
        // makeBox() leaves its mode in these global defaults.
        CurrentTextBoxDefaults().mode = 0;
        text::CurrentCharFormat() = saved_;
        harness::LayerTest::TearDown();
    }

    // Sends each record its Free message while the block still exists, since the records lie
    // inside it. Chain items that are not records are passed over.
    static void freeChain(HGLOBAL& objects) {
        for (BYTE* r = ChainFirst(objects); r; r = ChainNext(r))
            if (obj::isRecord(r)) DispatchObjectMessage(r, objmsg::Free, 0, nullptr);
        FreeBlock(objects);
    }

    // Asks the selected font for its real height, because the font GDI picks need not be exactly
    // kFontHeight high.
    static int measureCell() {
        text::CharStyle s = monoStyle();
        HFONT f = CreateFontIndirect(&s.font);
        HDC mc = text::MeasuringContext();
        HGDIOBJ old = SelectObject(mc, f);
        TEXTMETRIC tm{};
        GetTextMetrics(mc, &tm);
        // GDI does not delete a font that is still selected, so the old one goes back first.
        SelectObject(mc, old);
        DeleteObject(f);
        return tm.tmHeight;
    }

    // Document units of a height in text units (exact both ways for the heights used).
    static LONG docUnits(LONG textUnits) { return (textUnits * 100 + 1) / 3; }
    // Multiplies before converting, so that rounding happens once: with a cell of 20, three lines
    // are 60 text units or 2000 document units, not 3 * 667 = 2001.
    LONG linesHigh(int n) const { return docUnits(n * cell_); }

    // A box at (left, top) on the current page, `rows` lines high, 200 mm wide; mode 2 fixed,
    // 1 follows the text, 0 grows. Returns its id.
    LONG makeBox(LONG top, int rows, const std::string& chars, int mode = 2, LONG left = 1000) {
        CurrentTextBoxDefaults().mode = mode;
        // The size counts the terminating zero, so an empty text still makes a block of one byte.
        HGLOBAL block = BlockFromBytes(chars.c_str(), static_cast<DWORD>(chars.size()) + 1);
        CreateObject(obj::kTextBox, RECT{left, top, left + 20000, top + linesHigh(rows)}, block, 0);
        FreeBlock(block);
        // Relies on CreateObject() having appended the new box at the end of the page's chain.
        BYTE* last = ChainLast(Doc().currentPage.objects);
        return last ? obj::id(last) : 0;
    }

    static void goToPage(LONG n) {
        LeavePage(0);
        EnterPage(n, 0);
    }

    // The record of box `id` on any page (current page first).
    static BYTE* record(LONG id) {
        for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
            if (obj::isRecord(r) && obj::id(r) == id) return r;
        for (BYTE* item = ChainFirst(Doc().pageCache); item; item = ChainNext(item)) {
            PageRecord p = unpackPage(item);
            // This page was already searched through its live chain above.
            if (p.number == Doc().currentPage.number) continue;
            for (BYTE* r = ChainFirst(p.objects); r; r = ChainNext(r))
                if (obj::isRecord(r) && obj::id(r) == id) return r;
        }
        return nullptr;
    }
    static HGLOBAL state(LONG id) {
        BYTE* r = record(id);
        return r ? obj::dataHandle(r) : 0;
    }
    // Returns a copy cut by the stored length, so it stays valid when another text is activated. A
    // missing box gives a marker that differs from an empty text.
    static std::string textOf(LONG id) {
        HGLOBAL s = state(id);
        if (!s) return "<no box>";
        text::ActivateText(s);
        const text::TextState& t = text::ActiveText();
        return std::string(reinterpret_cast<const char*>(t.charPtr),
                           static_cast<std::size_t>(t.length));
    }
    static text::TextBoxRecord boxOf(LONG id) {
        text::TextBoxRecord b;
        text::GetBoxRecord(state(id), &b);
        return b;
    }
    // Writes the links of this one box only; the neighbours need calls of their own for a
    // consistent chain.
    static void setLinks(LONG id, LONG prev, LONG next) {
        text::TextBoxRecord b = boxOf(id);
        b.prevBox = prev;
        b.nextBox = next;
        text::SetBoxRecord(state(id), b);
    }
    static WORD options(LONG id) { return text::GetOptions(state(id)); }
    static void flow(LONG id) { text::FlowOverflow(record(id), pageOf(id)); }
    static LONG pageOf(LONG id) {
        for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
            if (obj::isRecord(r) && obj::id(r) == id) return Doc().currentPage.number;
        for (BYTE* item = ChainFirst(Doc().pageCache); item; item = ChainNext(item)) {
            PageRecord p = unpackPage(item);
            for (BYTE* r = ChainFirst(p.objects); r; r = ChainNext(r))
                if (obj::isRecord(r) && obj::id(r) == id) return p.number;
        }
        return 0;
    }
    // Replaces [from, to) of box `id` as the editing does, then lets it flow.
    static void edit(LONG id, LONG from, LONG to, const std::string& with) {
        HGLOBAL s = state(id);
        text::SetSelection(s, from, to);
        text::ReplaceSelection(s, with.c_str(), 0, text::kReplaceQuiet);
        // No view exists here to receive an overflow message, so the flow is started directly.
        flow(id);
    }
    // In document units. The id must exist, as the record is used without a null check.
    static LONG heightOf(LONG id) {
        const RECT b = obj::bounds(record(id));
        return b.bottom - b.top;
    }

    // Line height in text units, 0 until SetUp() has measured it.
    int cell_ = 0;
    text::CharStyle saved_;
};

} // namespace flowtest

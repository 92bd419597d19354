// Typing repaints only what a key changed: after every key the view shows exactly what a full
// repaint of the same text shows, in boxes of every height mode, and a key that keeps the line
// breaks leaves the lines below its own alone.
#include <gtest/gtest.h>

#include <string>

#include <QImage>

#include "document/document.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "platform/gdi/dc.h"
#include "platform/harness/harness.h"
#include "platform/user/caret.h"
#include "platform/user/messages.h"
#include "platform/user/update.h"
#include "shell/document_windows.h"
#include "shell/shell_state.h"
#include "tests/shell/shell_fixture.h"
#include "text/chains.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/storage.h"
#include "view/view_layout.h"

namespace {

constexpr WPARAM kBackspace = 8;
constexpr WPARAM kReturn = 13;
constexpr UINT kToolCommand = 3005;
constexpr LPARAM kTextTool = 400;
constexpr WORD kZoom150 = 1003;
constexpr WORD kZoom75 = 1006;

// Four paragraphs of three to four lines each in a box 80 mm wide.
const char* const kText = "Der Kasten waechst mit seinem Text, und jede Taste zeichnet nur die "
                          "Zeilen neu, die sie veraendert hat.\r\n"
                          "Ein zweiter Absatz mit vielen kurzen Woertern, die beim Tippen von "
                          "Zeile zu Zeile wandern, sobald eine Zeile voll ist.\r\n"
                          "Der dritte Absatz steht darunter und bleibt, wie er ist, solange "
                          "oben keine Zeile hinzukommt.\r\n"
                          "Zum Schluss ein letzter Absatz.";

struct BoxKind {
    const char* name;
    int mode;       // text-box mode of the tool: 0 grows, 1 follows its text, 2 fixed height
    LONG roomBelow; // document units the box reaches below its text at the start
    WORD zoom = 0;  // a zoom command for the view, 0 for 100 %
};

class TypingRepaint : public ShellTest, public ::testing::WithParamInterface<BoxKind> {
protected:
    HWND view = 0;
    HGLOBAL state = 0;

    // A new document with one text box of the kind holding kText, being edited at `caret`,
    // with glyphs standing out of their lines around the caret when `styled`.
    bool openWithBox(LONG caret, bool styled) {
        if (!startProgram()) return false;
        HWND frame = openThroughStrip(opencmd::kNewDocument, std::string());
        runUntilIdle();
        view = ViewOfFrame(frame);
        if (!view) return false;
        SelectDocument(view);
        if (GetParam().zoom) {
            SetZoom(0, 0, GetParam().zoom);
            if (Doc().zoomY == 300) return false;
        }
        SendMessage(view, WM_COMMAND, kToolCommand, kTextTool);
        CurrentTextBoxDefaults().mode = GetParam().mode;
        CreateObject(obj::kTextBox, RECT{1500, 1500, 9500, 6000}, 0, 0);
        CurrentTextBoxDefaults().mode = 0;
        BYTE* r = ChainLast(Doc().currentPage.objects);
        state = r ? obj::dataHandle(r) : 0;
        if (!state) return false;
        text::SetSelection(state, 0, text::TextLength(state));
        text::ReplaceSelection(state, kText, 0, text::kReplaceQuiet);
        if (styled) styleAround(caret);
        text::HandleFlowMessage(state);
        if (GetParam().roomBelow) {
            // A growing box keeps a height its text does not fill.
            RECT b = obj::bounds(r);
            b.bottom += GetParam().roomBelow;
            obj::setBounds(r, b);
            text::SyncTextGeometry(state);
        }
        text::BeginEditing(state);
        text::SelectText(state, caret, caret, 0);
        InvalidateRect(view, nullptr, FALSE);
        runUntilIdle();
        SelectDocument(view);
        return text::EditedText() == state;
    }

    // Gives [from, to) a changed copy of its style.
    void restyle(LONG from, LONG to, void (*change)(text::CharStyle&)) {
        text::ActivateText(state);
        text::CharStyle style = text::StyleAt(text::StyleIndexAt(from));
        change(style);
        const WORD index = static_cast<WORD>(text::FindOrAddStyle(style));
        text::ActivateText(state);
        for (LONG p = from; p < to; ++p)
            text::ActiveText().attrPtr[p] = index;
    }

    // Glyphs that stand out of their lines near the caret: small lowered letters beside a
    // large word at the end of the line above it (they reach below that line), small raised
    // ones beside a large word on the line below (they reach above it), and a slanted and a
    // larger word before the caret.
    void styleAround(LONG caret) {
        const std::string all(kText);
        const LONG firstBreak = static_cast<LONG>(all.find("\r\n"));
        const auto large = [](text::CharStyle& c) { c.font.lfHeight += 10; };
        restyle(firstBreak - 12, firstBreak - 6, large);
        restyle(firstBreak - 4, firstBreak, [](text::CharStyle& c) {
            c.effects |= text::kEffectSubscript;
            c.font.lfHeight -= 5;
        });
        restyle(caret + 40, caret + 48, [](text::CharStyle& c) {
            c.effects |= text::kEffectSuperscript;
            c.font.lfHeight -= 5;
        });
        restyle(caret + 50, caret + 56, large);
        restyle(caret - 12, caret - 6, [](text::CharStyle& c) { c.font.lfItalic = 1; });
        restyle(caret - 22, caret - 16, [](text::CharStyle& c) { c.font.lfHeight += 8; });
        text::ClearParagraphHeights();
        text::ActiveText().overflowY = text::kOverflowUnknown;
    }

    void key(WPARAM c) {
        SendMessage(view, WM_CHAR, c, 0);
        runUntilIdle();
        SelectDocument(view);
    }

    // The view's pixels without the caret.
    QImage shown() {
        HideCaret(view);
        QImage image = harness::clientImage(view);
        ShowCaret(view);
        return image;
    }

    // The view as it is, compared with the view painted again from scratch.
    ::testing::AssertionResult sameAsFullRepaint() {
        const QImage incremental = shown();
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
        const QImage full = shown();
        if (incremental == full) return ::testing::AssertionSuccess();
        if (incremental.size() != full.size()) return ::testing::AssertionFailure() << "sizes";
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                if (incremental.pixel(x, y) != full.pixel(x, y))
                    return ::testing::AssertionFailure()
                           << "first differing pixel at " << x << "," << y;
        return ::testing::AssertionSuccess();
    }

    // The view rectangle of a character's line from its caret's place to the line's end.
    RECT lineOf(LONG position) {
        text::SyncTextGeometry(state);
        text::ActivateText(state);
        const text::CaretPoint c = text::CaretGeometry(position);
        const RECT b = text::ActiveText().screenBox;
        return RECT{b.left + c.x, b.top + c.y, b.right, b.top + c.y + c.height};
    }
};

// Each step is a key and how often it is pressed, typed where the caret stands or, when the
// step names a position, with the caret put there first.
struct Step {
    const char* what;
    WPARAM key;
    int times;
    LONG caret = -1;
};

TEST_P(TypingRepaint, EveryKeyLeavesTheViewAsAFullRepaintWould) {
    // In the second paragraph's first line, so that lines move below the caret.
    ASSERT_TRUE(openWithBox(140, true));
    const LONG firstBreak = static_cast<LONG>(std::string(kText).find("\r\n"));
    const Step steps[] = {
        {"typing a word", 'w', 6},
        {"a space", ' ', 1},
        {"typing until the line breaks anew", 'x', 40},
        {"deleting back over the break", kBackspace, 30},
        {"Return", kReturn, 1},
        {"typing at the new paragraph's start", 'y', 3},
        {"joining the paragraphs again", kBackspace, 4},
        {"a paragraph of its own", kReturn, 2},
        {"and taking it back", kBackspace, 2},
        {"Return at the end of the first paragraph", kReturn, 1, firstBreak},
        {"typing into the new paragraph", 'z', 3},
        {"deleting it again", kBackspace, 5},
    };
    for (const Step& s : steps) {
        if (s.caret >= 0) {
            text::SelectText(state, s.caret, s.caret, 0);
            runUntilIdle();
            SelectDocument(view);
        }
        for (int i = 0; i < s.times; ++i) {
            key(s.key);
            ASSERT_TRUE(sameAsFullRepaint()) << s.what << ", key " << i + 1;
        }
    }
}

TEST_P(TypingRepaint, AKeyThatKeepsTheLineBreaksLeavesTheLinesBelowAlone) {
    ASSERT_TRUE(openWithBox(140, false));
    // Marks painted at the caret, on its paragraph's last line and on the first and the last
    // line of the next paragraph: a key repaints the caret's place and nothing below its line.
    const std::string all(kText);
    const LONG secondEnd = static_cast<LONG>(all.find("\r\nDer dritte"));
    const LONG third = secondEnd + 2;
    const LONG thirdEnd = static_cast<LONG>(all.find("\r\nZum"));
    const RECT caretLine = lineOf(140);
    const RECT below[] = {lineOf(secondEnd - 2), lineOf(third), lineOf(thirdEnd - 2)};
    ASSERT_GT(below[0].top, caretLine.bottom);
    const COLORREF mark = RGB(255, 0, 0);
    HideCaret(view);
    HDC dc = GetDC(view);
    SetPixel(dc, caretLine.left + 1, caretLine.top + 1, mark);
    for (const RECT& r : below)
        SetPixel(dc, r.left + 3, r.top + 1, mark);
    ReleaseDC(view, dc);
    ShowCaret(view);
    key('a');
    // (the character that stood at secondEnd - 2 is at secondEnd - 1 now)
    ASSERT_EQ(lineOf(secondEnd - 1).top, below[0].top) << "the key moved the lines";
    const QImage after = shown();
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_NE(after.pixel(caretLine.left + 1, caretLine.top + 1), red);
    for (const RECT& r : below)
        EXPECT_EQ(after.pixel(r.left + 3, r.top + 1), red) << "line at " << r.top;
}

INSTANTIATE_TEST_SUITE_P(Kinds, TypingRepaint,
                         ::testing::Values(BoxKind{"growing", 0, 0},
                                           // half a line: the next line reaches below it
                                           BoxKind{"growingWithRoom", 0, 250},
                                           BoxKind{"following", 1, 0}, BoxKind{"fixed", 2, 0},
                                           // pixels that are not whole text units
                                           BoxKind{"growingAt75", 0, 250, kZoom75},
                                           BoxKind{"followingAt150", 1, 0, kZoom150}),
                         [](const ::testing::TestParamInfo<BoxKind>& kind) {
                             return std::string(kind.param.name);
                         });

} // namespace

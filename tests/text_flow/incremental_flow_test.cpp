// The flow pass that stops at the first box whose text stays as it was, and moves only what
// crosses a boundary, against the plain pass that walks the whole chain: every box takes the
// next box's whole text when it has room and gives back what does not fit. Both start from the
// same settled chain and the same edit; every box must end with the same text and break.
#include "tests/text_flow/flow_fixture.h"

#include <cctype>
#include <ostream>

namespace flowtest {
namespace {

constexpr int kBoxes = 8;
constexpr int kRows = 3; // lines a box holds

// Paragraphs of different lengths, most of them wider than a box, so that boxes end inside
// paragraphs as well as at their breaks.
std::string story() {
    std::string s;
    for (int p = 0; p < 14; ++p) {
        if (p) s += "\r\n";
        const int words = (p * 7) % 13 + 1;
        for (int w = 0; w < words; ++w) {
            if (w) s += ' ';
            s += "Wort" + std::to_string(p) + "x" + std::to_string(w);
        }
    }
    return s;
}

struct BoxResult {
    std::string chars;
    int cutAtBreak;
    bool operator==(const BoxResult&) const = default;
};

void PrintTo(const BoxResult& b, std::ostream* os) {
    *os << '"' << b.chars << "\" break " << b.cutAtBreak;
}

// An edit: text replaced in one box of the chain, or its height changed, or the box deleted
// as the user deletes it; pages may be inserted between linked boxes first.
struct Edit {
    const char* name;
    int box;           // index in the chain
    LONG from, to;     // replaced range; -1: the end of the text
    const char* with;  // replacement
    int rowsDelta = 0; // the box gets this many more (or fewer) lines of height instead
    int pagesInserted = 0; // pages inserted before page 2 first
    bool deleteBox = false;
    // Instead of an edit of a settled chain: the story poured from the first box into a chain
    // that has not flowed yet, where box `box` may already hold `with`.
    bool pour = false;
};

void PrintTo(const Edit& e, std::ostream* os) {
    *os << e.name;
}

// Longer than what is handed directly from box to box: it is carried through the full boxes.
const std::string kLongPaste = [] {
    std::string s;
    for (int p = 0; s.size() < 20000; ++p)
        s += "Eingefuegt " + std::to_string(p) + " mit etwas Text dahinter und davor\r\n";
    return s;
}();

const Edit kEdits[] = {
    {"one letter in the first box", 0, 3, 3, "x"},
    {"one letter at the end of a middle box", 3, -1, -1, "x"},
    {"one letter taken from the first box", 0, 2, 3, ""},
    {"a paragraph at the start of the second box", 1, 0, 0, "Ein neuer Absatz\r\n"},
    {"a long paragraph in the first box", 0, 0, 0,
     "Viele Worte machen einen langen Absatz der ueber mehrere Zeilen laeuft und noch weiter "
     "und weiter bis er mehr als eine Zeile fuellt\r\n"},
    {"deleting from the middle of the second box across its end", 1, 10, -1, ""},
    {"deleting the whole text of the third box", 2, 0, -1, ""},
    {"a paragraph break in the last box with text", 5, 4, 4, "\r\n"},
    {"a taller second box", 1, 0, 0, "", 2},
    {"a shorter first box", 0, 0, 0, "", -1},
    {"a line more after twenty pages inserted between linked boxes", 1, 0, 0, "Noch eins\r\n",
     0, 20},
    {"a box deleted from the middle of the chain", 3, 0, 0, "", 0, 0, true},
    {"a long text pasted into the first box of the full chain", 0, 5, 5, kLongPaste.c_str()},
    {"a long text pasted into a middle box", 2, 0, 0, kLongPaste.c_str()},
    {"the story poured into an empty chain", 0, 0, 0, "", 0, 0, false, true},
    {"the story poured into a chain whose fifth box holds text", 4, 0, 0,
     "Schon da\r\nund noch mehr davon", 0, 0, false, true},
    {"the story poured into a chain whose second box holds a line", 1, 0, 0, "Eine Zeile", 0, 0,
     false, true},
};

// One chain of boxes, two boxes a page over four pages, the story in its first box.
struct Chain {
    std::vector<LONG> ids;
};

class IncrementalFlow : public FlowTest, public ::testing::WithParamInterface<Edit> {
protected:
    // Two chains side by side on the same pages: one flows incrementally, the other with the
    // plain pass.
    void build() {
        for (int i = 0; i < kBoxes; ++i) {
            const LONG page = 1 + i / 2;
            if (Doc().currentPage.number != page) goToPage(page);
            const LONG top = i % 2 ? 9000 : 1000;
            const std::string chars = i == 0 ? story() : "";
            incremental_.ids.push_back(makeBox(top, kRows, chars, 2, 1000));
            reference_.ids.push_back(makeBox(top, kRows, chars, 2, 22000));
        }
        goToPage(1);
        for (const Chain* c : {&incremental_, &reference_})
            for (int i = 0; i < kBoxes; ++i)
                setLinks(c->ids[i], i ? c->ids[i - 1] : 0, i + 1 < kBoxes ? c->ids[i + 1] : 0);
    }

    // The plain pass from box `id` to the end of the chain.
    static void fullPass(LONG id) {
        while (id != 0) {
            const LONG next = boxOf(id).nextBox;
            if (next == 0) return;
            const HGLOBAL a = state(id);
            const HGLOBAL b = state(next);
            text::ActivateText(a);
            const LONG height = text::ActiveText().heightTU;
            text::ActiveText().overflowY = text::kOverflowUnknown;
            const LONG needed = text::TextHeight(a, text::kHeightToBottom);
            if (needed <= height && text::TextLength(b) > 0) {
                HGLOBAL chars = 0, runs = 0;
                text::ExtractText(b, &chars, &runs);
                const std::string moved = static_cast<const char*>(GlobalLock(chars));
                GlobalUnlock(chars);
                text::SetSelection(b, 0, text::TextLength(b));
                text::ReplaceSelection(b, "", 0, text::kReplaceQuiet);
                text::TextBoxRecord box = boxOf(id);
                if (box.cutAtBreak == 13) {
                    append(a, "\r\n", 0);
                    box = boxOf(id);
                    box.cutAtBreak = 0;
                    text::SetBoxRecord(a, box);
                }
                append(a, moved, runs);
                FreeBlock(chars);
                FreeBlock(runs);
            }
            const bool breakBefore = boxOf(id).cutAtBreak == 13;
            HGLOBAL chars = 0, runs = 0;
            LONG rest = height;
            if (text::CutOverflow(a, &rest, &chars, &runs)) {
                const std::string cut = static_cast<const char*>(GlobalLock(chars));
                GlobalUnlock(chars);
                if (breakBefore) insertAtStart(b, "\r\n", 0);
                insertAtStart(b, cut, runs);
            }
            FreeBlock(chars);
            FreeBlock(runs);
            id = next;
        }
    }

    static void append(HGLOBAL s, const std::string& chars, HGLOBAL runs) {
        const LONG end = text::TextLength(s);
        text::SetSelection(s, end, end);
        text::ReplaceSelection(s, chars.c_str(), runs, text::kReplaceQuiet);
    }
    static void insertAtStart(HGLOBAL s, const std::string& chars, HGLOBAL runs) {
        if (chars.empty()) return;
        text::SetSelection(s, 0, 0);
        text::ReplaceSelection(s, chars.c_str(), runs, text::kReplaceQuiet);
    }

    // Plain passes from the first box until nothing changes any more; both chains are then
    // alike.
    static bool settle(const Chain& c) {
        for (int round = 0; round < 20; ++round) {
            const std::vector<BoxResult> before = results(c);
            fullPass(c.ids[0]);
            if (results(c) == before) return true;
        }
        return false;
    }

    static std::vector<BoxResult> results(const Chain& c) {
        std::vector<BoxResult> out;
        for (LONG id : c.ids)
            if (record(id)) out.push_back({textOf(id), boxOf(id).cutAtBreak});
        return out;
    }

    // The whole story as the boxes hold it, with the breaks taken out at boundaries put back.
    static std::string joined(const Chain& c) {
        std::string s;
        for (LONG id : c.ids) {
            if (!record(id)) continue;
            s += textOf(id);
            if (boxOf(id).cutAtBreak == 13) s += "\r\n";
        }
        return s;
    }

    // The text change of the edit in box `id`.
    static void changeText(LONG id, const Edit& e) {
        const HGLOBAL s = state(id);
        const LONG length = text::TextLength(s);
        const LONG from = e.from < 0 ? length : std::min(e.from, length);
        const LONG to = e.to < 0 ? length : std::min(e.to, length);
        text::SetSelection(s, from, to);
        text::ReplaceSelection(s, e.with, 0, text::kReplaceQuiet);
    }

    // The box's height changes by `rowsDelta` lines; the state takes the new height at once
    // (the incremental pass would take it from the bounds itself).
    void resize(LONG id, int rowsDelta) {
        RECT r = obj::bounds(record(id));
        r.bottom += linesHigh(rowsDelta);
        obj::setBounds(record(id), r);
        const HGLOBAL s = state(id);
        text::ActivateText(s);
        const text::TextState& t = text::ActiveText();
        text::ResizeText(s, t.screenBox, t.widthTU, t.heightTU + rowsDelta * cell_);
    }

    // The user deletes a box: the chain is joined and its text goes to the box before it.
    static void deleteIncrementally(LONG id) {
        DispatchObjectMessage(record(id), objmsg::Free, objmsg::kFreeByUser, nullptr);
        removeRecord(id);
    }
    // The same by the plain rule: the box's text is appended to the previous box, whose pass
    // follows; the break owed to the box after it stays owed.
    static LONG deletePlainly(LONG id) {
        const text::TextBoxRecord x = boxOf(id);
        const HGLOBAL p = state(x.prevBox);
        text::TextBoxRecord before = boxOf(x.prevBox);
        if (before.cutAtBreak == 13) append(p, "\r\n", 0);
        HGLOBAL chars = 0, runs = 0;
        text::ExtractText(state(id), &chars, &runs);
        const std::string moved = static_cast<const char*>(GlobalLock(chars));
        GlobalUnlock(chars);
        append(p, moved, runs);
        FreeBlock(chars);
        FreeBlock(runs);
        before = boxOf(x.prevBox);
        before.cutAtBreak = x.cutAtBreak;
        before.nextBox = x.nextBox;
        text::SetBoxRecord(p, before);
        setLinks(x.nextBox, x.prevBox, boxOf(x.nextBox).nextBox);
        setLinks(id, 0, 0);
        DispatchObjectMessage(record(id), objmsg::Free, 0, nullptr);
        removeRecord(id);
        return x.prevBox;
    }
    static void removeRecord(LONG id) {
        for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
            if (obj::isRecord(r) && obj::id(r) == id) {
                ChainRemove(Doc().currentPage.objects, r);
                return;
            }
        FAIL() << "box " << id << " is not on the current page";
    }

    Chain incremental_;
    Chain reference_;
};

TEST_P(IncrementalFlow, EveryBoxEndsAsThePlainPassLeavesIt) {
    const Edit& e = GetParam();
    build();
    if (e.pour) {
        for (const Chain* c : {&incremental_, &reference_}) {
            if (*e.with) changeText(c->ids[e.box], e);
        }
        const std::string expected = joined(incremental_);
        flow(incremental_.ids[0]);
        fullPass(reference_.ids[0]);
        EXPECT_EQ(results(incremental_), results(reference_));
        EXPECT_EQ(joined(incremental_), expected);
        EXPECT_FALSE(textOf(incremental_.ids[5]).empty()) << "the story reaches the sixth box";
        return;
    }
    ASSERT_TRUE(settle(incremental_));
    ASSERT_TRUE(settle(reference_));
    ASSERT_EQ(results(incremental_), results(reference_));
    ASSERT_EQ(joined(incremental_), story());
    ASSERT_FALSE(textOf(incremental_.ids[5]).empty()) << "the story reaches the sixth box";

    for (int i = 0; i < e.pagesInserted; ++i)
        ASSERT_TRUE(RenumberPages(2, true));
    const LONG a = incremental_.ids[e.box];
    const LONG b = reference_.ids[e.box];
    if (pageOf(a) != Doc().currentPage.number) goToPage(pageOf(a));

    // What the story becomes, worked out on the story itself.
    std::string expected = joined(incremental_);
    if (!e.deleteBox && e.rowsDelta == 0) {
        LONG start = 0;
        for (int i = 0; i < e.box; ++i) {
            start += static_cast<LONG>(textOf(incremental_.ids[i]).size());
            if (boxOf(incremental_.ids[i]).cutAtBreak == 13) start += 2;
        }
        const LONG length = static_cast<LONG>(textOf(a).size());
        const LONG from = start + (e.from < 0 ? length : e.from);
        const LONG to = start + (e.to < 0 ? length : e.to);
        expected.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from),
                         e.with);
    }

    LONG flowFrom = b;
    if (e.deleteBox) {
        deleteIncrementally(a);
        flowFrom = deletePlainly(b);
    } else {
        if (e.rowsDelta != 0) {
            resize(a, e.rowsDelta);
            resize(b, e.rowsDelta);
        } else {
            changeText(a, e);
            changeText(b, e);
        }
        flow(a);
    }
    fullPass(flowFrom);

    EXPECT_EQ(results(incremental_), results(reference_));
    EXPECT_EQ(joined(incremental_), expected);
    EXPECT_EQ(joined(reference_), expected);
}

INSTANTIATE_TEST_SUITE_P(Edits, IncrementalFlow, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<Edit>& edit) {
                             std::string n;
                             for (const char* c = edit.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                             return n;
                         });

} // namespace
} // namespace flowtest

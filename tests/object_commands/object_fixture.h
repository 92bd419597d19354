// The program with one document of test records (the selection fixture), and helpers to read
// the chain order and flags, to select by id, and to place three records side by side.
#pragma once

#include <ostream>
#include <vector>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "selection_fixture.h"

// RECT is a plain struct without comparison, so EXPECT_EQ on bounds needs this; all four edges
// must agree.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Lets a failed check print the edges instead of raw bytes.
inline std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

constexpr BYTE kSel = obj::kSelected | obj::kFrameHandles;
constexpr BYTE kPlain = obj::kFrameHandles;

class ObjectCommandTest : public SelectionTest {
protected:
    // The walk starts at the first record, so the ids come out in chain order; entries that
    // isRecord rejects are left out.
    std::vector<LONG> order() {
        std::vector<LONG> ids;
        SelectDocument(view);
        for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
            if (obj::isRecord(r)) ids.push_back(obj::id(r));
        return ids;
    }
    // An id without a record gives 0xFF, so the check fails on a value instead of reading through
    // null.
    BYTE flagsA(LONG id) { return record(id) ? obj::flagsA(record(id)) : 0xFF; }
    BYTE flagsB(LONG id) { return record(id) ? obj::flagsB(record(id)) : 0xFF; }
    LONG groupOf(LONG id) { return record(id) ? obj::groupId(record(id)) : -1; }
    void select(const std::vector<LONG>& ids) {
        SelectDocument(view);
        for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r)) {
            bool want = false;
            for (LONG id : ids)
                want = want || obj::id(r) == id;
            // The other flag bits stay as they were. A record that is not listed loses its
            // selection, so an empty list deselects everything.
            obj::setFlagsA(r, want ? obj::flagsA(r) | obj::kSelected
                                   : obj::flagsA(r) & ~obj::kSelected);
        }
        // The flags were written directly, so the selection has to be counted again before a
        // command relies on it.
        RecountSelection();
    }
    // {1000,1000,2000,2000}, {3000,1500,5000,2500}, {6000,500,6500,4000}.
    std::vector<LONG> three(BYTE a = kSel, BYTE b = kSel, BYTE c = kSel) {
        // A braced list is evaluated left to right, so the ids match the order a, b, c. The
        // heights are 1000, 1000 and 3500.
        return {add({1000, 1000, 2000, 2000}, a), add({3000, 1500, 5000, 2500}, b),
                add({6000, 500, 6500, 4000}, c)};
    }
};

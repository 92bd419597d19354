// Text flowing through chains of boxes: on into the next box and back when room is free, across
// pages, paragraph breaks at box boundaries, deleting chained boxes, growing and following
// boxes, the overflow mark, and chains that are damaged or cyclic.
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "tests/text_flow/flow_fixture.h"

namespace flowtest {
namespace {

using Chains = FlowTest;

TEST_F(Chains, OverflowFlowsOnAndABreakAtTheBoundaryIsNotAnEmptyFirstLine) {
    const LONG a = makeBox(1000, 3, lines(1, 5));
    const LONG b = makeBox(8000, 3, "");
    ASSERT_TRUE(text::LinkBoxes(a, b));
    EXPECT_EQ(textOf(a), lines(1, 3));
    EXPECT_EQ(textOf(b), lines(4, 5));
    EXPECT_EQ(boxOf(a).cutAtBreak, 13);
    EXPECT_EQ(boxOf(a).nextBox, b);
    EXPECT_EQ(boxOf(b).prevBox, a);
    EXPECT_FALSE(options(a) & text::kBoxOverflows);

    // Room in the first box: the whole text comes back, the break restored.
    RECT r = obj::bounds(record(a));
    // Room for six lines is more than the five in the chain, so flowing from the first box has to
    // empty the second one completely.
    r.bottom = r.top + linesHigh(6);
    obj::setBounds(record(a), r);
    flow(a);
    EXPECT_EQ(textOf(a), lines(1, 5));
    EXPECT_EQ(textOf(b), "");
    // The mark must go back to 0 once the break stands in the text again, since there is no longer
    // a cut between the boxes.
    EXPECT_EQ(boxOf(a).cutAtBreak, 0);
}

TEST_F(Chains, DeletingPullsTextBackAndTypingPushesItOn) {
    const LONG a = makeBox(1000, 3, lines(1, 3));
    const LONG b = makeBox(8000, 3, "");
    ASSERT_TRUE(text::LinkBoxes(a, b));
    // edit() replaces the characters from the first to the second position and has the chain flow
    // by itself, so no flow() call follows. "Neu" and its break are 5 characters, which is why
    // deleting 0 to 5 undoes the insertion.
    edit(a, 0, 0, "Neu\r\n"); // one more line at the top
    EXPECT_EQ(textOf(a), "Neu\r\n" + lines(1, 2));
    EXPECT_EQ(textOf(b), lines(3, 3));
    edit(a, 0, 5, ""); // and away again
    EXPECT_EQ(textOf(a), lines(1, 3));
    EXPECT_EQ(textOf(b), "");
}

TEST_F(Chains, TextFlowsThroughAChainOfThreeAndBack) {
    // Seven lines in three boxes of two: the last box gets three, because without a follower it
    // has to keep the rest even though it has room for only two.
    const LONG a = makeBox(1000, 2, lines(1, 7));
    const LONG b = makeBox(6000, 2, "");
    const LONG c = makeBox(11000, 2, "");
    ASSERT_TRUE(text::LinkBoxes(a, b));
    ASSERT_TRUE(text::LinkBoxes(b, c));
    EXPECT_EQ(textOf(a), lines(1, 2));
    EXPECT_EQ(textOf(b), lines(3, 4));
    EXPECT_EQ(textOf(c), lines(5, 7));
    EXPECT_TRUE(options(c) & text::kBoxOverflows); // the last box shows what does not fit
    // Taking out 9 characters leaves six lines, exactly two for each box, so every boundary moves
    // by one line and the mark on the last box goes out.
    edit(a, 0, 9, "");                             // "Zeile 1\r\n"
    EXPECT_EQ(textOf(a), lines(2, 3));
    EXPECT_EQ(textOf(b), lines(4, 5));
    EXPECT_EQ(textOf(c), lines(6, 7));
    EXPECT_FALSE(options(c) & text::kBoxOverflows);
}

TEST_F(Chains, TextFlowsToTheNextPageAndBackWhenDeleted) {
    const LONG a = makeBox(1000, 3, lines(1, 5));
    // A box is made on the page currently shown, so the test goes to page 2 for the second box and
    // returns before linking.
    goToPage(2);
    const LONG b = makeBox(1000, 3, "");
    goToPage(1);
    ASSERT_TRUE(text::LinkBoxes(a, b));
    EXPECT_EQ(textOf(a), lines(1, 3));
    EXPECT_EQ(pageOf(b), 2);
    EXPECT_EQ(textOf(b), lines(4, 5));
    EXPECT_EQ(Doc().currentPage.number, 1); // flowing does not change the page shown
    PageRecord second;
    ASSERT_NE(FindPage(2, second), 0);
    // The second box changed while its page was not on display, so the page record fetched by
    // number must carry the changed flag itself.
    EXPECT_TRUE(second.pageFlags & page::kChanged);

    edit(a, 0, static_cast<LONG>(lines(1, 2).size()) + 2, "");
    EXPECT_EQ(textOf(a), lines(3, 5));
    EXPECT_EQ(textOf(b), "");
}

TEST_F(Chains, TheCaretFollowsTheTextIntoTheNextBox) {
    const LONG a = makeBox(1000, 3, lines(1, 3));
    const LONG b = makeBox(8000, 3, "");
    ASSERT_TRUE(text::LinkBoxes(a, b));
    HGLOBAL sa = state(a);
    text::BeginEditing(sa);
    const LONG end = text::TextLength(sa);
    text::SetSelection(sa, end, end);
    // The box is already full with three lines, so the fourth one typed at its end has to leave
    // it. The replacement alone is not followed by a check; flow(a) moves the text and the caret
    // with it.
    text::ReplaceSelection(sa, "\r\nWeiter", 0, text::kReplaceQuiet);
    flow(a);
    EXPECT_EQ(textOf(b), "Weiter");
    EXPECT_EQ(text::EditedText(), state(b));
    LONG anchor = -1, caret = -1;
    text::GetSelection(state(b), &anchor, &caret);
    // The break was dropped at the boundary, so the caret stands behind the 6 letters of "Weiter"
    // and is not shifted by the 2 characters of the break.
    EXPECT_EQ(caret, 6);
    // The box being edited is state outside this test's own variables, so editing is ended before
    // the test leaves its boxes behind.
    text::BeginEditing(0);
}

TEST_F(Chains, TheCaretFollowsPastedTextThroughSeveralBoxes) {
    const LONG a = makeBox(1000, 2, lines(1, 1));
    const LONG b = makeBox(6000, 2, "");
    const LONG c = makeBox(11000, 2, "");
    ASSERT_TRUE(text::LinkBoxes(a, b));
    ASSERT_TRUE(text::LinkBoxes(b, c));
    HGLOBAL sa = state(a);
    text::BeginEditing(sa);
    text::SetSelection(sa, 7, 7);
    // Position 7 is the end of "Zeile 1". With the paste the chain holds six lines: 1 and 2 stay,
    // 3 and 4 go to the second box, 5 and "Ende" to the third.
    text::ReplaceSelection(sa, ("\r\n" + lines(2, 5) + "\r\nEnde").c_str(), 0, text::kReplaceQuiet);
    flow(a);
    EXPECT_EQ(textOf(c), lines(5, 5) + "\r\nEnde");
    EXPECT_EQ(text::EditedText(), state(c));
    LONG anchor = -1, caret = -1;
    text::GetSelection(state(c), &anchor, &caret);
    // 7 characters of "Zeile 5", 2 of the break and 4 of "Ende" make 13, the end of the third
    // box's text.
    EXPECT_EQ(caret, 13);
    // A line deleted in the first box pulls the text back through the chain; the caret stays
    // behind "Ende", now one box earlier.
    edit(a, 7, 16, ""); // "\r\nZeile 2"
    EXPECT_EQ(textOf(a), "Zeile 1\r\nZeile 3");
    EXPECT_EQ(textOf(b), lines(4, 5));
    EXPECT_EQ(textOf(c), "Ende");
    EXPECT_EQ(text::EditedText(), state(c));
    text::GetSelection(state(c), &anchor, &caret);
    // "Zeile 5" has moved back to the second box, so only the 4 characters of "Ende" stand before
    // the caret. Its position must shrink by the 9 characters that left in front of it.
    EXPECT_EQ(caret, 4);
    edit(a, 0, 0, "Neu\r\n");
    EXPECT_EQ(textOf(c), lines(5, 5) + "\r\nEnde");
    text::GetSelection(state(c), &anchor, &caret);
    EXPECT_EQ(caret, 13); // the text pushed in before it moved the caret on
    text::BeginEditing(0);
}

TEST_F(Chains, DeletingTheMiddleBoxKeepsItsTextAndJoinsItsNeighbours) {
    const LONG a = makeBox(1000, 2, lines(1, 6));
    const LONG b = makeBox(6000, 2, "");
    const LONG c = makeBox(11000, 2, "");
    ASSERT_TRUE(text::LinkBoxes(a, b));
    ASSERT_TRUE(text::LinkBoxes(b, c));
    ASSERT_EQ(textOf(b), lines(3, 4));
    // Deleting takes two steps in this order: the object is told that the user frees it while its
    // record is still in the page's list, and then the record is taken out of that list. record(b)
    // needs the box to be findable for both.
    DispatchObjectMessage(record(b), objmsg::Free, objmsg::kFreeByUser, nullptr);
    ChainRemove(Doc().currentPage.objects, record(b));
    EXPECT_EQ(boxOf(a).nextBox, c);
    EXPECT_EQ(boxOf(c).prevBox, a);
    EXPECT_EQ(textOf(a), lines(1, 2));
    EXPECT_EQ(textOf(c), lines(3, 6));
}

TEST_F(Chains, DeletingTheFirstBoxGivesItsTextToTheNext) {
    const LONG a = makeBox(1000, 2, lines(1, 3));
    const LONG b = makeBox(6000, 3, "");
    ASSERT_TRUE(text::LinkBoxes(a, b));
    text::RemoveFromChain(record(a));
    EXPECT_EQ(boxOf(b).prevBox, 0);
    EXPECT_EQ(textOf(b), lines(1, 3));
}

TEST_F(Chains, UnlinkingSplitsTheChainWithoutMovingText) {
    const LONG a = makeBox(1000, 2, lines(1, 6));
    const LONG b = makeBox(6000, 2, "");
    const LONG c = makeBox(11000, 2, "");
    ASSERT_TRUE(text::LinkBoxes(a, b));
    ASSERT_TRUE(text::LinkBoxes(b, c));
    // Unlike RemoveFromChain, this hands no text on. Both links of the middle box are cut together
    // with the matching links of its neighbours, leaving three single boxes with the text each
    // held before.
    text::UnlinkBox(record(b));
    EXPECT_EQ(boxOf(a).nextBox, 0);
    EXPECT_EQ(boxOf(b).prevBox, 0);
    EXPECT_EQ(boxOf(b).nextBox, 0);
    EXPECT_EQ(boxOf(c).prevBox, 0);
    EXPECT_EQ(textOf(b), lines(3, 4));
    EXPECT_EQ(textOf(c), lines(5, 6));
}

TEST_F(Chains, LinkingIsRefusedWithinOneChainAndForOtherObjects) {
    const LONG a = makeBox(1000, 2, "");
    const LONG b = makeBox(6000, 2, "");
    const LONG c = makeBox(11000, 2, "");
    const LONG d = makeBox(16000, 2, "");
    const LONG e = makeBox(21000, 2, "");
    CreateObject(obj::kRectangle, RECT{0, 0, 500, 500}, 0, 0);
    // The rectangle just created is the last object in the page's list, which is how its id is
    // found.
    const LONG shape = obj::id(ChainLast(Doc().currentPage.objects));
    ASSERT_TRUE(text::LinkBoxes(a, b));
    ASSERT_TRUE(text::LinkBoxes(b, c));
    ASSERT_TRUE(text::LinkBoxes(d, e));
    struct Case {
        LONG source, target;
    };
    // Into its own chain, onto a box that follows another, a chain head where the source's
    // follower would have to go, and objects that are not text boxes.
    for (const Case& k : {Case{a, a}, Case{c, a}, Case{b, a}, Case{a, e}, Case{a, d},
                          Case{a, shape}, Case{shape, a}}) {
        EXPECT_FALSE(text::LinkBoxes(k.source, k.target)) << k.source << " -> " << k.target;
    }
    // The refused calls must leave no half-made link behind, so both chains are checked to be just
    // as they were built.
    EXPECT_EQ(boxOf(a).prevBox, 0);
    EXPECT_EQ(boxOf(a).nextBox, b);
    EXPECT_EQ(boxOf(c).nextBox, 0);
    EXPECT_EQ(boxOf(e).prevBox, d);
    // The end of one chain takes the head of another: the chains join.
    ASSERT_TRUE(text::LinkBoxes(c, d));
    EXPECT_EQ(boxOf(c).nextBox, d);
    EXPECT_EQ(boxOf(d).prevBox, c);
    EXPECT_EQ(boxOf(d).nextBox, e);
}

TEST_F(Chains, LinkingAfterABoxWithAFollowerPutsTheNewBoxBetween) {
    const LONG a = makeBox(1000, 2, lines(1, 6));
    const LONG c = makeBox(11000, 2, "");
    ASSERT_TRUE(text::LinkBoxes(a, c));
    const LONG b = makeBox(6000, 2, "");
    // The source already has a follower here. This is allowed because the new box has no follower
    // of its own, so c can become the one behind it.
    ASSERT_TRUE(text::LinkBoxes(a, b));
    EXPECT_EQ(boxOf(a).nextBox, b);
    EXPECT_EQ(boxOf(b).nextBox, c);
    EXPECT_EQ(boxOf(c).prevBox, b);
    EXPECT_EQ(textOf(b), lines(3, 4));
    EXPECT_EQ(textOf(c), lines(5, 6));
}

// Links read from a file can point anywhere; no walk may loop and no text may be lost.
TEST_F(Chains, CyclicChainsFromAFileEndTheWalkAndLoseTheBackLink) {
    // Each case gives the number of boxes and the index the last one points back to. "three" runs
    // 0, 1, 2 and then 1 again, so the loop does not pass through the box where the walk starts.
    struct Case {
        const char* name;
        int boxes;
        int loopTo; // the last box links back to this one
    };
    for (const Case& k : {Case{"self", 1, 0}, Case{"pair", 2, 0}, Case{"three", 3, 1}}) {
        SCOPED_TRACE(k.name);
        std::vector<LONG> ids;
        for (int i = 0; i < k.boxes; ++i)
            ids.push_back(makeBox(1000 + 5000 * i, 2, i == 0 ? lines(1, 9) : ""));
        // The links are written directly, as LinkBoxes refuses to build a loop. The first box also
        // gets the last one as its predecessor, so walking backwards finds no start either; in
        // "self" both links name the box itself.
        for (int i = 0; i < k.boxes; ++i)
            setLinks(ids[i], i > 0 ? ids[i - 1] : ids.back(),
                     i + 1 < k.boxes ? ids[i + 1] : ids[k.loopTo]);
        flow(ids[0]);
        std::string all;
        for (LONG id : ids) {
            // Breaks at box boundaries are in neither text, so one is put back between two
            // non-empty parts. Only then can the sum be compared with the nine original lines.
            if (!all.empty() && !textOf(id).empty()) all += "\r\n";
            all += textOf(id);
        }
        EXPECT_EQ(all, lines(1, 9));
        // The link that closed the loop is cleared in the last box, which then ends the chain and
        // takes the overflow.
        EXPECT_EQ(boxOf(ids.back()).nextBox, 0);
        if (k.boxes > 1) {
            // The first box has room for two lines, so flowing must really have gone on into the
            // second box and not just stopped at the damage.
            EXPECT_EQ(textOf(ids[1]).substr(0, 7), "Zeile 3");
        }
        // Following and deleting walk the repaired chain without looping either.
        EXPECT_EQ(text::FollowChain(state(ids.back()), true, text::kFollowOther), 0);
        text::RemoveFromChain(record(ids[0]));
        // The objects of this case are freed so that the next one starts with an empty page.
        freeChain(Doc().currentPage.objects);
    }
}

TEST_F(Chains, BoxesTooSmallForALineHandTheTextOnAndStop) {
    const LONG a = makeBox(1000, 3, lines(1, 4));
    const LONG b = makeBox(6000, 3, "");
    const LONG c = makeBox(11000, 3, "");
    for (LONG id : {a, b, c}) {
        RECT r = obj::bounds(record(id));
        // Half a cell is less than one line, so none of the three boxes can hold even the first
        // line.
        r.bottom = r.top + docUnits(cell_ / 2);
        obj::setBounds(record(id), r);
    }
    ASSERT_TRUE(text::LinkBoxes(a, b));
    ASSERT_TRUE(text::LinkBoxes(b, c));
    EXPECT_EQ(textOf(a), "");
    EXPECT_EQ(textOf(b), "");
    // The first two boxes pass on everything and become empty; the last has nobody to pass it to,
    // so it keeps all four lines and shows the mark.
    EXPECT_EQ(textOf(c), lines(1, 4));
    EXPECT_TRUE(options(c) & text::kBoxOverflows);
    // Flowing once more must change nothing: the text stays where it is and no page is added to
    // the cache in search of room.
    const LONG pagesBefore = ChainCount(Doc().pageCache);
    flow(a);
    EXPECT_EQ(textOf(c), lines(1, 4));
    EXPECT_EQ(ChainCount(Doc().pageCache), pagesBefore);
}

TEST_F(Chains, AFixedBoxShowsTheOverflowMarkOnlyWhileTextDoesNotFit) {
    const LONG a = makeBox(1000, 2, lines(1, 2));
    flow(a);
    EXPECT_FALSE(options(a) & text::kBoxOverflows);
    // Start and end both at the text length replace nothing, so this appends a third line to a box
    // with room for two.
    edit(a, text::TextLength(state(a)), text::TextLength(state(a)), "\r\nZeile 3");
    EXPECT_TRUE(options(a) & text::kBoxOverflows);
    EXPECT_EQ(textOf(a), lines(1, 3)); // without a next box nothing is cut
    edit(a, 0, 9, "");
    EXPECT_FALSE(options(a) & text::kBoxOverflows);
}

TEST_F(Chains, GrowingBoxesKeepTheirHeightFollowingBoxesTakeTheText) {
    struct Case {
        int mode;
        bool shrinks;
    };
    // Both modes grow from one line to four when text is added. They differ when it is deleted
    // again: mode 0 keeps the height reached, mode 1 goes back to one line.
    for (const Case& k : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(k.mode);
        const LONG a = makeBox(1000, 1, lines(1, 1), k.mode);
        edit(a, 7, 7, "\r\nZeile 2\r\nZeile 3\r\nZeile 4");
        EXPECT_NEAR(heightOf(a), linesHigh(4), 40);
        // Four lines are 34 characters, so deleting from 7 to 34 leaves just "Zeile 1" without its
        // break.
        edit(a, 7, static_cast<LONG>(lines(1, 4).size()), "");
        EXPECT_NEAR(heightOf(a), k.shrinks ? linesHigh(1) : linesHigh(4), 40);
        freeChain(Doc().currentPage.objects);
    }
}

TEST_F(Chains, CuttingTheRestDiscardsWhatDoesNotFit) {
    const LONG a = makeBox(1000, 2, lines(1, 4));
    flow(a);
    ASSERT_TRUE(options(a) & text::kBoxOverflows);
    text::CutRest(record(a));
    EXPECT_EQ(textOf(a), lines(1, 2));
    EXPECT_FALSE(options(a) & text::kBoxOverflows);
}

TEST_F(Chains, CutOverflowReportsTheRemainingHeight) {
    const LONG a = makeBox(1000, 5, lines(1, 4));
    // The height is passed in and overwritten. After a cut it is the height of the lines kept:
    // with two and a half cells two lines stay and 2 * c comes back, without the half cell. With
    // height 0 the whole text is cut out.
    struct Case {
        LONG height;
        bool cut;
        std::string kept;
        LONG rest;
    };
    const LONG c = cell_;
    for (const Case& k :
         {Case{4 * c, false, lines(1, 4), 4 * c}, Case{2 * c, true, lines(1, 2), 2 * c},
          Case{2 * c + c / 2, true, lines(1, 2), 2 * c}, Case{0, true, "", 0}}) {
        SCOPED_TRACE(k.height);
        HGLOBAL s = state(a);
        // The case before may have shortened the text, so all four lines are put back before each
        // cut.
        text::SetSelection(s, 0, text::TextLength(s));
        text::ReplaceSelection(s, lines(1, 4).c_str(), 0, text::kReplaceQuiet);
        LONG h = k.height;
        HGLOBAL chars = 0, runs = 0;
        EXPECT_EQ(text::CutOverflow(s, &h, &chars, &runs), k.cut);
        EXPECT_EQ(textOf(a), k.kept);
        if (k.cut) {
            EXPECT_EQ(h, k.rest);
            ASSERT_NE(chars, 0);
            // The cut text is copied while the block is locked, because the pointer must not be
            // used after the unlock. The caller frees both blocks at the end of each round.
            const std::string moved(static_cast<const char*>(GlobalLock(chars)));
            GlobalUnlock(chars);
            // The text cut off starts with "Zeile 3" itself; the break before it belongs to
            // neither part.
            EXPECT_EQ(moved, k.kept.empty() ? lines(1, 4) : lines(3, 4));
            EXPECT_NE(runs, 0);
        }
        FreeBlock(chars);
        FreeBlock(runs);
    }
}

TEST_F(Chains, FollowingTheChainWithTheCaretAndBackspace) {
    const LONG a = makeBox(1000, 2, lines(1, 2));
    const LONG b = makeBox(6000, 2, "");
    ASSERT_TRUE(text::LinkBoxes(a, b));
    // A caret key does not enter an empty next box; other moves do.
    EXPECT_EQ(text::FollowChain(state(a), true, text::kFollowCaretKey), 0);
    EXPECT_EQ(text::FollowChain(state(a), true, text::kFollowOther), state(b));
    EXPECT_EQ(text::EditedText(), state(b));

    // The third line does not fit the first box and flows into the second, leaving the break
    // between them as the thing for backspace to delete.
    edit(a, text::TextLength(state(a)), text::TextLength(state(a)), "\r\nZeile 3");
    ASSERT_EQ(boxOf(a).cutAtBreak, 13);
    EXPECT_EQ(text::FollowChain(state(b), false, text::kFollowBackspace), state(a));
    // The break between the boxes is gone: the two lines join in the first box, and the caret
    // stands where they meet.
    EXPECT_EQ(boxOf(a).cutAtBreak, 0);
    // "Zeile 2" and "Zeile 3" now form one line, so the first box needs only two lines and the
    // second becomes empty.
    EXPECT_EQ(textOf(a), lines(1, 2) + "Zeile 3");
    EXPECT_EQ(textOf(b), "");
    LONG anchor = -1, caret = -1;
    text::GetSelection(state(a), &anchor, &caret);
    EXPECT_EQ(caret, static_cast<LONG>(lines(1, 2).size()));
    text::BeginEditing(0);
}

TEST_F(Chains, TheEditingKeysCrossTheEndsOfAChainedBox) {
    const LONG a = makeBox(1000, 2, lines(1, 3));
    const LONG b = makeBox(6000, 2, "");
    ASSERT_TRUE(text::LinkBoxes(a, b));
    ASSERT_EQ(textOf(b), "Zeile 3"); // the line that did not fit flowed on
    // The harness keeps a running list of beeps, so the checks below compare with the count taken
    // here.
    const size_t beeps = harness::beeps().size();
    // The caret at the end of the first box goes on into the next one with the right key.
    const LONG end = text::TextLength(state(a));
    text::BeginEditing(state(a));
    text::SetSelection(state(a), end, end);
    text::MoveCaret(text::kCaretRight, false, false);
    EXPECT_EQ(text::EditedText(), state(b));
    // Left at the start of the second box comes back.
    text::SetSelection(state(b), 0, 0);
    text::MoveCaret(text::kCaretLeft, false, false);
    EXPECT_EQ(text::EditedText(), state(a));
    EXPECT_EQ(harness::beeps().size(), beeps);
    // With no box before, the key beeps.
    text::SetSelection(state(a), 0, 0);
    text::MoveCaret(text::kCaretLeft, false, false);
    EXPECT_EQ(text::EditedText(), state(a));
    EXPECT_EQ(harness::beeps().size(), beeps + 1);
    text::BeginEditing(0);
}

TEST_F(Chains, LinksReachAnyPageOfTheDocument) {
    // The links are set by hand with the target ever further from page 1, where both the search
    // and the flow begin; the box must be found on its real page each time.
    for (LONG targetPage : {2L, 4L, 5L, 25L}) {
        SCOPED_TRACE(targetPage);
        goToPage(1);
        const LONG a = makeBox(1000, 2, lines(1, 4));
        goToPage(targetPage);
        const LONG b = makeBox(1000, 2, "");
        goToPage(1);
        setLinks(a, 0, b);
        setLinks(b, a, 0);
        text::LinkedBox found;
        ASSERT_TRUE(text::FindLinkedBox(b, true, 1, found));
        EXPECT_EQ(found.page, targetPage);
        flow(a);
        EXPECT_EQ(boxOf(a).nextBox, b);
        EXPECT_EQ(textOf(a), lines(1, 2));
        EXPECT_EQ(textOf(b), lines(3, 4));
    }
}

TEST_F(Chains, ChainsStillFlowAfterTwentyPagesAreInsertedBetweenTheirBoxes) {
    const LONG a = makeBox(1000, 2, lines(1, 4));
    goToPage(2);
    const LONG b = makeBox(1000, 2, "");
    goToPage(1);
    ASSERT_TRUE(text::LinkBoxes(a, b));
    ASSERT_EQ(textOf(b), lines(3, 4));
    // Each call moves the pages from 2 onwards up by one, so after twenty rounds the second box is
    // on page 22 while the link to it stays the same.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(RenumberPages(2, true));
    ASSERT_EQ(pageOf(b), 22);
    edit(a, 0, 0, "Neu\r\n");
    EXPECT_EQ(boxOf(a).nextBox, b);
    EXPECT_EQ(textOf(a), "Neu\r\n" + lines(1, 1));
    EXPECT_EQ(textOf(b), lines(2, 4));
    edit(a, 0, 5, "");
    EXPECT_EQ(textOf(a), lines(1, 2));
    EXPECT_EQ(textOf(b), lines(3, 4));
    // A box that has only moved to another page must not be reported as missing.
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(Chains, AChainCutByADeletedPageKeepsItsTextAndSaysSoOnce) {
    const LONG a = makeBox(1000, 2, lines(1, 6));
    goToPage(2);
    const LONG b = makeBox(1000, 2, "");
    goToPage(3);
    const LONG c = makeBox(1000, 2, "");
    goToPage(1);
    ASSERT_TRUE(text::LinkBoxes(a, b));
    ASSERT_TRUE(text::LinkBoxes(b, c));
    ASSERT_EQ(textOf(b), lines(3, 4));
    // The page dropped is the current one, so the middle box's page is shown first. Page 1 is
    // entered again afterwards, as the edits below work on the first box.
    goToPage(2);
    ASSERT_TRUE(DropCurrentPage());
    Doc().currentPage = PageRecord{};
    EnterPage(1, 0);
    ASSERT_EQ(record(b), nullptr);

    // The answer has to be queued before the edit, because the message appears while the edit is
    // flowing text.
    harness::answerMessageBoxes({IDOK});
    // The added line makes three in a box for two, so flowing looks for the next box and finds the
    // gap.
    edit(a, 0, 0, "Neu\r\n");
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text,
              "Die Kette der Fließkästen ist nach dem Kasten auf Seite 1 unterbrochen: der "
              "nächste Kasten fehlt.\nDer übrige Text bleibt in diesem Kasten.");
    EXPECT_EQ(boxOf(a).nextBox, 0);
    // Nothing of the first box's text is lost: what no longer fits stays in it, marked.
    EXPECT_EQ(textOf(a), "Neu\r\n" + lines(1, 2));
    EXPECT_TRUE(options(a) & text::kBoxOverflows);
    // The link is gone now: the next change says nothing more.
    edit(a, 0, 5, "");
    EXPECT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(textOf(a), lines(1, 2));
    // The box after the gap keeps what it held.
    EXPECT_EQ(textOf(c), lines(5, 6));
}

TEST_F(Chains, MasterPagesAndOrdinaryPagesAreNeverSearchedTogether) {
    const LONG a = makeBox(1000, 2, "");
    goToPage(-1);
    const LONG m = makeBox(1000, 2, "");
    goToPage(1);
    // Page -1 holds the master box. Each box is searched for starting from the other kind of page
    // and must not turn up; the last check shows that the master box can be found from its own
    // side.
    text::LinkedBox found;
    EXPECT_FALSE(text::FindLinkedBox(m, false, 1, found));
    EXPECT_FALSE(text::FindLinkedBox(a, true, -1, found));
    EXPECT_TRUE(text::FindLinkedBox(m, true, -1, found));
}

} // namespace
} // namespace flowtest

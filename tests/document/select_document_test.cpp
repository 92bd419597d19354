/*
 * Checks how one working copy, Doc(), serves several documents. Selecting a view stores the fields
 * of the document selected before and loads those of the new one from a global memory block, whose
 * handle the view keeps in its window word 0. The frame keeps its view's handle in its own word 0,
 * which leads from a window inside the frame to the document. Each test gets two frame and view
 * pairs with no record yet.
 */
#include <cstring>

#include "document/document.h"
#include "platform/harness/gtest_fixture.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/window.h"

namespace {

LRESULT CALLBACK plainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
// Its address is registered as the mark of a document frame, so it must stay a separate function
// from plainProc although the bodies are equal.
LRESULT CALLBACK frameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class SelectingDocuments : public harness::LayerTest {
protected:
    HWND frameA = 0, viewA = 0, frameB = 0, viewB = 0;

    void SetUp() override {
        harness::LayerTest::SetUp();
        WNDCLASS view{};
        view.lpfnWndProc = plainProc;
        // Two bytes hold one window word, here the handle of the document's block.
        view.cbWndExtra = 2;
        view.lpszClassName = "TestView";
        RegisterClass(&view);
        WNDCLASS frame{};
        frame.lpfnWndProc = frameProc;
        frame.cbWndExtra = 2;
        frame.lpszClassName = "TestFrame";
        RegisterClass(&frame);
        SetDocumentFrameProc(reinterpret_cast<const void*>(&frameProc));
        makePair(frameA, viewA);
        makePair(frameB, viewB);
    }
    void TearDown() override {
        // A test may already have released its view or never selected it, so the release has to
        // cope with a word of 0xFFFF or 0.
        for (HWND v : {viewA, viewB})
            if (IsWindow(v)) ReleaseDocumentRecord(v);
        // UnregisterClass fails while windows of the class exist, so the classes go last.
        harness::LayerTest::TearDown();
        UnregisterClass("TestView", 0);
        UnregisterClass("TestFrame", 0);
    }
    static void makePair(HWND& frame, HWND& view) {
        frame = CreateWindow("TestFrame", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
        view = CreateWindow("TestView", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, frame, 0, 0,
                            nullptr);
        SetWindowWord(frame, 0, view);
    }
};

TEST_F(SelectingDocuments, FirstSelectionMakesAClearedRecordForTheView) {
    // No document is selected yet, so this value belongs to nobody and must not leak into the new
    // record.
    Doc().nextObjectId = 99; // left over from nothing in particular
    BYTE* stored = SelectDocument(viewA);
    ASSERT_NE(stored, nullptr);
    HGLOBAL block = GetWindowWord(viewA, 0);
    EXPECT_NE(block, 0);
    EXPECT_EQ(GlobalSize(block), doc::kBlockSize);
    EXPECT_EQ(Doc().viewWindow, viewA);
    EXPECT_EQ(Doc().nextObjectId, 0);
    EXPECT_EQ(CurrentDocumentView(), viewA);
}

TEST_F(SelectingDocuments, SwitchingKeepsEachDocumentsFields) {
    SelectDocument(viewA);
    std::strcpy(Doc().path.data(), "/tmp/a.dtp");
    Doc().nextObjectId = 5;
    // Stores document A's fields before B gets a cleared record, hence the empty path below.
    SelectDocument(viewB);
    EXPECT_EQ(Doc().path[0], 0);
    std::strcpy(Doc().path.data(), "/tmp/b.dtp");
    Doc().zoomX = 150;
    SelectDocument(viewA);
    EXPECT_STREQ(Doc().path.data(), "/tmp/a.dtp");
    EXPECT_EQ(Doc().nextObjectId, 5);
    SelectDocument(viewB);
    EXPECT_STREQ(Doc().path.data(), "/tmp/b.dtp");
    EXPECT_EQ(Doc().zoomX, 150);
}

TEST_F(SelectingDocuments, SelectingTheCurrentDocumentCopiesNothing) {
    SelectDocument(viewA);
    // The block still holds 0 here; a reload on the second selection would lose the 7. Switching
    // to B and back then proves that the 7 gets stored.
    Doc().nextObjectId = 7; // only in the working copy so far
    SelectDocument(viewA);
    EXPECT_EQ(Doc().nextObjectId, 7) << "the working copy was not reloaded from the block";
    SelectDocument(viewB);
    SelectDocument(viewA);
    EXPECT_EQ(Doc().nextObjectId, 7);
}

TEST_F(SelectingDocuments, ReleasedViewsHaveNoRecord) {
    SelectDocument(viewA);
    ReleaseDocumentRecord(viewA);
    // 0xFFFF marks a released view, unlike 0 for one without a record so far. That is why
    // selecting it again yields null and makes no new record.
    EXPECT_EQ(GetWindowWord(viewA, 0), 0xFFFF);
    EXPECT_EQ(CurrentDocumentView(), 0);
    EXPECT_EQ(SelectDocument(viewA), nullptr);
}

TEST_F(SelectingDocuments, WindowsInsideAFrameFindTheirDocument) {
    SelectDocument(viewA);
    Doc().nextObjectId = 41;
    SelectDocument(viewB);
    // The search climbs from the child over viewA to frameA. It also selects that document, so the
    // fields of A are back afterwards.
    HWND child = CreateWindow("TestView", "", WS_CHILD, 0, 0, 10, 10, viewA, 0, 0, nullptr);
    EXPECT_EQ(DocumentOfWindow(child), frameA);
    EXPECT_EQ(CurrentDocumentView(), viewA);
    EXPECT_EQ(Doc().nextObjectId, 41);
    HWND loose = CreateWindow("TestView", "", WS_OVERLAPPED, 0, 0, 10, 10, 0, 0, 0, nullptr);
    EXPECT_EQ(DocumentOfWindow(loose), loose) << "not inside a document frame";
}

} // namespace

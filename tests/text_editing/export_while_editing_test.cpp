// A page exported while a box is being edited shows the document only: no inverted selection,
// no caret; afterwards the view shows the editing as before.
#include <gtest/gtest.h>

#include <QImage>

#include "document/document.h"
#include "platform/harness/harness.h"
#include "platform/user/caret.h"
#include "tests/text_editing/editing_fixture.h"
#include "text/editing.h"
#include "text/storage.h"
#include "view/page_export.h"

namespace {

TEST_F(EditingTest, AnExportedPageShowsNeitherTheSelectionNorTheCaret) {
    openWithBox("eins zwei drei\r\nvier");
    const LONG page = Doc().currentPage.number;
    const QImage document = RenderPageImage(page, 100);
    ASSERT_FALSE(document.isNull());

    clickAt(3);
    ASSERT_EQ(text::EditedText(), state());
    EXPECT_EQ(RenderPageImage(page, 100), document) << "with the caret in the box";
    text::SelectText(state(), 0, 17, 0);
    EXPECT_EQ(RenderPageImage(page, 100), document) << "with text selected";

    // The view still shows the selection where it was, also after a render at another zoom.
    runUntilIdle();
    SelectDocument(view_);
    const QImage shown = harness::clientImage(view_);
    ASSERT_FALSE(RenderPageImage(page, 200).isNull());
    runUntilIdle();
    SelectDocument(view_);
    EXPECT_EQ(harness::clientImage(view_), shown);
    EXPECT_EQ(text::EditedText(), state());
    EXPECT_EQ(selection(), sel(0, 17));
    text::SelectText(state(), 5, 5, 0);
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    const POINT expected = pointOf(5);
    EXPECT_EQ(caret.x, expected.x);
}

} // namespace

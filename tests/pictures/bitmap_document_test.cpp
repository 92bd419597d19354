// A bitmap object in a document file: saved through the save path, read back, and drawn by the
// real program's batch export at 400 %.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/wait.h>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/page_file.h"
#include "foundation/blocks.h"
#include "picture_fixtures.h"
#include "pictures/bitmap_object.h"
#include "pictures/display.h"
#include "pictures/engine.h"
#include "platform/harness/gtest_fixture.h"

using namespace picturetest;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class BitmapDocument : public harness::LayerTest {
protected:
    void SetUp() override {
        harness::LayerTest::SetUp();
        saved = Doc();
        DocumentRecord& d = Doc();
        d = DocumentRecord{};
        d.zoomX = d.zoomY = 300;
        d.pageMode = doc::kSinglePages;
        d.currentPage.number = 1;
        d.pageRect = RECT{0, 0, 21000, 29700};
        d.printRect = RECT{1000, 1000, 20000, 28700};
        d.marginRect = RECT{2500, 2500, 18500, 27200};
        d.bandLimits = {1, 1};
        d.bandCounts = {1, 1};
        d.paperColor = {255, 255, 255};
        d.docFlags = doc::kDocumentFormat;
        d.framePlacement = {20, 40, 1000, 700}; // where the window was when it was saved
        RegisterBitmapObjects();
        char pattern[] = "/tmp/quill-bitmapdoc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        FreePageContents(Doc().currentPage);
        SweepDisplayCaches(); // the page's cache blocks are gone: their bitmaps go too
        UnregisterObjectHandler(obj::kBitmap);
        Doc() = saved;
        std::filesystem::remove_all(folder);
        harness::LayerTest::TearDown();
    }
    DocumentRecord saved;
    std::string folder;
};

// 20 x 10 pixels: the left half red, the right half blue, one white column between.
HGLOBAL twoColours() {
    HGLOBAL h = DibCreate(21, 10, 24);
    DibFill(h, RGB(255, 255, 255));
    if (DibBind(h, 2)) {
        DibFillRect(2, 0, 0, 10, 10, kRed);
        DibFillRect(2, 11, 0, 21, 10, kBlue);
    }
    return h;
}

bool sameBytes(HGLOBAL a, HGLOBAL b) {
    return GlobalSize(a) == GlobalSize(b) && GlobalSize(a) > 0 &&
           std::memcmp(GlobalLock(a), GlobalLock(b), GlobalSize(a)) == 0;
}

TEST_F(BitmapDocument, SavedReopenedAndExportedAtFourHundredPercent) {
    ASSERT_NE(PlacePicture(twoColours(), POINT{3000, 4000}), 0);
    ASSERT_NE(PlacePicture(twoColours(), POINT{3000, 8000}), 0);
    BYTE* rotated = ChainLast(Doc().currentPage.objects);
    DispatchObjectMessage(rotated, objmsg::SetRotation, 900, nullptr);
    const std::string path = folder + "/bild.dtp";
    FileWriteRequest request;
    request.targetPath = path;
    PagePlan plan;
    plan.number = 1;
    plan.page = Doc().currentPage;
    request.pages.push_back(plan);
    ASSERT_EQ(WriteDocumentFile(request, Doc()), FileWriteResult::Saved);

    PageRecord back;
    HGLOBAL guides = 0;
    ASSERT_EQ(LoadPageFromFile(path, 1, back, guides), 1);
    ASSERT_EQ(ChainCount(back.objects), 2);
    BYTE* first = ChainFirst(back.objects);
    BYTE* original = ChainFirst(Doc().currentPage.objects);
    EXPECT_EQ(std::memcmp(first + obj::kBounds, original + obj::kBounds, 16), 0);
    EXPECT_TRUE(sameBytes(obj::dataHandle(first), obj::dataHandle(original)));
    BYTE* second = ChainNext(first);
    EXPECT_EQ(RotationState(second), 1);
    EXPECT_TRUE(sameBytes(obj::secondPicture(second), obj::secondPicture(rotated)));
    FreePageContents(back);
    FreeBlock(guides);

#ifdef QUILLSET_PROGRAM
    const std::string out = folder + "/png";
    std::filesystem::create_directories(out);
    std::string command = "env QT_QPA_PLATFORM= QUILLSET_CONFIG_DIR='" + folder + "/config' '" +
                          QUILLSET_PROGRAM + "' --export-png '" + out + "' --zoom 400 '" + path +
                          "' 2>/dev/null";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    QImage page(QString::fromStdString(out + "/page-001.png"));
    ASSERT_FALSE(page.isNull());
    page = page.convertToFormat(QImage::Format_RGB32);
    // At 400 % one picture pixel is 4 x 4 device pixels: 40 x 40 of each colour per object.
    // The objects stand 4000 units (480 pixels) apart; whatever lies in the first 200 rows
    // from the top of the first red belongs to the upright one.
    auto boxes = [&](int fromY, int toY, QRect& red, QRect& blue, long& redCount, long& blueCount) {
        for (int y = std::max(fromY, 0); y < std::min(toY, page.height()); ++y)
            for (int x = 0; x < page.width(); ++x) {
                QRgb p = page.pixel(x, y) & 0xFFFFFF;
                if (p == 0xFF0000) {
                    red |= QRect(x, y, 1, 1);
                    ++redCount;
                } else if (p == 0x0000FF) {
                    blue |= QRect(x, y, 1, 1);
                    ++blueCount;
                }
            }
    };
    QRect any, none;
    long a = 0, b = 0;
    boxes(0, page.height(), any, none, a, b);
    ASSERT_FALSE(any.isEmpty());
    const int split = any.top() + 200;
    QRect red, blue;
    long redCount = 0, blueCount = 0;
    boxes(0, split, red, blue, redCount, blueCount);
    EXPECT_EQ(redCount, 40 * 40);
    EXPECT_EQ(blueCount, 40 * 40);
    EXPECT_EQ(red.size(), QSize(40, 40));
    EXPECT_EQ(blue.top(), red.top());
    EXPECT_EQ(blue.left(), red.right() + 1 + 4) << "one white column, transparent, between";
    // The rotated copy, 480 pixels lower, is stretched into the same bounds: after a quarter
    // turn to the left its blue half lies above its red half.
    QRect turnedRed, turnedBlue;
    long tr = 0, tb = 0;
    boxes(split, page.height(), turnedRed, turnedBlue, tr, tb);
    EXPECT_EQ(turnedRed.top(), red.top() + 480 + 21);
    EXPECT_EQ(turnedBlue.top(), red.top() + 480);
    EXPECT_EQ(turnedRed.left(), red.left());
    EXPECT_EQ(turnedRed.width(), 84);
#endif
}

} // namespace

// "Bild einfügen..." with the pictures of cameras and web pages: a PNG, JPEG or WebP file
// becomes a bitmap object like the program's own formats, and a large one is offered at the
// reduced size of the large-picture question (message 48).
#include <QImage>

#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_windows.h"
#include "shell/insert_picture_command.h"
#include "shell/menu_state.h"
#include "import_command_fixture.h"

namespace {

using platform::dialogs::FileDialogAnswer;
using platform::dialogs::FileDialogRequest;

class InsertPhoto : public ImportCommandTest {
protected:
    void insert(const std::string& path) {
        answerNextDialog(path);
        SendMessage(view, WM_COMMAND, picturecmd::kInsertPicture, 0);
        runUntilIdle();
    }
    // A picture of the size with a transparent corner, saved by Qt in the format of the name.
    std::string photo(const std::string& name, int width, int height) {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(qRgba(20, 120, 220, 255));
        image.setPixel(0, 0, qRgba(0, 0, 0, 0));
        const std::string path = folder() + "/" + name;
        EXPECT_TRUE(image.save(QString::fromStdString(path))) << name;
        return path;
    }
    LONG objects() { return ChainCount(Doc().currentPage.objects); }
    RECT lastBounds() { return obj::bounds(ChainAt(Doc().currentPage.objects, objects() - 1)); }
};

TEST_F(InsertPhoto, PngJpegAndWebpBecomeBitmapObjects) {
    for (const char* name : {"Bild.png", "Foto.JPG", "Foto.jpeg", "Netz.webp"}) {
        const LONG before = objects();
        insert(photo(name, 300, 60));
        ASSERT_EQ(objects(), before + 1) << name;
        EXPECT_EQ(obj::type(ChainAt(Doc().currentPage.objects, before)), obj::kBitmap) << name;
        const RECT b = lastBounds();
        EXPECT_EQ(b.right - b.left, 300 * 3200 / 96) << name;
        EXPECT_EQ(b.bottom - b.top, 60 * 3200 / 96) << name;
    }
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(InsertPhoto, ALargePhotoIsOfferedAtTheReducedSize) {
    // 1000 x 800: width √(1000 / 800 × 307200) = 619 (truncated), height 307200 / 619 = 496.
    const std::string path = photo("Kamera.jpg", 1000, 800);
    struct Answer {
        int button, width, height;
    };
    std::size_t shown = 0;
    for (const Answer& a : {Answer{IDYES, 619, 496}, Answer{IDNO, 1000, 800}}) {
        harness::answerMessageBox(a.button);
        const LONG before = objects();
        insert(path);
        ASSERT_EQ(harness::shownMessageBoxes().size(), ++shown);
        const std::string& text = harness::shownMessageBoxes().back().text;
        EXPECT_NE(text.find("1000x800"), std::string::npos) << text;
        EXPECT_NE(text.find("619x496"), std::string::npos) << text;
        ASSERT_EQ(objects(), before + 1);
        const RECT b = lastBounds();
        EXPECT_EQ(b.right - b.left, a.width * 3200 / 96);
        EXPECT_EQ(b.bottom - b.top, a.height * 3200 / 96);
    }
}

} // namespace

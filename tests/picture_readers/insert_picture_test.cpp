// "Bild einfügen..." in the running shell: the open dialog of string 700, a picture placed as
// a bitmap object, message 18 for a picture that cannot be read, and text for other files.
#include <string>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "picture_fixtures.h"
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

class InsertPicture : public ImportCommandTest {
protected:
    // Chooses `path` in the next open dialog and runs the command as the menu does.
    void insert(const std::string& path) {
        answerNextDialog(path);
        SendMessage(view, WM_COMMAND, picturecmd::kInsertPicture, 0);
        runUntilIdle();
    }
    std::string gif(const std::string& name, int width, int height) {
        const picture_fixtures::Bytes pixels(std::size_t(width) * height, 1);
        const auto bytes = picture_fixtures::Gif(width, height, 1, pixels);
        return makeFile(name, std::string(bytes.begin(), bytes.end()));
    }
    LONG objects() { return ChainCount(Doc().currentPage.objects); }
    const BYTE* lastObject() { return ChainAt(Doc().currentPage.objects, objects() - 1); }

};

TEST_F(InsertPicture, APictureBecomesABitmapObjectOfTheDefaultSize) {
    EXPECT_TRUE(CommandAvailable(picturecmd::kInsertPicture));
    const LONG before = objects();
    insert(gif("Foto.GIF", 300, 60));
    EXPECT_EQ(request.title, "Bild einfügen");
    ASSERT_GE(request.filters.size(), 2u);
    EXPECT_EQ(request.filters[0].name, "Bilder");
    EXPECT_EQ(request.filters[0].pattern,
              "*.tif;*.tiff;*.bmp;*.rle;*.dib;*.pcx;*.gif;*.tga;*.iff;*.png;*.jpg;*.jpeg;*.webp;");
    // The reader takes ".tiff" as well, and any file can be tried.
    EXPECT_EQ(request.filters[1].name, "TIF");
    EXPECT_EQ(request.filters[1].pattern, "*.tif;*.tiff");
    EXPECT_EQ(request.filters.back().name, "Alle Dateien");
    EXPECT_EQ(platform::dialogs::qtFilter(request.filters.back()), "Alle Dateien (*)");
    ASSERT_EQ(objects(), before + 1);
    const BYTE* record = lastObject();
    EXPECT_EQ(obj::type(record), 409);
    const RECT b = obj::bounds(record);
    // Never above or left of the type area, even with the whole page in view.
    EXPECT_GE(b.left, 0);
    EXPECT_GE(b.top, 0);
    EXPECT_EQ(b.right - b.left, 300 * 3200 / 96);
    EXPECT_EQ(b.bottom - b.top, 60 * 3200 / 96);
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

TEST_F(InsertPicture, AnUnreadablePictureShowsMessage18) {
    const LONG before = objects();
    // The answer has to be queued before the command runs, because the box appears while insert()
    // is still working.
    harness::answerMessageBox(IDOK);
    const std::string path = makeFile("kaputt.pcx", "not a picture at all, but long enough");
    insert(path);
    EXPECT_EQ(objects(), before);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    const auto& box = harness::shownMessageBoxes()[0];
    EXPECT_EQ(box.text, "Bild " + path + " konnte nicht geladen werden!\n(Unbekanntes Format)");
    EXPECT_EQ(box.caption, "Quillset");
    EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
}

// A picture larger than the engine holds is refused with its size and the limit.
TEST_F(InsertPicture, APictureRefusedForItsSizeSaysSo) {
    // A BMP file header and a 40-byte info header for 70,000 x 10 pixels of 24 bits.
    std::string bmp(54, '\0');
    auto put32 = [&bmp](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 70000);
    put32(22, 10);
    bmp[26] = 1;
    bmp[28] = 24;
    const LONG before = objects();
    harness::answerMessageBox(IDOK);
    const std::string path = makeFile("breit.bmp", bmp);
    insert(path);
    EXPECT_EQ(objects(), before);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(harness::shownMessageBoxes()[0].text,
              "Bild " + path + " konnte nicht geladen werden!\n(Mit 70000 x 10 Pixel zu groß: "
                               "höchstens 65535 x 65535 Pixel und 256 MByte Bilddaten)");
    // The next unreadable picture is an unknown format again.
    harness::answerMessageBox(IDOK);
    insert(makeFile("kaputt.pcx", "not a picture at all, but long enough"));
    ASSERT_EQ(harness::shownMessageBoxes().size(), 2u);
    EXPECT_NE(harness::shownMessageBoxes()[1].text.find("(Unbekanntes Format)"), std::string::npos);
}

// The content is a GIF from the same helper that the first test inserts with success, so the
// refusal rests on the name alone. The dialog's picture pattern does not list this extension
// either.
TEST_F(InsertPicture, PhotoCdFilesAreAlwaysRefused) {
    harness::answerMessageBox(IDOK);
    insert(gif("scan.pcd", 2, 2));
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("scan.pcd"), std::string::npos);
}

TEST_F(InsertPicture, OtherFilesArriveAsText) {
    const LONG before = objects();
    insert(makeFile("liesmich.txt", "Hallo Welt"));
    // Called directly, without the dialog, because only the return value tells text from the other
    // outcomes. A name without an extension counts as text too.
    EXPECT_EQ(InsertPictureFile(makeFile("readme", "no extension")), PictureImport::Text);
    ASSERT_EQ(objects(), before + 2);
    // With `before` objects already there, the first new one sits at index `before` and the second
    // is the last.
    EXPECT_EQ(obj::type(ChainAt(Doc().currentPage.objects, before)), obj::kTextBox);
    EXPECT_EQ(obj::type(lastObject()), obj::kTextBox);
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
    // A file that cannot be opened (the dialog only offers existing ones): message 12.
    harness::answerMessageBox(IDOK);
    // The file was never created. The call must report Nothing and leave the two text boxes as the
    // only additions.
    EXPECT_EQ(InsertPictureFile(folder() + "/fehlt.txt"), PictureImport::Nothing);
    EXPECT_EQ(objects(), before + 2);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    EXPECT_NE(harness::shownMessageBoxes()[0].text.find("kann nicht geöffnet werden"),
              std::string::npos);
}

TEST_F(InsertPicture, CancellingTheDialogDoesNothing) {
    const LONG before = objects();
    insert("");
    EXPECT_EQ(objects(), before);
    EXPECT_TRUE(harness::shownMessageBoxes().empty());
}

} // namespace

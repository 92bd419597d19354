#include "shell/insert_picture_command.h"

#include "document/document.h"
#include "document/records.h"
#include "document/text_box_object.h"
#include "foundation/blocks.h"
#include "foundation/file_dialogs.h"
#include "foundation/settings.h"
#include "document/view_units.h"
#include "pictures/dib.h"
#include "pictures/photos/photo_reader.h"
#include "pictures/readers/picture_builder.h"
#include "pictures/readers/raster_file.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/update.h"
#include "shell/insert_text_command.h"
#include "shell/show_message.h"
#include "text/text_file.h"

namespace {

constexpr unsigned kPictureDialogText = 700;
constexpr unsigned kCaption = 1;
constexpr unsigned kCannotOpen = 12;        // "Die Datei %s kann nicht geöffnet werden!"
constexpr unsigned kPictureUnreadable = 18; // "Bild %s konnte nicht geladen werden! ..."
constexpr unsigned kPictureTooLarge = 2506; // "... (Mit %lu x %lu Pixel zu groß: ...)"
// New objects go this far inside the top left corner of the visible view, as new text boxes
// of the text import do, but not above or left of the type area (whose top left corner is the
// origin of document coordinates), so that a page shown whole gets its picture on the paper.
constexpr LONG kInsetPixels = 32;
constexpr LONG kTextBoxStartHeight = 1000;
constexpr int kGrowingTextBox = 1; // the height follows the text

POINT insertionPoint() {
    const POINT at = DocFromViewPoint(POINT{kInsetPixels, kInsetPixels});
    return POINT{at.x > 0 ? at.x : 0, at.y > 0 ? at.y : 0};
}

void repaintView() {
    if (Doc().viewWindow != 0) InvalidateRect(Doc().viewWindow, nullptr, TRUE);
}

// The text side of the command: the file's text, read as "Text einfügen..." reads it, in a new
// text box.
PictureImport insertAsText(const std::string& path) {
    textfile::TextFileInfo info;
    HGLOBAL text = ReadTextFileAt(path.c_str(), false, &info);
    if (text == 0) {
        ShowMessage(kCannotOpen, kCaption, MB_OK | MB_ICONSTOP, {DisplayPath(path.c_str())});
        return PictureImport::Nothing;
    }
    const bool placed = InsertTextAsNewBox(text);
    FreeBlock(text);
    if (!placed) return PictureImport::Nothing;
    TellReplacedCharacters(info.replaced, path);
    return PictureImport::Text;
}

} // namespace

bool InsertTextAsNewBox(HGLOBAL text) {
    const POINT at = insertionPoint();
    const RECT& area = Doc().marginRect;
    const LONG width = area.right - area.left > 0 ? area.right - area.left : 10000;
    const RECT bounds{at.x, at.y, at.x + width, at.y + kTextBoxStartHeight};
    TextBoxDefaults& defaults = CurrentTextBoxDefaults();
    const int mode = defaults.mode;
    defaults.mode = kGrowingTextBox;
    const LONG before = Doc().nextObjectId;
    const LONG answer = CreateObject(obj::kTextBox, bounds, text, 0);
    defaults.mode = mode;
    if (answer == 1 || Doc().nextObjectId == before) return false;
    repaintView();
    return true;
}

PictureImport InsertPictureFile(const std::string& path) {
    pictures::UsePhotoReader(); // PNG, JPEG and WebP through Qt
    const WORD result = ReadRasterFile(path.c_str());
    if (result == kRasterNotAPicture) return insertAsText(path);
    if (result == kRasterUnreadable) {
        // A picture refused for its size is named with its size, not as an unknown format.
        const pictures::SizeRefusal size = pictures::LastSizeRefusal();
        if (size.refused)
            ShowMessage(kPictureTooLarge, kCaption, MB_OK | MB_ICONSTOP,
                        {DisplayPath(path.c_str()), static_cast<long>(size.width),
                         static_cast<long>(size.height)});
        else
            ShowMessage(kPictureUnreadable, kCaption, MB_OK | MB_ICONSTOP,
                        {DisplayPath(path.c_str())});
        return PictureImport::Refused;
    }
    // PlacePicture asks the large-picture question and owns the block from here on.
    if (PlacePicture(result, insertionPoint()) == 0) return PictureImport::Nothing;
    repaintView();
    return PictureImport::Placed;
}

void InsertPictureCommand() {
    OpenedFile chosen;
    if (!OpenFileDialog(kPictureDialogText, setting::kBmpDir, false, chosen, Doc().frameWindow) ||
        chosen.path.empty())
        return;
    InsertPictureFile(chosen.path);
}

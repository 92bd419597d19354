#include "shell/insert_metafile_command.h"

#include "document/document.h"
#include "foundation/file_dialogs.h"
#include "foundation/settings.h"
#include "document/view_units.h"
#include "pictures/metafile_object.h"
#include "pictures/metafile_reader.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/update.h"
#include "shell/show_message.h"

namespace {

constexpr unsigned kMetafileDialogText = 703;
constexpr unsigned kCaption = 1;
constexpr unsigned kPictureUnreadable = 18; // "Bild %s konnte nicht geladen werden! ..."
// New pictures go inside the top left corner of the visible view, as "Bild einfügen" places
// them, never above or left of the type area.
constexpr LONG kInsetPixels = 32;

POINT insertionPoint() {
    const POINT at = DocFromViewPoint(POINT{kInsetPixels, kInsetPixels});
    return POINT{at.x > 0 ? at.x : 0, at.y > 0 ? at.y : 0};
}

} // namespace

bool InsertMetafileFile(const std::string& path) {
    HMETAFILE mf = ReadMetafileFile(path.c_str());
    if (mf == 0) {
        ShowMessage(kPictureUnreadable, kCaption, MB_OK | MB_ICONSTOP, {DisplayPath(path.c_str())});
        return false;
    }
    if (PlaceMetafile(mf, insertionPoint()) == 0) return false;
    if (Doc().viewWindow != 0) InvalidateRect(Doc().viewWindow, nullptr, TRUE);
    return true;
}

void InsertMetafileCommand() {
    OpenedFile chosen;
    if (!OpenFileDialog(kMetafileDialogText, setting::kMetaDir, false, chosen, Doc().frameWindow) ||
        chosen.path.empty())
        return;
    InsertMetafileFile(chosen.path);
}

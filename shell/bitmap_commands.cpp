/*
 * Carries out the picture menu. The tuning window has a path of its own; other ids are translated
 * into an operation using the two current drawing colours, which runs on the target picture, and
 * its outcome decides the step that follows. The result tells the caller whether the id belonged
 * here, not whether a picture changed: without a target it is still true.
 */
#include "shell/bitmap_commands.h"

#include "document/document.h"
#include "pictures/dib.h"
#include "pictures/operations/picture_operation.h"
#include "pictures/target_picture.h"
#include "pictures/tuning/tuning_window.h"
#include "platform/dialogs/messagebox.h"
#include "platform/kernel/global_memory.h"
#include "shell/show_message.h"
#include "view/busy_cursor.h"
#include "view/undo.h"

namespace {

constexpr UINT kCaption = 1;
constexpr UINT kNotEnoughMemory = 44; // "Nicht genug freier Hauptspeicher! ..."
constexpr UINT kNoBitmapSelected = 45;

void tooLargeMessage(const PictureOperation& operation, HGLOBAL picture) {
    int w = 0, h = 0;
    DibSize(picture, &w, &h);
    // Both sizes are shown in whole kilobytes, rounded down.
    const auto needed = static_cast<long>(PictureOperationBytes(operation, picture) / 1024);
    const auto largest = static_cast<long>(dib::kMaxBlockBytes / 1024);
    ShowMessage(kNotEnoughMemory, kCaption, MB_OK | MB_ICONSTOP,
                {w, h, DibDepth(picture), needed, largest});
}

} // namespace

bool HandleBitmapMenuCommand(UINT id) {
    if (id == bitmapmenu::kTuning) {
        if (!OpenTuningWindow(Doc().frameWindow))
            ShowMessage(kNoBitmapSelected, kCaption, MB_OK | MB_ICONINFORMATION);
        return true;
    }
    PictureOperation operation;
    const DrawingAttributes& colours = CurrentDrawingAttributes();
    // Asked before the target is looked up, so a foreign id goes back to the router without a
    // message.
    if (!MenuPictureOperation(id, colours.firstColor, colours.secondColor, &operation))
        return false;
    const TargetPicture target = FindTargetPicture();
    if (target.picture == 0) {
        ShowMessage(kNoBitmapSelected, kCaption, MB_OK | MB_ICONINFORMATION);
        return true;
    }
    // Must precede the operation, which may overwrite the picture in place.
    StoreUndo(true);
    BusyCursor();
    HGLOBAL fresh = 0;
    switch (ApplyPictureOperation(operation, target.picture, &fresh)) {
    case PictureOutcome::ChangedInPlace:
        TargetPictureChanged(target);
        break;
    case PictureOutcome::NewPicture:
        // Only this outcome uses the block returned in fresh.
        ReplaceTargetPicture(target, fresh);
        break;
    case PictureOutcome::TooLarge:
        tooLargeMessage(operation, target.picture);
        break;
    case PictureOutcome::Refused:
        break;
    }
    return true;
}

/*
 * Brings a text file into the document in three steps: choose a name, read the file into a global
 * memory block, then put the text into the box being edited or, when there is none, into a new
 * one. The first two steps also serve the column pour. The count of replaced characters travels
 * beside the block and is told last.
 */
#include "shell/insert_text_command.h"

#include "document/document.h"
#include "foundation/blocks.h"
#include "foundation/file_dialogs.h"
#include "foundation/settings.h"
#include "platform/dialogs/messagebox.h"
#include "platform/kernel/global_memory.h"
#include "shell/insert_picture_command.h"
#include "shell/show_message.h"
#include "text/editing.h"
#include "text/storage.h"
#include "text/text_file.h"
#include "view/undo.h"

namespace {

constexpr UINT kInsertDialogText = 702; // "Text einfügen+Ansi Text+*.*+OEM Text+*.*+"
// The filter index counts from 1, so 2 is the second pair in string 702.
constexpr int kOemFilter = 2;
constexpr UINT kCaption = 1;
constexpr UINT kCannotOpen = 12; // "Die Datei %s kann nicht geöffnet werden!"
constexpr UINT kReplacedCharacters = 760;

} // namespace

void TellReplacedCharacters(DWORD replaced, const std::string& path) {
    if (replaced == 0) return;
    ShowMessage(kReplacedCharacters, kCaption, MB_OK | MB_ICONINFORMATION,
                {DisplayPath(path.c_str()), static_cast<long>(replaced)});
}

bool ChooseTextFile(std::string& path, bool& oem) {
    OpenedFile chosen;
    if (!OpenFileDialog(kInsertDialogText, setting::kTxtDir, false, chosen, Doc().frameWindow) ||
        chosen.path.empty())
        return false;
    path = chosen.path;
    oem = chosen.filterIndex == kOemFilter;
    return true;
}

// The caller owns the returned block and must release it with FreeBlock on every path. `replaced`
// is written only on success, so callers set it to 0 beforehand.
HGLOBAL ReadChosenTextFile(const std::string& path, bool oem, DWORD& replaced) {
    textfile::TextFileInfo info;
    HGLOBAL text = ReadTextFileAt(path.c_str(), oem, &info);
    if (!text) {
        ShowMessage(kCannotOpen, kCaption, MB_OK | MB_ICONSTOP, {DisplayPath(path.c_str())});
        return 0;
    }
    replaced = info.replaced;
    return text;
}

void InsertTextFileCommand() {
    std::string path;
    bool oem = false;
    if (!ChooseTextFile(path, oem)) return;
    DWORD replaced = 0;
    HGLOBAL text = ReadChosenTextFile(path, oem, replaced);
    if (!text) return;
    if (text::EditedText()) {
        if (text::EditedBoxWritable()) {
            // The undo copy has to be taken before the replacement changes the text.
            StoreUndo(false);
            const char* chars = static_cast<const char*>(GlobalLock(text));
            text::ReplaceEditedSelection(chars, 0, text::kReplaceInteractive);
            GlobalUnlock(text);
        }
    } else if (!InsertTextAsNewBox(text)) {
        // Nothing was placed, so the block goes and no count is told.
        FreeBlock(text);
        return;
    }
    FreeBlock(text);
    TellReplacedCharacters(replaced, path);
}

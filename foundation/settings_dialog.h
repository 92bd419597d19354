// The settings dialog "PGDLG" of the current document (command 111): file name, size and
// date of the last save, the title, the option check boxes over the document's flag words and
// the paper brightness with its sample.
//
// The check boxes change the flag words at once; what cannot be taken back (releasing the undo
// copies, marking the document changed) waits for OK, so that Cancel leaves the document as it
// was, apart from the wood-design bit.
#pragma once

#include "platform/kernel/wintypes.h"

// Runs the dialog for the current document; returns IDOK or IDCANCEL (0 without a document).
int OpenSettingsDialog();

// What the dialog asks of other parts of the program on OK; unset entries do nothing.
struct SettingsDialogHooks {
    void (*releaseUndo)() = nullptr;            // "Widerrufen möglich" was switched off
    void (*refreshTitle)(HWND frame) = nullptr; // the title or the title-bar option changed
};
void SetSettingsDialogHooks(const SettingsDialogHooks& hooks);

namespace settings_dialog {
// Control ids.
constexpr int kFileName = 143;
constexpr int kFileSize = 145;
constexpr int kFileDate = 147;
constexpr int kTitle = 153;
constexpr int kBrightness = 156;
constexpr int kSample = 170;
constexpr int kBackup = 139;
constexpr int kPacked = 130;
constexpr int kUndo = 141;
constexpr int kInfoInTitle = 154;
constexpr int kHScroll = 210;
constexpr int kVScroll = 211;
constexpr int kFixedSize = 428;
constexpr int kAutoSave = 435;
constexpr int kRemoved[] = {440, 439, 437, 419};
constexpr int kBrightnessMin = 65;
constexpr int kBrightnessMax = 255;
constexpr int kTitleLength = 24;
} // namespace settings_dialog

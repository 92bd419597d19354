// The list of recently used fonts at the end of the "&Schrift" menu, its first entry marked
// " *" as the default font with which new text boxes start, kept in the settings file.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/kernel/wintypes.h"
#include "text/text_state.h"

namespace text {

constexpr UINT kFirstFontEntry = 1400;
constexpr int kMaxFontEntries = 8; // ids 1400 ... 1407
constexpr const char* kDefaultMark = " *";

// The entry texts in menu order ("Times New Roman\t12pt *" first after start-up).
const std::vector<std::string>& FontEntries();
// Back to the list the menu resource holds, and the current character format to its font.
void ResetFontEntries();
// The highest id in use.
UINT LastFontEntryId();

// "%s\t%ipt": face and whole points.
std::string FontEntryText(const char* face, int points);

// Reads keys "0" ... "7" of [fonts] until one is missing or empty ("?" stands for the tab);
// the entry ending in "*" becomes the current character format. `file` null: the settings file.
void LoadFontList(const char* file = nullptr);
void SaveFontList(const char* file = nullptr);

// The face before the tab (its character set from the installed font of that face, 0 when
// none is installed), the height from the points after it; every other field 0.
LOGFONT ParseFontEntry(const std::string& entry);

// Puts the font on top of the list (moving an existing entry of the same text up, or pushing
// the oldest out of a full list). A negative size (tenths of a point) also makes it the default.
void AddFontEntry(const LOGFONT& font, int sizeTenths);

// 1400 ... 1407 on the selection of `state`: the entry moves to the top and its face and size
// apply; with `makeDefault` it also becomes the default. False for an id not in use.
bool ChooseFontEntryOn(HGLOBAL state, UINT id, bool makeDefault);
// The same on the edited box with Shift as `makeDefault`; false when no box is edited.
bool ChooseFontEntry(UINT id);

// The entry that shows the style's face and size (0 for none, and none when the selection
// mixes faces or sizes).
UINT CheckFontEntries(const CharStyle& style, bool mixed);

// Brings the font items at the end of the "&Schrift" popup in line with the list and checks
// `checked` (0: none).
void SyncFontMenu(HMENU fontsPopup, UINT checked);

// The font dialog on the style's font (height as the dialog takes it) and colour; on OK the
// chosen font, colour and point size in tenths, negative when "als Default-Font nutzen" was
// checked. False when cancelled.
bool FontDialog(LOGFONT& font, COLORREF& colour, int& sizeTenths);

} // namespace text

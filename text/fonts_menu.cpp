// The recently used fonts: the list, its settings, the default mark and the menu items.
#include "text/fonts_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/document.h"
#include "foundation/settings.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/font_dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/controls.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/vkeys.h"
#include "platform/user/window.h"
#include "text/editing.h"
#include "text/layout.h"
#include "text/selection_info.h"
#include "text/storage.h"
#include "view/undo.h"

namespace text {

namespace {

// An entry is the face, a tab, the size in whole points with "pt", and the mark if it is the
// default.
constexpr const char* kResourceEntry = "Times New Roman\t12pt *";
constexpr UINT kUseAsDefaultString = 57; // "als Default-Font nutzen"

std::vector<std::string>& entries() {
    static std::vector<std::string> list{kResourceEntry};
    return list;
}

bool hasDefaultMark(const std::string& s) {
    return !s.empty() && s.back() == '*';
}

// The text without a trailing " *".
std::string withoutMark(const std::string& s) {
    // The full mark is tried first, then a bare star, so "12pt *" and "12pt*" both end as "12pt".
    const std::size_t n = std::strlen(kDefaultMark);
    if (s.size() >= n && s.compare(s.size() - n, n, kDefaultMark) == 0)
        return s.substr(0, s.size() - n);
    if (hasDefaultMark(s)) return s.substr(0, s.size() - 1);
    return s;
}

// Entry i goes to the top; the entries above it move down one place.
void moveToTop(std::size_t i) {
    auto& list = entries();
    if (i == 0 || i >= list.size()) return;
    // Rotating the range up to and including i keeps the order of the rest: A B C D with i = 2
    // becomes C A B D.
    std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i),
                list.begin() + static_cast<std::ptrdiff_t>(i) + 1);
}

void useAsCurrentFormat(const std::string& entry) {
    CurrentCharFormat().font = ParseFontEntry(entry);
}

// " *" only on the first entry, which becomes the current character format.
void renewDefaultMark() {
    auto& list = entries();
    // All entries lose their mark before the first one gets it, so two defaults can't remain.
    for (std::string& e : list)
        e = withoutMark(e);
    if (list.empty()) return;
    list.front() += kDefaultMark;
    useAsCurrentFormat(list.front());
}

// Font enumeration callback: it writes the character set into the caller's int through data. If
// the face isn't found it is not called, and the int keeps its starting value.
int charSetOf(const LOGFONT* font, const TEXTMETRIC*, int, LPARAM data) {
    *reinterpret_cast<int*>(data) = font->lfCharSet;
    return 0; // the first style of the face is enough
}

// The settings keep the tab as "?".
std::string stored(std::string s) {
    std::replace(s.begin(), s.end(), '\t', '?');
    return s;
}
std::string fromStored(std::string s) {
    std::replace(s.begin(), s.end(), '?', '\t');
    return s;
}

// Returns the item's position, or -1 when the popup has no item with this id.
int positionOfId(HMENU menu, UINT id) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (GetMenuItemID(menu, i) == id) return i;
    return -1;
}

} // namespace

const std::vector<std::string>& FontEntries() {
    return entries();
}

void ResetFontEntries() {
    entries() = {kResourceEntry};
    useAsCurrentFormat(kResourceEntry);
}

UINT LastFontEntryId() {
    // Ids follow list positions: three entries occupy kFirstFontEntry to kFirstFontEntry + 2.
    return kFirstFontEntry + static_cast<UINT>(entries().size()) - 1;
}

std::string FontEntryText(const char* face, int points) {
    char text[LF_FACESIZE + 24];
    std::snprintf(text, sizeof text, "%s\t%ipt", face, points);
    return text;
}

// Takes entries with or without the mark, because atoi stops at the "p" of "12pt *" and gives 12.
// Without a tab the whole string is the face and the height stays 0.
LOGFONT ParseFontEntry(const std::string& entry) {
    LOGFONT lf{};
    const std::size_t tab = entry.find('\t');
    const std::string face = entry.substr(0, tab);
    // The structure was zeroed and the copy stops one short of the array, so a long face name is
    // cut but still terminated.
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    if (tab != std::string::npos)
        lf.lfHeight =
            static_cast<std::int16_t>(HeightFromPoints(std::atoi(entry.c_str() + tab + 1)));
    int charSet = lf.lfCharSet;
    if (!face.empty())
        EnumFonts(MeasuringContext(), lf.lfFaceName, charSetOf, reinterpret_cast<LPARAM>(&charSet));
    lf.lfCharSet = static_cast<BYTE>(charSet);
    return lf;
}

void LoadFontList(const char* file) {
    std::vector<std::string> loaded;
    for (int i = 0; i < kMaxFontEntries; ++i) {
        const std::string key = std::to_string(i);
        std::string value = ReadSettingString(setting::kFonts, key.c_str(), "", file);
        // The first missing or empty key ends the list, so the keys must run from 0 without a gap.
        if (value.empty()) break;
        loaded.push_back(fromStored(value));
    }
    // With nothing stored, the present list and the current format both stay.
    if (loaded.empty()) return;
    entries() = loaded;
    for (const std::string& e : loaded)
        if (hasDefaultMark(e)) {
            useAsCurrentFormat(withoutMark(e));
            break;
        }
}

void SaveFontList(const char* file) {
    const auto& list = entries();
    for (std::size_t i = 0; i < list.size(); ++i)
        WriteSettingString(setting::kFonts, std::to_string(i).c_str(), stored(list[i]).c_str(),
                           file);
}

// The sign of sizeTenths carries the default choice: 120 adds a 12pt entry, -120 adds the same
// entry and makes it the default.
void AddFontEntry(const LOGFONT& font, int sizeTenths) {
    auto& list = entries();
    const std::string text = FontEntryText(font.lfFaceName, std::abs(sizeTenths) / 10);
    auto same = std::find_if(list.begin(), list.end(),
                             [&](const std::string& e) { return withoutMark(e) == text; });
    // The comparison ignores the mark, so a font already listed moves up instead of appearing
    // twice.
    if (same != list.end()) {
        moveToTop(static_cast<std::size_t>(same - list.begin()));
    } else {
        // A full list gives up its last entry, the one longest unused, before the new one goes in
        // front.
        if (static_cast<int>(list.size()) >= kMaxFontEntries) list.pop_back();
        list.insert(list.begin(), text);
    }
    if (sizeTenths < 0) renewDefaultMark();
}

bool ChooseFontEntryOn(HGLOBAL state, UINT id, bool makeDefault) {
    auto& list = entries();
    // This check must precede the subtraction below, since a smaller id would wrap round as an
    // unsigned number.
    if (id < kFirstFontEntry || id > LastFontEntryId()) return false;
    // Moving entries changes which font each id stands for, so the menu needs SyncFontMenu before
    // its ids are used again.
    moveToTop(id - kFirstFontEntry);
    const LOGFONT lf = ParseFontEntry(withoutMark(list.front()));
    SelectionInfo info;
    // Even without selection info the entry stays on top and can still become the default.
    if (GetSelectionInfo(state, info)) {
        // Fields are copied one by one so that weight, italics and the other attributes keep the
        // selection's values.
        std::memcpy(info.style.font.lfFaceName, lf.lfFaceName, LF_FACESIZE);
        info.style.font.lfCharSet = lf.lfCharSet;
        info.style.font.lfPitchAndFamily = lf.lfPitchAndFamily;
        info.style.font.lfOrientation = lf.lfOrientation;
        info.style.font.lfHeight = lf.lfHeight;
        info.style.font.lfWidth = lf.lfWidth;
        info.apply.face = info.apply.size = true;
        ApplyFormatChange(state, info);
        MarkChanged();
    }
    if (makeDefault) renewDefaultMark();
    return true;
}

bool ChooseFontEntry(UINT id) {
    HGLOBAL state = EditedText();
    if (!state || id < kFirstFontEntry || id > LastFontEntryId()) return false;
    // The undo state is stored before the text changes, and only after the id proved to be a font
    // entry, so other commands leave no undo step.
    StoreUndo(true);
    return ChooseFontEntryOn(state, id, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
}

UINT CheckFontEntries(const CharStyle& style, bool mixed) {
    // A mixed selection has no single font to tick, so it gives 0, the same answer as a font not
    // in the list.
    if (mixed) return 0;
    const int points = static_cast<int>(PointsFromHeight(style.font.lfHeight));
    const std::string text = FontEntryText(style.font.lfFaceName, points);
    const auto& list = entries();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (withoutMark(list[i]) == text) return kFirstFontEntry + static_cast<UINT>(i);
    return 0;
}

void SyncFontMenu(HMENU fontsPopup, UINT checked) {
    if (!IsMenu(fontsPopup)) return;
    const auto& list = entries();
    for (int i = 0; i < kMaxFontEntries; ++i) {
        const UINT id = kFirstFontEntry + static_cast<UINT>(i);
        // The position is searched anew for each id, because deleting an item shifts those after
        // it.
        const int at = positionOfId(fontsPopup, id);
        if (i >= static_cast<int>(list.size())) {
            if (at >= 0) DeleteMenu(fontsPopup, static_cast<UINT>(at), MF_BYPOSITION);
            continue;
        }
        const char* text = list[static_cast<std::size_t>(i)].c_str();
        // Existing items are changed in place and missing ones appended, so items of other
        // commands in the popup stay untouched.
        if (at >= 0)
            ModifyMenu(fontsPopup, static_cast<UINT>(at), MF_BYPOSITION | MF_STRING, id, text);
        else
            AppendMenu(fontsPopup, MF_STRING, id, text);
        // The tick is set last because ModifyMenu replaces the item's state along with its text.
        CheckMenuItem(fontsPopup, id, MF_BYCOMMAND | (id == checked ? MF_CHECKED : MF_UNCHECKED));
    }
}

namespace {

// The hook adds the check box that makes the chosen font the default, and reads it on OK.
constexpr int kUseAsDefaultBox = 1401;
// Carries the check box state from the hook to FontDialog, which reads it after the dialog has
// closed.
bool g_useAsDefault = false;

// Returns 0 throughout, so the font dialog goes on to handle these messages itself.
UINT useAsDefaultHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) {
        g_useAsDefault = false;
        char label[64] = "als Default-Font nutzen";
        LoadString(0, kUseAsDefaultString, label, sizeof label);
        RECT client{};
        GetClientRect(dialog, &client);
        // The box sits 8 pixels in from the right edge: in a client area 400 wide and 300 high it
        // spans x 172 to 392 and y 266 to 282.
        HWND box =
            CreateWindow("button", label, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                         client.right - 220 - 8, client.bottom - 34, 220, 16, dialog,
                         static_cast<HMENU>(kUseAsDefaultBox), 0, nullptr);
        SendMessage(box, WM_SETFONT, SendMessage(dialog, WM_GETFONT, 0, 0), 0);
        return 0;
    }
    // The box must be read at OK, while the dialog and its controls still exist.
    if (msg == WM_COMMAND && LOWORD(wParam) == IDOK)
        g_useAsDefault = IsDlgButtonChecked(dialog, kUseAsDefaultBox) != 0;
    return 0;
}

} // namespace

bool FontDialog(LOGFONT& font, COLORREF& colour, int& sizeTenths) {
    LOGFONT lf = font;
    // The dialog gets an enlarged height in a working copy: -91 becomes -100.
    lf.lfHeight = static_cast<std::int16_t>(std::lround(font.lfHeight * (1.0 / 0.91)));
    lf.lfUnderline = lf.lfStrikeOut = 0;
    CHOOSEFONT cf;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT | CF_ENABLEHOOK;
    cf.rgbColors = colour;
    cf.lpfnHook = useAsDefaultHook;
    g_useAsDefault = false;
    // Cancelling returns before any assignment, so font, colour and size keep the caller's values.
    if (!ChooseFont(&cf)) return false;
    font = lf;
    colour = cf.rgbColors;
    // The dialog reports tenths of a point; a negative value asks for the default, in the form
    // AddFontEntry expects.
    sizeTenths = g_useAsDefault ? -cf.iPointSize : cf.iPointSize;
    return true;
}

} // namespace text

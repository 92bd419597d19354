// The default colour table "DefPal" and the colour menu "F&arbe" built from it: 32 swatches in
// two columns that make their colour the first (with Ctrl the second) current colour.
#include "document/document.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"
#include "ui/tool_windows.h"

namespace {

// Keeps one table of 32 colours, fills it from a resource and offers it as an owner-drawn menu.
// LoadDefaultColours has to run before BuildColourMenu, because each menu item takes its colour
// from the table when it is appended. MeasureColourItem and DrawColourItem serve the owner-draw
// messages and return false for items that are not swatches. ChooseColourEntry carries a choice
// into the current drawing attributes and tells the other windows.
constexpr std::size_t kColourCount = 32;
constexpr std::size_t kBytesPerColour = 6; // red, green, blue as 16-bit values
constexpr UINT kItemWidth = 48;
constexpr UINT kItemHeight = 16;
constexpr std::size_t kColumnLength = 16;

// All entries are 0, which is black, until the resource is loaded; a failed load leaves the table
// as it was.
std::array<COLORREF, kColourCount>& table() {
    static std::array<COLORREF, kColourCount> colours{};
    return colours;
}

bool isColourItem(UINT id) {
    return id >= toolcmd::kColourItemFirst && id <= toolcmd::kColourItemLast;
}

} // namespace

const std::array<COLORREF, 32>& DefaultColours() {
    return table();
}

bool LoadDefaultColours() {
    HINSTANCE module = platform::programInstance();
    HRSRC found = FindResource(module, "DefPal", "PAL");
    if (!found || SizeofResource(module, found) < kColourCount * kBytesPerColour) return false;
    HGLOBAL resource = LoadResource(module, found);
    const auto* data = resource ? static_cast<const BYTE*>(LockResource(resource)) : nullptr;
    if (data) {
        for (std::size_t i = 0; i < kColourCount; ++i) {
            const BYTE* c = data + i * kBytesPerColour;
            // Entry 2 starts at byte 12, with red at 12, green at 14 and blue at 16. Only the low
            // byte of each value counts.
            table()[i] =
                RGB(static_cast<BYTE>(bytes::getU16(c)), static_cast<BYTE>(bytes::getU16(c + 2)),
                    static_cast<BYTE>(bytes::getU16(c + 4)));
        }
    }
    if (resource) FreeResource(resource);
    return data != nullptr;
}

bool BuildColourMenu(HMENU mainMenu) {
    if (!IsMenu(mainMenu)) return false;
    HMENU popup = CreatePopupMenu();
    if (!popup) return false;
    for (std::size_t i = 0; i < kColourCount; ++i) {
        UINT flags = MF_OWNERDRAW | (i == kColumnLength ? MF_MENUBREAK : 0);
        AppendMenu(popup, flags, toolcmd::kColourItemFirst + static_cast<UINT>(i),
                   MenuItemData(table()[i]));
    }
    // The main menu must already hold an item with this id, which the popup replaces. From then on
    // the main menu owns the popup and destroys it; only on failure is that left to this function.
    if (!ModifyMenu(mainMenu, toolcmd::kColourItemFirst, MF_BYCOMMAND | MF_POPUP, popup,
                    "F&arbe")) {
        DestroyMenu(popup);
        return false;
    }
    return true;
}

bool MeasureColourItem(MEASUREITEMSTRUCT* item) {
    if (!item || item->CtlType != ODT_MENU || !isColourItem(item->itemID)) return false;
    item->itemWidth = kItemWidth;
    item->itemHeight = kItemHeight;
    return true;
}

bool DrawColourItem(const DRAWITEMSTRUCT* item) {
    if (!item || item->CtlType != ODT_MENU || !isColourItem(item->itemID)) return false;
    const RECT& r = item->rcItem;
    // The frame reaches one pixel beyond the item at the sides and the bottom, so that the
    // frames of neighbouring swatches share their lines.
    RECT frame{r.left - 1, r.top, r.right + 1, r.bottom + 1};
    FrameRect(item->hDC, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT inside{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    HBRUSH colour = CreateSolidBrush(item->itemData);
    FillRect(item->hDC, &inside, colour);
    DeleteObject(colour);
    // DrawFocusRect inverts pixels, so it relies on the swatch having just been repainted; drawn
    // twice it would vanish.
    if (item->itemState & ODS_SELECTED) {
        RECT focus{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        DrawFocusRect(item->hDC, &focus);
    }
    return true;
}

void ChooseColourEntry(int index, bool second, HWND frame) {
    if (index < 0 || index >= static_cast<int>(kColourCount)) return;
    COLORREF c = table()[static_cast<std::size_t>(index)];
    DrawingAttributes& a = CurrentDrawingAttributes();
    (second ? a.secondColor : a.firstColor) = c;
    // Comes after the store, so that windows reading the attributes find the new colour.
    AnnounceColourChange();
    if (!second && frame && IsWindow(frame))
        SendMessage(frame, WM_COMMAND, toolcmd::kColourChanged, static_cast<LPARAM>(c));
}

/*
 * Walks a menu and its submenus and replaces marked text items by strips cut from one picture per
 * submenu. buildAll handles a menu before it descends into its submenus; buildOne reads the
 * picture's name from the first item, loads it, and gives each marked item the next strip down.
 * The texts carry the marks, so they have to be read before an item becomes a bitmap.
 */
#include "shapes/picture_menus.h"

#include <cctype>
#include <string>

#include "foundation/packed_resource.h"
#include "platform/gdi/dc.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/menu.h"

namespace {

constexpr int kTextSize = 64;

std::string itemText(HMENU menu, int position) {
    char text[kTextSize] = {};
    GetMenuString(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

// The whole picture as a device bitmap; 0 when the resource is missing or not a DIB this
// can show.
HBITMAP loadPicture(const std::string& name, int& width, int& height) {
    std::string upper = name;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    HGLOBAL block = LoadPackedResource(0, upper.c_str());
    if (!block) return 0;
    HBITMAP picture = 0;
    const DWORD size = GlobalSize(block);
    const auto* dib = static_cast<const BYTE*>(GlobalLock(block));
    if (dib && size >= 40 && bytes::getU32(dib) == 40) {
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
        const int bits = bytes::getU16(dib + 14);
        DWORD colours = bytes::getU32(dib + 32);
        // A count of 0 means the full palette: 8 bits give 256 colours, so the pixels start at 40
        // + 4 * 256 = 1064.
        if (colours == 0 && bits <= 8) colours = 1u << bits;
        width = bytes::getI32(dib + 4);
        height = bytes::getI32(dib + 8);
        // DIB rows are padded to 4 bytes: 18 pixels of 8 bits are 144 bits, which makes 20 bytes.
        const DWORD stride = (static_cast<DWORD>(width) * bits + 31) / 32 * 4;
        const DWORD offset = 40 + 4 * colours;
        // Only bottom-up pictures with a positive height are accepted.
        if (width > 0 && height > 0 && offset + stride * static_cast<DWORD>(height) <= size) {
            HDC screen = GetDC(0);
            picture = CreateDIBitmap(screen, header, CBM_INIT, dib + offset,
                                     reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS);
            ReleaseDC(0, screen);
        }
    }
    GlobalUnlock(block);
    GlobalFree(block);
    return picture;
}

HBITMAP cutStrip(HDC source, int width, int top) {
    HDC screen = GetDC(0);
    HBITMAP strip = CreateCompatibleBitmap(screen, width, kPictureStripHeight);
    ReleaseDC(0, screen);
    HDC target = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(target, strip);
    BitBlt(target, 0, 0, width, kPictureStripHeight, source, 0, top, SRCCOPY);
    // The strip must leave this DC before it is returned, as a bitmap can be selected into only
    // one DC at a time.
    SelectObject(target, old);
    DeleteDC(target);
    return strip;
}

int buildOne(HMENU menu, void (*keep)(HBITMAP)) {
    const std::string first = itemText(menu, 0);
    if (first.size() < 2 || first[0] != '~') return 0;
    int width = 0, height = 0;
    HBITMAP picture = loadPicture(first.substr(1), width, height);
    if (!picture) return 0;
    HDC source = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(source, picture);
    int made = 0;
    const int count = GetMenuItemCount(menu);
    // Stops when no full strip is left: a picture 60 pixels high serves three items, and later
    // ones keep their text.
    for (int i = 0; i < count && (made + 1) * kPictureStripHeight <= height; ++i) {
        const std::string text = itemText(menu, i);
        if (text.empty() || (text[0] != '~' && text[0] != '.')) continue;
        HBITMAP strip = cutStrip(source, width, made * kPictureStripHeight);
        const UINT id = GetMenuItemID(menu, i);
        if (!ModifyMenu(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_BITMAP, id,
                        MenuBitmap(strip))) {
            DeleteObject(strip);
            continue;
        }
        if (keep) keep(strip);
        ++made;
    }
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(picture);
    return made;
}

int buildAll(HMENU menu, void (*keep)(HBITMAP), int depth) {
    // The top menu has depth 0, so nine levels are handled and anything deeper stays text.
    if (depth > 8) return 0;
    int made = buildOne(menu, keep);
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
        if (HMENU sub = GetSubMenu(menu, i)) made += buildAll(sub, keep, depth + 1);
    return made;
}

} // namespace

int BuildPictureMenus(HMENU menu, void (*keep)(HBITMAP strip)) {
    return IsMenu(menu) ? buildAll(menu, keep, 0) : 0;
}

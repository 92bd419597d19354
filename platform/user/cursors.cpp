/*
 * Keeps cursors as records behind handles and shows the current one as Qt's application-wide
 * override cursor. Loaded and created cursors go into one table, and two maps remember the handles
 * of those loaded by id or by name. Setting a cursor or changing the display count updates the
 * shared state first and then calls apply(), which works out the visible picture from that state
 * alone.
 */
#include "platform/user/cursors.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <map>
#include <string>

#include "platform/user/application.h"
#include "platform/kernel/handle_table.h"
#include "platform/user/queue_internal.h"
#include "platform/user/window_classes.h"

namespace platform {
namespace {

struct CursorRecord {
    QCursor cursor;
    bool shared = false; // standard and resource cursors are loaded once and never destroyed
};

struct Cursors {
    HandleTable<CursorRecord> table;
    // Handles already given out for standard ids and for resource names; their records are marked
    // shared, so these entries stay valid.
    std::map<WORD, HCURSOR> standard;
    std::map<std::string, HCURSOR> byName;
    // 0 means no cursor, which apply() shows as a blank one.
    HCURSOR current = 0;
    int showCount = 0;
    // Set once apply() has put its entry on Qt's override stack, and not cleared by
    // resetCursors().
    bool overrideSet = false;
};

Cursors& cursors() {
    static auto* c = new Cursors; // outlives every static destructor
    return *c;
}

Qt::CursorShape shapeFor(WORD id) {
    switch (id) {
    case IDC_ARROW:
        return Qt::ArrowCursor;
    case IDC_IBEAM:
        return Qt::IBeamCursor;
    case IDC_WAIT:
        return Qt::WaitCursor;
    case IDC_CROSS:
        return Qt::CrossCursor;
    case IDC_UPARROW:
        return Qt::UpArrowCursor;
    case IDC_SIZE:
        return Qt::SizeAllCursor;
    case IDC_ICON:
        return Qt::ArrowCursor;
    case IDC_SIZENWSE:
        return Qt::SizeFDiagCursor;
    case IDC_SIZENESW:
        return Qt::SizeBDiagCursor;
    case IDC_SIZEWE:
        return Qt::SizeHorCursor;
    case IDC_SIZENS:
        return Qt::SizeVerCursor;
    // BitmapCursor stands for "no such id" here; no known id maps to it, and LoadCursor turns it
    // into 0.
    default:
        return Qt::BitmapCursor;
    }
}

HCURSOR addShared(QCursor c) {
    auto rec = std::make_unique<CursorRecord>();
    rec->cursor = std::move(c);
    rec->shared = true;
    return cursors().table.add(std::move(rec));
}

// Builds the key for the by-name map: id 5 gives "#5", "hand" gives "HAND", so spellings that
// differ only in case share one cursor.
std::string nameKey(const ResName& name) {
    if (!name.text) return "#" + std::to_string(name.id);
    std::string s = name.text;
    // toupper is undefined for negative values, hence the detour over unsigned char.
    for (char& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// The cursor shown over every window of the program.
void apply() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Without a GUI application the state is still kept, and a later call shows it.
    if (!app) return;
    Cursors& c = cursors();
    QCursor shown(Qt::ArrowCursor);
    // A negative count or no current cursor gives a blank picture; a handle the table does not
    // know leaves the arrow.
    if (c.showCount < 0 || c.current == 0)
        shown = QCursor(Qt::BlankCursor);
    else if (CursorRecord* r = c.table.find(c.current))
        shown = r->cursor;
    // setOverrideCursor pushes onto a stack, so it runs only the first time; later calls replace
    // that one entry and the stack does not grow.
    if (c.overrideSet)
        QGuiApplication::changeOverrideCursor(shown);
    else
        QGuiApplication::setOverrideCursor(shown);
    c.overrideSet = true;
}

} // namespace

HCURSOR createCursor(int hotX, int hotY, int width, int height, const BYTE* andMask,
                     const BYTE* xorMask) {
    // Mask rows are whole bytes without padding, so the width must be a multiple of 8.
    if (width <= 0 || height <= 0 || width % 8 || !andMask || !xorMask) return 0;
    QImage bits(width, height, QImage::Format_Mono);
    QImage mask(width, height, QImage::Format_Mono);
    // Index 1 is black, the colour a QBitmap counts as a set bit, so the bits written below keep
    // their meaning in the conversion.
    bits.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    int rowBytes = width / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For width 32 a row has 4 bytes: the pixel x = 10, y = 2 lies in byte 2 * 4 + 1 = 9,
            // bit 7 - 2 = 5.
            int byte = y * rowBytes + x / 8;
            int bit = 7 - x % 8;
            bool a = (andMask[byte] >> bit) & 1;
            bool o = (xorMask[byte] >> bit) & 1;
            // Qt: bitmap 1 + mask 1 black, 0 + 1 white, 0 + 0 transparent, 1 + 0 inverted.
            bits.setPixel(x, y, a ? o : !o);
            // The Qt mask is the AND bit flipped. AND 0 with XOR 1 gives bitmap 0 and mask 1,
            // which is white.
            mask.setPixel(x, y, !a);
        }
    }
    auto rec = std::make_unique<CursorRecord>();
    rec->cursor = QCursor(QBitmap::fromImage(bits), QBitmap::fromImage(mask), hotX, hotY);
    return cursors().table.add(std::move(rec));
}

// Forgets the current cursor and the count but keeps the table and both maps, so handles given out
// earlier still work.
void resetCursors() {
    Cursors& c = cursors();
    c.current = 0;
    c.showCount = 0;
}

} // namespace platform

HCURSOR LoadCursor(HINSTANCE instance, ResName name) {
    auto& c = platform::cursors();
    if (instance == 0 && !name.text) {
        auto it = c.standard.find(name.id);
        if (it != c.standard.end()) return it->second;
        Qt::CursorShape shape = platform::shapeFor(name.id);
        if (shape == Qt::BitmapCursor) return 0;
        HCURSOR h = platform::addShared(QCursor(shape));
        c.standard[name.id] = h;
        return h;
    }
    std::string key = platform::nameKey(name);
    auto it = c.byName.find(key);
    if (it != c.byName.end()) return it->second;
    HRSRC res = FindResource(instance, name, RT_CURSOR);
    if (!res) return 0;
    HGLOBAL data = LoadResource(instance, res);
    if (!data) return 0;
    CursorPicture picture;
    HCURSOR h = 0;
    // The masks in the picture are read from the locked resource, so the cursor has to be built
    // before the data is freed.
    if (ReadCursorPicture(LockResource(data), SizeofResource(instance, res), picture))
        h = platform::createCursor(picture.hotX, picture.hotY, picture.width, picture.height,
                                   picture.andMask, picture.xorMask);
    FreeResource(data); // the cursor has its own copy of the picture
    // Failures are not remembered; the next call looks for the resource again.
    if (!h) return 0;
    // createCursor makes an unshared record. Marking it keeps DestroyCursor from removing a handle
    // that the map will hand out again.
    c.table.find(h)->shared = true;
    c.byName[key] = h;
    return h;
}

BOOL DestroyCursor(HCURSOR cursor) {
    auto& c = platform::cursors();
    platform::CursorRecord* r = c.table.find(cursor);
    if (!r) return FALSE;
    // Reports success but keeps the record, since the maps still hold its handle.
    if (r->shared) return TRUE;
    if (c.current == cursor) c.current = 0;
    c.table.remove(cursor);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    auto& c = platform::cursors();
    HCURSOR old = c.current;
    // An unknown handle changes nothing; the caller just gets the current cursor back.
    if (cursor && !c.table.find(cursor)) return old;
    // Setting the same cursor again needs no work, except before the first apply(): then even 0
    // must reach Qt to hide the pointer.
    if (cursor == old && c.overrideSet) return old;
    c.current = cursor;
    platform::apply();
    // Long loops that do not pump still show the new cursor: let Qt send it to the screen.
    if (!platform::headless() && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return old;
}

HCURSOR GetCursor() {
    return platform::cursors().current;
}

// Calls add up: two hides from 0 give -2, and the cursor is back only after two shows.
int ShowCursor(BOOL show) {
    auto& c = platform::cursors();
    c.showCount += show ? 1 : -1;
    platform::apply();
    return c.showCount;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    // Without a screen the answer is the position last stored by SetCursorPos or by the input
    // layer.
    if (!platform::headless() && QCoreApplication::instance()) {
        QPoint p = QCursor::pos();
        *point = POINT{p.x(), p.y()};
    } else {
        *point = platform::cursorPosition();
    }
    return TRUE;
}

void SetCursorPos(int x, int y) {
    platform::setCursorPosition(POINT{x, y});
    if (!platform::headless() && QCoreApplication::instance()) QCursor::setPos(x, y);
}

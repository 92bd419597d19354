/*
 * Keeps the program's clipboard as global blocks by format and exchanges them with Qt's clipboard.
 * Opening first takes in what another program has offered, the calls in between work on the blocks
 * alone, and closing hands them to Qt if something was set or emptied. All functions share one
 * state object with the blocks, the registered names and the open flag. A block the program sets
 * belongs to the clipboard from then on and is freed when the clipboard is emptied, the format is
 * replaced or a foreign offer displaces it.
 */
#include "platform/user/clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/clipboard_images.h"

namespace {

constexpr UINT kFirstRegistered = 0xC000;
constexpr const char* kMimePrefix = "application/x-quillset-";

struct ClipboardState {
    std::vector<std::string> registered; // lower-case names, index = id - 0xC000
    std::map<UINT, HGLOBAL> blocks;
    bool open = false;
    // Set by EmptyClipboard and SetClipboardData, so a session that only reads does not publish
    // again and take the clipboard from another program.
    bool changed = false;
    // Only its address is compared, in adoptForeign; it is not read through, as Qt may have
    // deleted the object since.
    const QMimeData* published = nullptr; // what we handed to Qt last
};

ClipboardState& state() {
    static ClipboardState s;
    return s;
}

std::string lowered(const char* name) {
    std::string s = name ? name : "";
    // Only A to Z are folded, whatever the locale. A null name gives an empty string, which
    // RegisterClipboardFormat answers with 0.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Qt's signal sets this for our own publishing too, so adoptForeign also asks ownsClipboard before
// it takes a change as foreign.
bool& foreignChanged() {
    static bool changed = false;
    return changed;
}

QClipboard* qtClipboard() {
    // Without a QGuiApplication this stays null; publish and adoptForeign then do nothing and the
    // blocks still work within the program.
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    static QClipboard* watched = nullptr;
    // Connects once per clipboard object; connecting on each call would pile up handlers.
    if (clipboard && clipboard != watched) {
        watched = clipboard;
        QObject::connect(clipboard, &QClipboard::changed, [](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) foreignChanged() = true;
        });
    }
    return clipboard;
}

QString mimeOf(UINT format) {
    // The index is not checked here: the format must have passed isRegistered or come from a walk
    // over the names. 0xC002 reads name 2.
    const std::string& name = state().registered[format - kFirstRegistered];
    return QString::fromLatin1(kMimePrefix) + QString::fromStdString(name);
}

bool isRegistered(UINT format) {
    return format >= kFirstRegistered && format - kFirstRegistered < state().registered.size();
}

void freeBlocks() {
    for (auto& [format, block] : state().blocks)
        GlobalFree(block);
    state().blocks.clear();
}

HGLOBAL blockOf(const QByteArray& bytes, bool terminated) {
    const DWORD size = static_cast<DWORD>(bytes.size()) + (terminated ? 1 : 0);
    // Empty data still gets a block of one byte, so the format counts as present.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, std::max<DWORD>(1, size));
    if (!block) return 0;
    if (void* p = GlobalLock(block)) {
        std::memcpy(p, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        GlobalUnlock(block);
    }
    return block;
}

QByteArray bytesOf(HGLOBAL block) {
    const DWORD size = GlobalSize(block);
    const void* p = GlobalLock(block);
    if (!p) return {};
    // QByteArray copies the bytes, so they outlive the unlock.
    QByteArray bytes(static_cast<const char*>(p), static_cast<qsizetype>(size));
    GlobalUnlock(block);
    return bytes;
}

// ANSI with CR LF to UTF-8 with LF, up to the first zero byte.
QByteArray plainTextOf(HGLOBAL block) {
    QByteArray ansi = bytesOf(block);
    const qsizetype zero = ansi.indexOf('\0');
    if (zero >= 0) ansi.truncate(zero);
    ansi.replace("\r\n", "\n");
    return QByteArray::fromStdString(codepage::utf8FromAnsi(ansi.toStdString()));
}

// UTF-8 from another program to ANSI with CR LF line ends.
QByteArray ansiTextOf(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    // The order matters: pairs and lone CRs are first reduced to LF, so the last step adds exactly
    // one CR per line end. "a CR LF b CR c" becomes "a LF b LF c", then "a CR LF b CR LF c".
    utf8.replace("\r\n", "\n");
    utf8.replace('\r', '\n');
    utf8.replace("\n", "\r\n");
    return QByteArray::fromStdString(codepage::ansiFromUtf8(utf8.toStdString()));
}

void publish() {
    QClipboard* clipboard = qtClipboard();
    if (!clipboard) return;
    auto* data = new QMimeData;
    for (const auto& [format, block] : state().blocks) {
        // Formats that are neither text, a DIB nor registered, such as CF_BITMAP, stay within the
        // program.
        if (format == CF_TEXT)
            data->setData("text/plain;charset=utf-8", plainTextOf(block));
        else if (isRegistered(format))
            data->setData(mimeOf(format), bytesOf(block));
    }
    if (state().blocks.count(CF_TEXT))
        data->setText(QString::fromUtf8(plainTextOf(state().blocks[CF_TEXT])));
    // Pictures go out as images, which Qt offers in the usual image types.
    if (state().blocks.count(CF_DIB)) {
        const QImage image = ImageFromDib(bytesOf(state().blocks[CF_DIB]));
        if (!image.isNull()) data->setImageData(image);
    }
    // Qt takes ownership of the data object. The pointer kept is the one mimeData() returns,
    // because adoptForeign compares against that same call.
    clipboard->setMimeData(data);
    state().published = clipboard->mimeData();
}

// After another program set the clipboard, its text and our private formats come in.
void adoptForeign() {
    QClipboard* clipboard = qtClipboard();
    if (!clipboard) return;
    const QMimeData* data = clipboard->mimeData();
    if (!data) return;
    // Qt hands out the same object for whatever another program offers next, so a change of
    // the offer is known from Qt's signal, not from the object.
    const bool foreignChange = foreignChanged() && !clipboard->ownsClipboard();
    if (data == state().published && !foreignChange) return;
    foreignChanged() = false;
    // Handles the program got earlier from GetClipboardData end here.
    freeBlocks();
    state().published = data;
    // Only names registered by now are looked for, so a format must be registered before the offer
    // is taken in.
    for (UINT i = 0; i < state().registered.size(); ++i) {
        const UINT format = kFirstRegistered + i;
        if (data->hasFormat(mimeOf(format)))
            if (HGLOBAL b = blockOf(data->data(mimeOf(format)), false)) state().blocks[format] = b;
    }
    if (data->hasText())
        if (HGLOBAL b = blockOf(ansiTextOf(data->text()), true)) state().blocks[CF_TEXT] = b;
    if (data->hasImage() && !state().blocks.count(CF_DIB)) {
        const QByteArray dib = DibFromImage(qvariant_cast<QImage>(data->imageData()));
        if (!dib.isEmpty())
            if (HGLOBAL b = blockOf(dib, false)) state().blocks[CF_DIB] = b;
    }
}

} // namespace

UINT RegisterClipboardFormat(const char* name) {
    const std::string key = lowered(name);
    if (key.empty()) return 0;
    auto& names = state().registered;
    // An id is the position in this list, and names are never removed, so ids stay stable while
    // the program runs.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == key) return kFirstRegistered + static_cast<UINT>(i);
    names.push_back(key);
    return kFirstRegistered + static_cast<UINT>(names.size() - 1);
}

BOOL OpenClipboard(HWND) {
    if (state().open) return FALSE;
    state().open = true;
    state().changed = false;
    adoptForeign();
    return TRUE;
}

BOOL CloseClipboard() {
    if (!state().open) return FALSE;
    state().open = false;
    if (state().changed) publish();
    state().changed = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!state().open) return FALSE;
    freeBlocks();
    state().changed = true;
    return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block) {
    if (!state().open || !block) return 0;
    auto& blocks = state().blocks;
    // Setting the same block again must not free it, or the map would keep a dead handle.
    if (auto it = blocks.find(format); it != blocks.end() && it->second != block)
        GlobalFree(it->second);
    blocks[format] = block;
    state().changed = true;
    return block;
}

HGLOBAL GetClipboardData(UINT format) {
    if (!state().open) return 0;
    auto it = state().blocks.find(format);
    return it == state().blocks.end() ? 0 : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    // While the clipboard is open the blocks are not refreshed, since that could free a block the
    // program is still reading.
    if (!state().open) adoptForeign();
    return state().blocks.count(format) != 0;
}

// The three records of the document model: the 40-byte object record (stored byte for byte in
// files and on the clipboard), the 38-byte page record (page cache and current page) and the
// document record (one per document window, stored in a 572-byte block named by the view
// window's word 0). Records are read and written field by field at fixed offsets.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kernel/bytes.h"
#include "platform/kernel/wintypes.h"

// ---- object record ---------------------------------------------------------------------------

namespace obj {

constexpr LONG kSize = 40;

// Offsets of the fields inside a 40-byte object record.
constexpr int kId = 0;
constexpr int kGroupId = 4;
constexpr int kType = 8;
constexpr int kBounds = 10; // left, top, right, bottom: 4 x 32 bits
constexpr int kFlagsA = 26;
constexpr int kFlagsB = 27;
constexpr int kRotation = 28;
constexpr int kColor = 30;
constexpr int kLineWidth = 34;
constexpr int kStyle = 35;
constexpr int kExtraHandle = 36;
constexpr int kDataHandle = 38;

// Type codes.
constexpr std::int16_t kGroup = 0;
constexpr std::int16_t kOle = 1;
constexpr std::int16_t kPageText = 2;
constexpr std::int16_t kMetafile = 3;
constexpr std::int16_t kTextBox = 405;
constexpr std::int16_t kRectangle = 406;
constexpr std::int16_t kLine = 407;
constexpr std::int16_t kPolygon = 408;
constexpr std::int16_t kBitmap = 409;
constexpr std::int16_t kSmoothCurve = 410;
constexpr std::int16_t kRoundRect = 411;
constexpr std::int16_t kEllipse = 412;
constexpr std::int16_t kFilledRect = 413;
constexpr std::int16_t kFilledEllipse = 414;
constexpr std::int16_t kFilledRoundRect = 415;
constexpr std::int16_t kFilledPolygon = 416;
constexpr std::int16_t kPolyline = 417;
constexpr std::int16_t kCurveSegment = 418;
constexpr std::int16_t kPie = 419;
constexpr std::int16_t kDottedFrame = 425;
constexpr std::int16_t kRuledArea = 426;
constexpr std::int16_t kFilledPie = 427;

// flagsA
constexpr BYTE kSelected = 0x01;
constexpr BYTE kMarked = 0x02;
constexpr BYTE kGroupMember = 0x04;
constexpr BYTE kRunAroundVariant = 0x08;
constexpr BYTE kLocked = 0x20;
constexpr BYTE kFrameHandles = 0x40;
constexpr BYTE kField = 0x80;
// flagsB
constexpr BYTE kTextInteracts = 0x01;
constexpr BYTE kNaturalSize = 0x02;
constexpr BYTE kInvisible = 0x08;
constexpr BYTE kRotatable = 0x10;
constexpr BYTE kWhiteTransparent = 0x20;
constexpr BYTE kLabelled = 0x40;
constexpr BYTE kRightPage = 0x80;

// Field access on a record in place (a chain item of 40 bytes).
inline LONG id(const BYTE* r) { return bytes::getI32(r + kId); }
inline void setId(BYTE* r, LONG v) { bytes::putI32(r + kId, v); }
inline LONG groupId(const BYTE* r) { return bytes::getI32(r + kGroupId); }
inline void setGroupId(BYTE* r, LONG v) { bytes::putI32(r + kGroupId, v); }
inline std::int16_t type(const BYTE* r) { return bytes::getI16(r + kType); }
inline void setType(BYTE* r, std::int16_t v) { bytes::putI16(r + kType, v); }
inline RECT bounds(const BYTE* r) {
    return RECT{bytes::getI32(r + kBounds), bytes::getI32(r + kBounds + 4),
                bytes::getI32(r + kBounds + 8), bytes::getI32(r + kBounds + 12)};
}
inline void setBounds(BYTE* r, const RECT& b) {
    bytes::putI32(r + kBounds, b.left);
    bytes::putI32(r + kBounds + 4, b.top);
    bytes::putI32(r + kBounds + 8, b.right);
    bytes::putI32(r + kBounds + 12, b.bottom);
}
inline BYTE flagsA(const BYTE* r) { return r[kFlagsA]; }
inline void setFlagsA(BYTE* r, BYTE v) { r[kFlagsA] = v; }
inline BYTE flagsB(const BYTE* r) { return r[kFlagsB]; }
inline void setFlagsB(BYTE* r, BYTE v) { r[kFlagsB] = v; }
inline std::int16_t rotation(const BYTE* r) { return bytes::getI16(r + kRotation); }
inline void setRotation(BYTE* r, std::int16_t v) { bytes::putI16(r + kRotation, v); }
inline COLORREF color(const BYTE* r) { return bytes::getU32(r + kColor); }
inline void setColor(BYTE* r, COLORREF v) { bytes::putU32(r + kColor, v); }
inline BYTE lineWidth(const BYTE* r) { return r[kLineWidth]; }
inline void setLineWidth(BYTE* r, BYTE v) { r[kLineWidth] = v; }
inline BYTE style(const BYTE* r) { return r[kStyle]; }
inline void setStyle(BYTE* r, BYTE v) { r[kStyle] = v; }
inline HGLOBAL extraHandle(const BYTE* r) { return bytes::getU16(r + kExtraHandle); }
inline void setExtraHandle(BYTE* r, HGLOBAL v) { bytes::putU16(r + kExtraHandle, v); }
inline HGLOBAL dataHandle(const BYTE* r) { return bytes::getU16(r + kDataHandle); }
inline void setDataHandle(BYTE* r, HGLOBAL v) { bytes::putU16(r + kDataHandle, v); }
// Bitmaps keep a second picture handle in bytes 34-35, high byte first.
inline HGLOBAL secondPicture(const BYTE* r) {
    return static_cast<HGLOBAL>((r[kLineWidth] << 8) | r[kStyle]);
}
inline void setSecondPicture(BYTE* r, HGLOBAL v) {
    r[kLineWidth] = static_cast<BYTE>(v >> 8);
    r[kStyle] = static_cast<BYTE>(v & 0xFF);
}

// A chain item is an object record exactly when it is 40 bytes long; longer or shorter items in
// a page chain are payloads.
bool isRecord(const BYTE* item);

} // namespace obj

// ---- page record -----------------------------------------------------------------------------

namespace page {
constexpr DWORD kSize = 38;
constexpr BYTE kChanged = 0x01;
constexpr BYTE kExtentValid = 0x02;
} // namespace page

struct PageRecord {
    LONG number = 0; // from 1; negative numbers are master pages
    BYTE pageFlags = 0;
    HGLOBAL objects = 0;     // chain of object records
    HGLOBAL masterLinks = 0; // chain of master-page assignments
    RECT extent{};           // valid while pageFlags & kExtentValid
    LONG savedScrollX = 0;
    LONG savedScrollY = 0;
};

void packPage(const PageRecord& p, BYTE* out);      // writes page::kSize bytes
PageRecord unpackPage(const BYTE* in);               // reads page::kSize bytes

// ---- document record -------------------------------------------------------------------------

namespace doc {
constexpr DWORD kRecordSize = 540;
constexpr DWORD kBlockSize = 572;
constexpr int kPathSize = 260;
constexpr int kTitleSize = 25;

// fileFlags, low byte
constexpr WORD kNoStatusInTitle = 0x0004;
constexpr WORD kUndoOff = 0x0008;
constexpr WORD kGuidesFixed = 0x0010;
constexpr WORD kStoreUnpacked = 0x0020;
constexpr WORD kBackupOnSave = 0x0080;
// fileFlags, high byte
constexpr WORD kCrosshair = 0x0100;
constexpr WORD kNoHScroll = 0x0200;
constexpr WORD kNoVScroll = 0x0400;
constexpr WORD kWoodDesign = 0x1000;
constexpr WORD kModalOpen = 0x2000;
constexpr WORD kAutoSave = 0x4000;
constexpr WORD kFixedSize = 0x8000;

// pageMode
constexpr WORD kNoPages = 0;
constexpr WORD kSinglePages = 1;
constexpr WORD kDoublePages = 2;

// viewFlags
constexpr BYTE kShowPageEdges = 0x01;
constexpr BYTE kCropMarks = 0x02;
constexpr BYTE kMirrorMargins = 0x04;
constexpr BYTE kFitPage = 0x10;
constexpr BYTE kFitWidth = 0x20;
constexpr BYTE kHRuler = 0x40;
constexpr BYTE kVRuler = 0x80;

// docFlags
constexpr BYTE kTabRuler = 0x01;
constexpr BYTE kPunchMarks = 0x02;
constexpr BYTE kGridActive = 0x04;
constexpr BYTE kChanged = 0x08;
constexpr BYTE kDocumentFormat = 0x10;
constexpr BYTE kPrinting = 0x20;
constexpr BYTE kSidebar = 0x40;
constexpr BYTE kOpened = 0x80;

// Tools
constexpr WORD kTextTool = 400;
constexpr WORD kSelectionTool = 401;
} // namespace doc

struct DocumentRecord {
    HWND viewWindow = 0;
    HWND frameWindow = 0;
    LONG nextObjectId = 0;
    std::array<char, doc::kPathSize> path{};
    WORD fileFlags = 0;
    std::array<char, doc::kTitleSize> title{};
    std::int16_t firstPageNumber = 0;
    WORD zoomX = 0;
    WORD zoomY = 0;
    LONG scrollX = 0;
    LONG scrollY = 0;
    std::int16_t originX = 0;
    std::int16_t originY = 0;
    WORD unit = 0; // command id 900-907
    std::array<char, 5> unitAbbrev{};
    WORD gridX = 0;
    WORD gridY = 0;
    WORD pageMode = 0;
    BYTE viewFlags = 0;
    BYTE docFlags = 0;
    HWND rulerWindow = 0;
    HWND sidebarWindow = 0;
    HGLOBAL pageCache = 0;
    WORD paperCode = 0;
    RECT pageRect{};
    RECT printRect{};
    RECT marginRect{};
    std::array<std::int16_t, 2> bandLimits{}; // horizontal, vertical
    std::array<std::int16_t, 2> bandCounts{}; // columns, rows
    PageRecord currentPage;
    WORD tool = 0;
    WORD topLevelCount = 0;
    WORD selectedCount = 0;
    WORD selectedGroups = 0;
    BYTE* lastSelected = nullptr; // valid until the current page's chain changes
    HGLOBAL guides = 0;
    WORD lastCommand = 0;
    // Per-document state kept for the information block.
    std::array<BYTE, 3> paperColor{};
    BYTE sidebarMasterBoxes = 0;
    BYTE sidebarPageBoxes = 0;
    std::array<std::int16_t, 4> framePlacement{}; // left, top, width, height (0x8000: iconic)
    LONG editBoxId = 0;
    LONG editSelStart = 0;
    LONG editSelEnd = 0;
    HGLOBAL pageHistory = 0;  // chain of 4-byte page numbers, the last visited at the end
    HGLOBAL partnerLinks = 0; // in double-page mode: the right-hand page's master links
    BYTE textFileForm = 0;    // a plain-text document: how its file is written (text_file.h)
    // Further fields are added here by the subsystems that own them; the stored form has room
    // up to doc::kRecordSize bytes.
};

// Offsets of the stored form (inside the first doc::kRecordSize bytes of the block).
void packDocument(const DocumentRecord& d, BYTE* out);
DocumentRecord unpackDocument(const BYTE* in);
// Bytes of the stored form actually in use (the rest of the 540 is reserved).
DWORD packedDocumentBytes();

/*
 * Turns page and document records into packed byte images and back. Pages use hand-written
 * offsets, while the document goes through one templated walk that is run with a writing or a
 * reading object, each advancing its own offset. The page image is embedded in the document image
 * by the same page functions. Nothing here checks buffer sizes, so callers must supply the full
 * record length.
 */
#include "document/records.h"

#include <cstring>

#include "foundation/blocks.h"

bool obj::isRecord(const BYTE* item) { return item && ChainItemLength(item) == kSize; }

// ---- page record: number 0, flags 4, reserved 5, objects 6, masterLinks 8, extent 10,
// savedScroll 26, reserved 34 ------------------------------------------------------------------

void packPage(const PageRecord& p, BYTE* out) {
    // Clearing first gives the reserved byte 5 and bytes 34 to 37 a fixed value of zero.
    std::memset(out, 0, page::kSize);
    bytes::putI32(out + 0, p.number);
    out[4] = p.pageFlags;
    bytes::putU16(out + 6, p.objects);
    bytes::putU16(out + 8, p.masterLinks);
    bytes::putI32(out + 10, p.extent.left);
    bytes::putI32(out + 14, p.extent.top);
    bytes::putI32(out + 18, p.extent.right);
    bytes::putI32(out + 22, p.extent.bottom);
    bytes::putI32(out + 26, p.savedScrollX);
    bytes::putI32(out + 30, p.savedScrollY);
}

// Reserved bytes are not carried over, so unpacking a page and packing it again writes them as
// zero.
PageRecord unpackPage(const BYTE* in) {
    PageRecord p;
    p.number = bytes::getI32(in + 0);
    p.pageFlags = in[4];
    p.objects = bytes::getU16(in + 6);
    p.masterLinks = bytes::getU16(in + 8);
    p.extent = RECT{bytes::getI32(in + 10), bytes::getI32(in + 14), bytes::getI32(in + 18),
                    bytes::getI32(in + 22)};
    p.savedScrollX = bytes::getI32(in + 26);
    p.savedScrollY = bytes::getI32(in + 30);
    return p;
}

// ---- document record ---------------------------------------------------------------------------

namespace {

// One walk over the fields in their stored order serves both directions, so the offsets of
// reading and writing cannot drift apart.
struct Writer {
    BYTE* out;
    // Offset of the next field; after the walk it is the number of bytes used.
    DWORD at = 0;
    void u8(const BYTE& v) { out[at++] = v; }
    void u16(const WORD& v) { bytes::putU16(out + at, v), at += 2; }
    void i16(const std::int16_t& v) { bytes::putI16(out + at, v), at += 2; }
    void i32(const LONG& v) { bytes::putI32(out + at, v), at += 4; }
    void rect(const RECT& r) { i32(r.left), i32(r.top), i32(r.right), i32(r.bottom); }
    void raw(const void* p, DWORD n) { std::memcpy(out + at, p, n), at += n; }
    void page(const PageRecord& p) { packPage(p, out + at), at += page::kSize; }
    // Stores the raw address as 8 bytes, lowest byte first. It has meaning only inside the process
    // that wrote it.
    void pointer(BYTE* const& p) {
        auto v = reinterpret_cast<std::uint64_t>(p);
        for (int i = 0; i < 8; ++i) out[at++] = static_cast<BYTE>(v >> (8 * i));
    }
};

// Offers the same method names as Writer, but with references it can assign to, so the shared walk
// compiles for both. Every method must advance by exactly as many bytes as its counterpart.
struct Reader {
    const BYTE* in;
    DWORD at = 0;
    void u8(BYTE& v) { v = in[at++]; }
    void u16(WORD& v) { v = bytes::getU16(in + at), at += 2; }
    void i16(std::int16_t& v) { v = bytes::getI16(in + at), at += 2; }
    void i32(LONG& v) { v = bytes::getI32(in + at), at += 4; }
    void rect(RECT& r) { i32(r.left), i32(r.top), i32(r.right), i32(r.bottom); }
    void raw(void* p, DWORD n) { std::memcpy(p, in + at, n), at += n; }
    void page(PageRecord& p) { p = unpackPage(in + at), at += page::kSize; }
    void pointer(BYTE*& p) {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t{in[at++]} << (8 * i);
        p = reinterpret_cast<BYTE*>(v);
    }
};

// Doc is deduced as a const record when writing and as a mutable one when reading. A field
// inserted in the middle shifts all later offsets and makes stored images unreadable, so new
// fields belong at the end.
template <class IO, class Doc> DWORD visitDocument(IO& io, Doc& d) {
    io.u16(d.viewWindow);               // 0
    io.u16(d.frameWindow);              // 2
    io.i32(d.nextObjectId);             // 4
    io.raw(d.path.data(), doc::kPathSize);   // 8
    io.u16(d.fileFlags);                // 268
    // There is no padding between fields: 25 title bytes from 270 put the next field at the odd
    // offset 295.
    io.raw(d.title.data(), doc::kTitleSize); // 270
    io.i16(d.firstPageNumber);          // 295
    io.u16(d.zoomX);                    // 297
    io.u16(d.zoomY);
    io.i32(d.scrollX);                  // 301
    io.i32(d.scrollY);
    io.i16(d.originX);                  // 309
    io.i16(d.originY);
    io.u16(d.unit);                     // 313
    io.raw(d.unitAbbrev.data(), 5);     // 315
    io.u16(d.gridX);                    // 320
    io.u16(d.gridY);
    io.u16(d.pageMode);                 // 324
    io.u8(d.viewFlags);                 // 326
    io.u8(d.docFlags);                  // 327
    io.u16(d.rulerWindow);              // 328
    io.u16(d.sidebarWindow);
    io.u16(d.pageCache);                // 332
    io.u16(d.paperCode);                // 334
    io.rect(d.pageRect);                // 336
    io.rect(d.printRect);               // 352
    io.rect(d.marginRect);              // 368
    for (auto& v : d.bandLimits) io.i16(v); // 384
    for (auto& v : d.bandCounts) io.i16(v); // 388
    // The nested page image takes 38 bytes, so the tool follows at 392 + 38 = 430.
    io.page(d.currentPage);             // 392
    io.u16(d.tool);                     // 430
    io.u16(d.topLevelCount);            // 432
    io.u16(d.selectedCount);
    io.u16(d.selectedGroups);
    io.pointer(d.lastSelected);         // 438
    io.u16(d.guides);                   // 446
    io.u16(d.lastCommand);              // 448
    io.raw(d.paperColor.data(), 3);     // 450
    io.u8(d.sidebarMasterBoxes);        // 453
    io.u8(d.sidebarPageBoxes);          // 454
    for (auto& v : d.framePlacement) io.i16(v); // 455
    io.i32(d.editBoxId);                // 463
    io.i32(d.editSelStart);
    io.i32(d.editSelEnd);               // 471
    io.u16(d.pageHistory);              // 475
    io.u16(d.partnerLinks);             // 477
    io.u8(d.textFileForm);              // 479
    // Must not exceed doc::kRecordSize, the size of the buffers packed into; 60 of the 540 bytes
    // are still free.
    return io.at;                       // 480
}

} // namespace

void packDocument(const DocumentRecord& d, BYTE* out) {
    // Clears the whole 540 bytes, so the reserved tail from 480 on is stored as zeros.
    std::memset(out, 0, doc::kRecordSize);
    Writer w{out};
    visitDocument(w, d);
}

DocumentRecord unpackDocument(const BYTE* in) {
    DocumentRecord d;
    Reader r{in};
    visitDocument(r, d);
    return d;
}

// Measures the stored form by packing a default record and taking the final offset, so the answer
// follows the field walk without a constant to maintain. The scratch contents are never read.
DWORD packedDocumentBytes() {
    static BYTE scratch[doc::kRecordSize];
    Writer w{scratch};
    DocumentRecord d;
    return visitDocument(w, d);
}

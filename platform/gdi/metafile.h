// Windows metafiles: a metafile is a global block in the standard layout (the 18-byte header,
// then records of a 32-bit size in words, a 16-bit function and its 16-bit parameters, ended by
// the record of function 0), so that files, the clipboard and undo keep it as a block and a
// block read back is a metafile again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"

using HMETAFILE = HGLOBAL;

namespace metafile {
constexpr DWORD kHeaderBytes = 18;
constexpr DWORD kPlaceableKey = 0x9AC6CDD7;
constexpr DWORD kPlaceableHeaderBytes = 22;

// Record functions of the classic record set.
namespace fn {
constexpr WORD kEof = 0x0000;
constexpr WORD kSaveDC = 0x001E;
constexpr WORD kRealizePalette = 0x0035;
constexpr WORD kSetPalEntries = 0x0037;
constexpr WORD kCreatePalette = 0x00F7;
constexpr WORD kSetBkMode = 0x0102;
constexpr WORD kSetMapMode = 0x0103;
constexpr WORD kSetROP2 = 0x0104;
constexpr WORD kSetRelAbs = 0x0105;
constexpr WORD kSetPolyFillMode = 0x0106;
constexpr WORD kSetStretchBltMode = 0x0107;
constexpr WORD kSetTextCharExtra = 0x0108;
constexpr WORD kRestoreDC = 0x0127;
constexpr WORD kInvertRegion = 0x012A;
constexpr WORD kPaintRegion = 0x012B;
constexpr WORD kSelectClipRegion = 0x012C;
constexpr WORD kSelectObject = 0x012D;
constexpr WORD kSetTextAlign = 0x012E;
constexpr WORD kResizePalette = 0x0139;
constexpr WORD kDibCreatePatternBrush = 0x0142;
constexpr WORD kDeleteObject = 0x01F0;
constexpr WORD kCreatePatternBrush = 0x01F9;
constexpr WORD kSetBkColor = 0x0201;
constexpr WORD kSetTextColor = 0x0209;
constexpr WORD kSetTextJustification = 0x020A;
constexpr WORD kSetWindowOrg = 0x020B;
constexpr WORD kSetWindowExt = 0x020C;
constexpr WORD kSetViewportOrg = 0x020D;
constexpr WORD kSetViewportExt = 0x020E;
constexpr WORD kOffsetWindowOrg = 0x020F;
constexpr WORD kOffsetViewportOrg = 0x0211;
constexpr WORD kLineTo = 0x0213;
constexpr WORD kMoveTo = 0x0214;
constexpr WORD kOffsetClipRgn = 0x0220;
constexpr WORD kFillRegion = 0x0228;
constexpr WORD kSetMapperFlags = 0x0231;
constexpr WORD kSelectPalette = 0x0234;
constexpr WORD kCreatePenIndirect = 0x02FA;
constexpr WORD kCreateFontIndirect = 0x02FB;
constexpr WORD kCreateBrushIndirect = 0x02FC;
constexpr WORD kPolygon = 0x0324;
constexpr WORD kPolyline = 0x0325;
constexpr WORD kScaleWindowExt = 0x0410;
constexpr WORD kScaleViewportExt = 0x0412;
constexpr WORD kExcludeClipRect = 0x0415;
constexpr WORD kIntersectClipRect = 0x0416;
constexpr WORD kEllipse = 0x0418;
constexpr WORD kFloodFill = 0x0419;
constexpr WORD kRectangle = 0x041B;
constexpr WORD kSetPixel = 0x041F;
constexpr WORD kFrameRegion = 0x0429;
constexpr WORD kTextOut = 0x0521;
constexpr WORD kPolyPolygon = 0x0538;
constexpr WORD kExtFloodFill = 0x0548;
constexpr WORD kRoundRect = 0x061C;
constexpr WORD kPatBlt = 0x061D;
constexpr WORD kEscape = 0x0626;
constexpr WORD kCreateRegion = 0x06FF;
constexpr WORD kArc = 0x0817;
constexpr WORD kPie = 0x081A;
constexpr WORD kChord = 0x0830;
constexpr WORD kBitBlt = 0x0922;
constexpr WORD kDibBitBlt = 0x0940;
constexpr WORD kExtTextOut = 0x0A32;
constexpr WORD kStretchBlt = 0x0B23;
constexpr WORD kDibStretchBlt = 0x0B41;
constexpr WORD kSetDibToDev = 0x0D33;
constexpr WORD kStretchDib = 0x0F43;
} // namespace fn

// The header fields a reader checks.
struct Header {
    WORD type = 0;        // 1 memory, 2 disk
    WORD headerWords = 0; // 9
    WORD version = 0;     // 0x0100 or 0x0300
    DWORD sizeWords = 0;  // the whole metafile
    WORD objects = 0;     // slots of the object table
    DWORD maxRecordWords = 0;
};

// The metafile's bytes check out: a header of 9 words, a size within `bytes`, every record at
// least 3 words long and inside the size, the last record function 0. Metafiles come from files
// and the clipboard, so nothing is played that does not pass.
bool Validate(const BYTE* data, DWORD bytes, Header* out = nullptr);
bool ValidateBlock(HMETAFILE mf);

// A metafile block from the bytes of a file: a placeable file (its 22-byte header skipped) or a
// plain one. 0 when the bytes are no valid metafile. A placeable file cut short of the size its
// header gives is taken with the missing bytes zero, and its last records dropped until it
// validates.
HMETAFILE FromFileBytes(const std::vector<BYTE>& bytes);

// The window origin and extent the metafile sets first (SetWindowOrg / SetWindowExt), for the
// aspect ratio and the size of a picture; false when it sets no extent.
bool WindowFrame(HMETAFILE mf, POINT* origin, SIZE* extent);

// The height of a picture `width` pixels wide: the aspect ratio of the window the metafile sets
// first, else square; at least 1 and at most `maxHeight`.
int HeightForWidth(HMETAFILE mf, int width, int maxHeight);

// Plays the metafile into a white memory bitmap of width x height pixels with its window mapped
// onto the whole bitmap; with `rows`, the picture in 24 bits, top row first (blue, green, red a
// pixel, rows padded to 4 bytes). False when the bitmap cannot be made or read.
bool PlayIntoBitmap(HMETAFILE mf, int width, int height, std::vector<BYTE>* rows = nullptr);

// Builds a metafile record by record (for the recording context and the CGM interpreter).
class Writer {
public:
    Writer();
    void record(WORD function, const std::vector<std::int16_t>& params);
    // A record whose parameters are raw words followed by bytes (text, DIBs, fonts).
    void recordWithBytes(WORD function, const std::vector<std::int16_t>& params,
                         const BYTE* bytes, DWORD count);
    // Object-creating records take the lowest free slot; returns it.
    int createObject(WORD function, const std::vector<std::int16_t>& params,
                     const BYTE* bytes = nullptr, DWORD count = 0);
    void deleteObject(int slot);
    // The finished metafile (the end record appended); 0 when the memory runs out or the
    // metafile grew beyond what a 32-bit word count holds.
    HMETAFILE finish();

private:
    std::vector<WORD> words_;
    std::vector<bool> slots_;
    DWORD maxRecord_ = 0;
    bool tooLarge_ = false;
};
} // namespace metafile

// Plays the metafile's records onto the context, with an object table of its own; at the end the
// caller's pen, brush and font are selected again and the metafile's objects deleted, while the
// mapping and colours it set stay (as the classic system left them). FALSE for an invalid
// metafile, which draws nothing.
BOOL PlayMetaFile(HDC hdc, HMETAFILE mf);
// A copy of the metafile in a new block; with a path, also written to that file (0 when the
// file cannot be written).
HMETAFILE CopyMetaFile(HMETAFILE mf, const char* path);
BOOL DeleteMetaFile(HMETAFILE mf);
// The bytes of a metafile and back: a metafile is its block, so these hand the block over.
HGLOBAL GetMetaFileBits(HMETAFILE mf);
HMETAFILE SetMetaFileBits(HGLOBAL bits);
// Reads a metafile file (placeable or plain); 0 when it is none.
HMETAFILE GetMetaFile(const char* path);

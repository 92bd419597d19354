// One picture operation as a plain record, and the one function that runs it. The commands of
// the picture menu and `quilltool bitmap` both describe what they want as a PictureOperation,
// so that the menu and the tool run the same code.
#pragma once

#include <cstdint>

#include "platform/kernel/wintypes.h"

enum class PictureOp {
    None,         // snapshot and repaint only
    Mirror,       // left-right
    Flip,         // top-bottom
    Replace,      // `find` becomes `replacement`
    Invert,
    Grey,         // at the picture's own depth
    Sharpen,      // `factor` < 0
    Smooth,       // `factor` > 0
    Posterize,    // `amount` levels
    Blur,         // window `amount`
    Contour,      // `amount` 4 or 8 neighbours, threshold 128
    Relief,
    RotateShear,  // `amount` tenths of a degree, white corners
    RotateSmooth, // the same, interpolated (24 bits)
    Depth,        // to depth `amount`
    Dither16,
    Scale,        // to `amount` x `amount2`
};

struct PictureOperation {
    PictureOp op = PictureOp::None;
    int amount = 0;
    int amount2 = 0;
    float factor = 0;
    COLORREF find = 0;
    COLORREF replacement = 0;
};

// The picture menu's command (1801..1827) as an operation, with the current first and second
// colours for the colour replacements; false for other commands.
bool MenuPictureOperation(UINT command, COLORREF first, COLORREF second, PictureOperation* out);

enum class PictureOutcome {
    ChangedInPlace, // the picture itself now holds the result
    NewPicture,     // `*fresh` holds the result; the picture is unchanged
    Refused,        // not possible at this depth (8-bit invert, a filter of an indexed picture)
    TooLarge,       // the result does not fit in memory or the engine's limits; nothing changed
};
PictureOutcome ApplyPictureOperation(const PictureOperation& operation, HGLOBAL picture,
                                     HGLOBAL* fresh);

// Bytes an operation holds at once (source and result), for the memory message.
std::uint64_t PictureOperationBytes(const PictureOperation& operation, HGLOBAL picture);

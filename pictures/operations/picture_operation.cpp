// The picture menu's commands as operations, and running any operation on a picture.
#include "pictures/operations/picture_operation.h"

#include <cmath>

#include "pictures/dib.h"
#include "pictures/operations/operations.h"

namespace {

// Turns a menu command into a PictureOperation record and runs such records on a picture block.
// ApplyPictureOperation checks depth and parameters first, then either changes the block in place
// or lets makeNew build a second one. The checks must come first, because a 0 from makeNew carries
// no reason and is reported as TooLarge. Rotation, depth change, dithering and scaling have no
// menu command here, so their records are filled in directly by a caller.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kContourThreshold = 128;

// Operations that work only on 24-bit pictures. An operation missing from this list would fail
// later with a bare 0 or false, and for one that makes a new picture that would be reported as
// TooLarge instead of Refused.
bool needsTrueColour(PictureOp op) {
    switch (op) {
    case PictureOp::Sharpen:
    case PictureOp::Smooth:
    case PictureOp::Posterize:
    case PictureOp::Blur:
    case PictureOp::Contour:
    case PictureOp::Relief:
    case PictureOp::RotateSmooth:
        return true;
    default:
        return false;
    }
}

// Runs an operation that makes a new picture; 0 when it could not.
HGLOBAL makeNew(const PictureOperation& o, HGLOBAL picture, int depth) {
    // In-place operations have already returned in ApplyPictureOperation, so they fall to the
    // default. Grey is given the source's own depth, which keeps the picture's format.
    switch (o.op) {
    case PictureOp::Grey:
        return ConvertToGrey(picture, depth);
    case PictureOp::Sharpen:
        return Sharpen(picture, o.factor);
    case PictureOp::Smooth:
        return Smooth(picture, o.factor);
    case PictureOp::Blur:
        return BoxBlur(picture, o.amount);
    case PictureOp::Contour:
        return Contour(picture, kContourThreshold, o.amount == 8);
    case PictureOp::Relief:
        return Relief(picture);
    case PictureOp::RotateShear:
        return RotateShear(picture, o.amount, kWhite);
    case PictureOp::RotateSmooth:
        return RotateSmooth(picture, o.amount, kWhite);
    case PictureOp::Depth:
        return ConvertDepth(picture, o.amount);
    case PictureOp::Dither16:
        return Dither16(picture);
    case PictureOp::Scale:
        return DibScale(picture, o.amount, o.amount2);
    default:
        return 0;
    }
}

} // namespace

bool MenuPictureOperation(UINT command, COLORREF first, COLORREF second, PictureOperation* out) {
    // Sharpen adds factor times the second difference, so the factors are negative to widen
    // contrast: a value of 100 between two 80s has the difference -40, and -0.25 raises it to 110
    // in the horizontal pass.
    static constexpr float kSharpen[3] = {-0.25f, -0.30000001f, -0.5f};
    static constexpr float kSmooth[3] = {0.1f, 0.30000001f, 0.5f};
    // With 2 levels, Posterize maps 0..127 to 0 and 128..255 to 255.
    static constexpr int kLevels[6] = {2, 4, 8, 16, 32, 64};
    // An even window reaches one pixel further left and up than right and down: 4 covers two
    // before and one after.
    static constexpr int kWindows[5] = {2, 3, 4, 6, 8};
    PictureOperation o;
    if (command == 1801) {
        o.op = PictureOp::Mirror;
    } else if (command == 1802) {
        o.op = PictureOp::Flip;
    } else if (command == 1803 || command == 1804) {
        o.op = PictureOp::Replace;
        // The two commands are mirror images: 1803 turns the second colour into the first, 1804
        // the first into the second.
        o.find = command == 1803 ? second : first;
        o.replacement = command == 1803 ? first : second;
    } else if (command == 1805) {
        o.op = PictureOp::Invert;
    } else if (command == 1806) {
        o.op = PictureOp::Grey;
    } else if (command >= 1807 && command <= 1809) {
        o.op = PictureOp::Sharpen;
        // The range test above keeps the index within 0..2; a new factor needs both the table and
        // the command range extended.
        o.factor = kSharpen[command - 1807];
    } else if (command >= 1810 && command <= 1812) {
        o.op = PictureOp::Smooth;
        o.factor = kSmooth[command - 1810];
    } else if (command == 1813) {
        o.op = PictureOp::None;
    } else if (command >= 1814 && command <= 1819) {
        o.op = PictureOp::Posterize;
        o.amount = kLevels[command - 1814];
    } else if (command >= 1820 && command <= 1824) {
        o.op = PictureOp::Blur;
        o.amount = kWindows[command - 1820];
    } else if (command == 1825 || command == 1826) {
        o.op = PictureOp::Contour;
        o.amount = command == 1825 ? 4 : 8;
    } else if (command == 1827) {
        o.op = PictureOp::Relief;
    } else {
        // Leaves `*out` untouched; it is written only for a recognised command.
        return false;
    }
    *out = o;
    return true;
}

// On NewPicture the caller receives the block in `*fresh` and still holds `picture`, which is not
// freed here. In the other outcomes `*fresh` is 0.
PictureOutcome ApplyPictureOperation(const PictureOperation& o, HGLOBAL picture, HGLOBAL* fresh) {
    *fresh = 0;
    dib::Layout l;
    if (!DibLayout(picture, &l)) return PictureOutcome::Refused;
    if (needsTrueColour(o.op) && l.depth != 24) return PictureOutcome::Refused;
    switch (o.op) {
    case PictureOp::None:
        // Nothing is touched, yet the caller gets the same answer as for a completed in-place
        // change.
        return PictureOutcome::ChangedInPlace;
    case PictureOp::Mirror:
    case PictureOp::Flip:
        return Mirror(picture, o.op == PictureOp::Flip) ? PictureOutcome::ChangedInPlace
                                                         : PictureOutcome::Refused;
    case PictureOp::Replace:
        return ReplaceColour(picture, o.find, o.replacement, kReplaceExact)
                   ? PictureOutcome::ChangedInPlace
                   : PictureOutcome::Refused;
    case PictureOp::Invert:
        return Invert(picture) ? PictureOutcome::ChangedInPlace : PictureOutcome::Refused;
    case PictureOp::Posterize:
        return Posterize(picture, o.amount) ? PictureOutcome::ChangedInPlace
                                            : PictureOutcome::Refused;
    case PictureOp::Depth:
        // Checked here so that an unsupported depth is told apart from a result that could not be
        // made.
        if (o.amount != 1 && o.amount != 4 && o.amount != 8 && o.amount != 24)
            return PictureOutcome::Refused;
        break;
    case PictureOp::Blur:
        if (o.amount < 1) return PictureOutcome::Refused;
        break;
    case PictureOp::Scale:
        if (o.amount < 1 || o.amount2 < 1) return PictureOutcome::Refused;
        break;
    default:
        break;
    }
    *fresh = makeNew(o, picture, l.depth);
    return *fresh ? PictureOutcome::NewPicture : PictureOutcome::TooLarge;
}

std::uint64_t PictureOperationBytes(const PictureOperation& o, HGLOBAL picture) {
    dib::Layout l;
    if (!DibLayout(picture, &l)) return 0;
    // Widened to 64 bits so that the byte counts are not limited to the range of int.
    const std::uint64_t w = static_cast<std::uint64_t>(l.width), h = static_cast<std::uint64_t>(l.height);
    const std::uint64_t source = dib::RowBytes(w, l.depth) * h;
    switch (o.op) {
    case PictureOp::RotateShear:
    case PictureOp::RotateSmooth: {
        // The bounding box of the turned picture, at its largest at 45 degrees.
        const double a = ((o.amount % 900 + 900) % 900) * M_PI / 1800.0;
        // The angle is first reduced to 0..899 tenths (-100 becomes 800), so sine and cosine are
        // never negative. A 100 x 100 picture at 450 gives ceil(141.42) = 142 for both sides.
        const auto rw = static_cast<std::uint64_t>(std::ceil(w * std::cos(a) + h * std::sin(a)));
        const auto rh = static_cast<std::uint64_t>(std::ceil(w * std::sin(a) + h * std::cos(a)));
        return source + dib::RowBytes(rw + 4, l.depth) * (rh + 4);
    }
    case PictureOp::Scale:
        return source + dib::RowBytes(static_cast<std::uint64_t>(o.amount), l.depth) *
                            static_cast<std::uint64_t>(o.amount2);
    case PictureOp::Depth:
        // The two parts differ in depth: the source is counted at its own, the result at the
        // requested one.
        return source + dib::RowBytes(w, o.amount) * h;
    default:
        // Filters and grey conversion give a result of the source's size and depth, hence twice
        // the source.
        return 2 * source;
    }
}

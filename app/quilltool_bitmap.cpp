// bitmap: one operation of the picture menu applied to a picture file, written as a BMP file.
// The operation goes through the same code as the menu command (PictureOperation).
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "app/quilltool_files.h"
#include "pictures/bmp_writer.h"
#include "pictures/dib.h"
#include "pictures/operations/operations.h"
#include "pictures/operations/picture_operation.h"
#include "pictures/readers/raster_file.h"
#include "platform/kernel/global_memory.h"

namespace quilltool {
namespace {

// Applies one picture operation to a picture file and writes the result as a BMP file. runBitmap
// checks the operation's name and argument count against kOperations, then describe turns the
// words into a PictureOperation. Only then is the file read, widened by asPlaced if it has 8 bits,
// changed and written. The count check must come before describe, which indexes its arguments
// without testing how many there are.
bool number(std::string_view text, int* out) {
    int value = 0;
    // from_chars accepts no leading space or plus sign and reports overflow as an error. The end
    // test refuses a rest, as in "12x".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    *out = value;
    return true;
}

// "R,G,B" with each part 0..255.
bool colour(std::string_view text, COLORREF* out) {
    int part[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        // The first two parts end at a comma, the last at the end of the text. "255,128,0" is cut
        // to "128,0" and then "0"; in "1,2,3,4" the last part is "3,4", which is no number.
        const std::size_t comma = k < 2 ? text.find(',') : text.size();
        if (comma == std::string_view::npos || !number(text.substr(0, comma), &part[k]) ||
            part[k] < 0 || part[k] > 255)
            return false;
        text.remove_prefix(k < 2 ? comma + 1 : text.size());
    }
    *out = RGB(part[0], part[1], part[2]);
    return true;
}

// The menu command of a strength 1..3 (sharpen, smooth).
bool menuLevel(UINT firstCommand, std::string_view text, PictureOperation* out) {
    int level = 0;
    if (!number(text, &level) || level < 1 || level > 3) return false;
    // Level 1 is the first command itself: level 2 from 1807 gives 1808, level 3 from 1810 gives
    // 1812.
    return MenuPictureOperation(firstCommand + static_cast<UINT>(level) - 1, 0, 0, out);
}

// The count covers only the words between the operation's name and EIN.
struct Named {
    std::string_view name;
    int arguments;
};
// Each name here needs its branch in describe, where a name without one would be treated as depth.
constexpr Named kOperations[] = {
    {"mirror", 0},    {"flip", 0},          {"replace", 2}, {"invert", 0},   {"grey", 0},
    {"sharpen", 1},   {"smooth", 1},        {"posterize", 1}, {"blur", 1},   {"contour", 1},
    {"relief", 0},    {"rotate", 1},        {"rotate-smooth", 1}, {"depth", 1}, {"dither16", 0},
    {"scale", 2},
};

// The operation and its arguments; false when they do not make sense.
bool describe(std::string_view name, const Arguments& a, PictureOperation* o) {
    // Operations without arguments must be settled before a[0] is read, because the list is empty
    // for them.
    if (name == "mirror") return MenuPictureOperation(1801, 0, 0, o);
    if (name == "flip") return MenuPictureOperation(1802, 0, 0, o);
    if (name == "invert") return MenuPictureOperation(1805, 0, 0, o);
    if (name == "grey") return MenuPictureOperation(1806, 0, 0, o);
    if (name == "relief") return MenuPictureOperation(1827, 0, 0, o);
    if (name == "sharpen") return menuLevel(1807, a[0], o);
    if (name == "smooth") return menuLevel(1810, a[0], o);
    if (name == "replace") {
        o->op = PictureOp::Replace;
        return colour(a[0], &o->find) && colour(a[1], &o->replacement);
    }
    if (name == "dither16") {
        o->op = PictureOp::Dither16;
        return true;
    }
    if (name == "scale") {
        o->op = PictureOp::Scale;
        return number(a[0], &o->amount) && number(a[1], &o->amount2) && o->amount >= 1 &&
               o->amount2 >= 1;
    }
    // What is left takes exactly one argument, and it is a number.
    if (!number(a[0], &o->amount)) return false;
    if (name == "posterize") {
        o->op = PictureOp::Posterize;
        return o->amount >= 2 && o->amount <= 256;
    }
    if (name == "blur") {
        o->op = PictureOp::Blur;
        return o->amount >= 1 && o->amount <= 65535;
    }
    if (name == "contour") {
        o->op = PictureOp::Contour;
        return o->amount == 4 || o->amount == 8;
    }
    if (name == "rotate" || name == "rotate-smooth") {
        // Any whole number will do, negative ones too. The unit is a tenth of a degree, so 900 is
        // a quarter turn.
        o->op = name == "rotate" ? PictureOp::RotateShear : PictureOp::RotateSmooth;
        return true;
    }
    // Only depth can get here, since runBitmap has checked the name against kOperations.
    o->op = PictureOp::Depth;
    return o->amount == 1 || o->amount == 4 || o->amount == 8 || o->amount == 24;
}

// Writes beside the target and renames at the end, so a failed write leaves an existing file at
// path untouched.
bool writeBmp(HGLOBAL picture, const std::string& path) {
    const std::string temporary = path + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return false;
    const bool written = WriteBmpFile(picture, fd) == 1;
    // Closed on its own line so that it happens after a failed write too. close can report a late
    // write error, hence its part in the result.
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

// The picture as a bitmap object holds it: 8-bit pictures become true colour when placed.
HGLOBAL asPlaced(HGLOBAL picture) {
    if (DibDepth(picture) != 8) return picture;
    HGLOBAL wide = ConvertDepth(picture, 24);
    // If the conversion fails, the 8-bit picture is used as it is.
    if (wide == 0) return picture;
    // Freed only once its replacement exists, so the caller has one handle to free either way.
    GlobalFree(picture);
    return wide;
}

} // namespace

int runBitmap(const Arguments& arguments) {
    const auto usage = [](const std::string& message) {
        return fail("bitmap: " + message + " (siehe quilltool bitmap --help)");
    };
    if (arguments.empty()) return usage("eine Operation erwartet");
    const std::string_view name = arguments[0];
    const Named* named = nullptr;
    for (const Named& n : kOperations)
        if (n.name == name) named = &n;
    if (named == nullptr) return usage("unbekannte Operation " + std::string(name));
    const std::size_t count = static_cast<std::size_t>(named->arguments);
    // The operation, its arguments, EIN and AUS: replace with its 2 arguments needs 5 words.
    if (arguments.size() != 1 + count + 2)
        return usage(std::string(name) + " nimmt " + std::to_string(count) +
                     " Argument(e) vor EIN und AUS");
    const Arguments values(arguments.begin() + 1, arguments.begin() + 1 + static_cast<long>(count));
    PictureOperation operation;
    if (!describe(name, values, &operation))
        return usage("unbrauchbares Argument für " + std::string(name));
    const std::string input(arguments[1 + count]), output(arguments[2 + count]);

    // The result is either one of two codes or the picture's handle, so both codes must be ruled
    // out before it is used as a picture.
    const WORD read = ReadRasterFile(input.c_str());
    if (read == kRasterNotAPicture) {
        if (!inputSize(input)) return 1;
        return fail(input + " ist keine Bilddatei (das Programm würde sie als Text einfügen)");
    }
    if (read == kRasterUnreadable)
        return fail("Bild " + input + " konnte nicht geladen werden!\n(Unbekanntes Format)");
    HGLOBAL picture = asPlaced(read);
    HGLOBAL fresh = 0;
    const PictureOutcome outcome = ApplyPictureOperation(operation, picture, &fresh);
    if (outcome == PictureOutcome::Refused) {
        GlobalFree(picture);
        return fail(std::string(name) + " lässt sich nicht auf ein " +
                    std::to_string(DibDepth(picture)) + "-Bit-Bild anwenden");
    }
    if (outcome == PictureOutcome::TooLarge) {
        GlobalFree(picture);
        return fail("das Ergebnis von " + std::string(name) + " ist zu groß");
    }
    // Without a new picture the operation has changed the old one in place.
    HGLOBAL result = outcome == PictureOutcome::NewPicture ? fresh : picture;
    const bool written = writeBmp(result, output);
    // result is only another name for one of these two handles and is not freed itself. Both must
    // live until writeBmp is done.
    if (fresh) GlobalFree(fresh);
    GlobalFree(picture);
    if (!written) return fail(output + " kann nicht geschrieben werden");
    return 0;
}

} // namespace quilltool

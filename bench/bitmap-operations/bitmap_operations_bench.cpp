// In-process times of the picture menu's operations: reads a picture file once, then runs each
// named operation (the quilltool bitmap names) several times and prints the best wall time in
// seconds, one line each: "NAME SECONDS".
//
// usage: bench_bitmap_operations PICTURE RUNS OPERATION[:ARGUMENT]...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pictures/operations/picture_operation.h"
#include "pictures/readers/raster_file.h"
#include "platform/kernel/global_memory.h"

namespace {

// Turns NAME[:ARGUMENT] into an operation by one of two routes: menu commands are filled in by
// MenuPictureOperation, whose result is passed on, while the others set op and amount here and
// leave the remaining fields as the caller had them. An unlisted name gives false.
bool describe(const std::string& request, PictureOperation* o) {
    const std::size_t colon = request.find(':');
    // Without a colon the count is npos, so substr takes the whole request.
    const std::string name = request.substr(0, colon);
    // For "blur:3" the colon is at 4 and atoi reads "3"; a missing or non-numeric argument becomes
    // 0.
    const int argument = colon == std::string::npos ? 0 : std::atoi(request.c_str() + colon + 1);
    if (name == "mirror") return MenuPictureOperation(1801, 0, 0, o);
    if (name == "invert") return MenuPictureOperation(1805, 0, 0, o);
    if (name == "grey") return MenuPictureOperation(1806, 0, 0, o);
    // The argument is an offset to the command number: sharpen:1 asks for 1807, smooth:1 for 1810.
    if (name == "sharpen") return MenuPictureOperation(1806 + static_cast<UINT>(argument), 0, 0, o);
    if (name == "smooth") return MenuPictureOperation(1809 + static_cast<UINT>(argument), 0, 0, o);
    if (name == "relief") return MenuPictureOperation(1827, 0, 0, o);
    o->amount = argument;
    if (name == "blur") o->op = PictureOp::Blur;
    else if (name == "contour") o->op = PictureOp::Contour;
    else if (name == "rotate") o->op = PictureOp::RotateShear;
    else if (name == "rotate-smooth") o->op = PictureOp::RotateSmooth;
    else return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PICTURE RUNS OPERATION[:ARGUMENT]...\n", argv[0]);
        return 2;
    }
    const WORD picture = ReadRasterFile(argv[1]);
    // The failure codes share the WORD with the handle, so they must be ruled out before it is
    // used as one.
    if (picture == kRasterNotAPicture || picture == kRasterUnreadable) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    // At least one run, or the starting value of best would be printed as a time.
    const int runs = std::max(1, std::atoi(argv[2]));
    for (int i = 3; i < argc; ++i) {
        PictureOperation operation;
        if (!describe(argv[i], &operation)) {
            std::fprintf(stderr, "unknown operation %s\n", argv[i]);
            return 2;
        }
        double best = 1e9;
        for (int r = 0; r < runs; ++r) {
            const auto start = std::chrono::steady_clock::now();
            HGLOBAL fresh = 0;
            const PictureOutcome outcome = ApplyPictureOperation(operation, picture, &fresh);
            const auto end = std::chrono::steady_clock::now();
            // Released after the end time is taken, so it is not measured, and before the outcome
            // check, so the failure return does not leak it.
            if (fresh) GlobalFree(fresh);
            if (outcome == PictureOutcome::Refused || outcome == PictureOutcome::TooLarge) {
                std::fprintf(stderr, "%s failed\n", argv[i]);
                return 1;
            }
            best = std::min(best, std::chrono::duration<double>(end - start).count());
        }
        std::printf("%s %.4f\n", argv[i], best);
    }
    GlobalFree(picture);
    return 0;
}

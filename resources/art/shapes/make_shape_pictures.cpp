// make_shape_pictures: draws the menu pictures described in pictures.txt and stores each as a
// 24-bit device-independent bitmap, packed the way the program packs its data, in
// OUTPUT_FOLDER/NAME.pac.
//   make_shape_pictures pictures.txt OUTPUT_FOLDER
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/blocks.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace {

// Height in pixels of the strip each item line gets; a picture with 4 items is 72 pixels high.
constexpr int kStrip = 18;
// Colours are written 0xRRGGBB and split into bytes only in dib().
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kRed = 0xC00000;

// Blank lines are dropped while reading, so each strip has at least one word and drawStrip can
// look at w[0] at once.
struct Picture {
    std::string name;
    int width = 0;
    std::vector<std::vector<std::string>> strips; // the words of each item line
};

// A white drawing surface with its origin at the top left; y runs downwards until dib() turns the
// rows over.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, kWhite) {}
    // Points outside are ignored, so shapes may run over the edge without checks of their own.
    void set(int x, int y, std::uint32_t c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<std::size_t>(y) * w_ + x] = c;
    }
    void fill(int x0, int y0, int x1, int y1, std::uint32_t c) { // edges included
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                set(x, y, c);
    }
    // The thickness grows inwards: with y0 3 and t 2 the top bar covers rows 3 and 4. The bars
    // overlap at the corners, which is harmless in one colour.
    void frame(int x0, int y0, int x1, int y1, int t, std::uint32_t c) {
        fill(x0, y0, x1, y0 + t - 1, c);
        fill(x0, y1 - t + 1, x1, y1, c);
        fill(x0, y0, x0 + t - 1, y1, c);
        fill(x1 - t + 1, y0, x1, y1, c);
    }
    // Bottom-up rows of blue, green, red, padded to four bytes, behind a 40-byte header.
    std::vector<std::uint8_t> dib() const {
        // Rounds a row up to a multiple of four bytes: 10 pixels need 30 bytes and take 32.
        const int stride = (w_ * 3 + 3) / 4 * 4;
        // Starting from zeros supplies the padding and the header fields not written below, among
        // them compression, where 0 means uncompressed.
        std::vector<std::uint8_t> out(40 + static_cast<std::size_t>(stride) * h_, 0);
        std::uint8_t* h = out.data();
        bytes::putU32(h, 40);
        bytes::putI32(h + 4, w_);
        bytes::putI32(h + 8, h_);
        bytes::putU16(h + 12, 1);
        bytes::putU16(h + 14, 24);
        bytes::putU32(h + 20, static_cast<std::uint32_t>(stride * h_));
        for (int y = 0; y < h_; ++y) {
            // The picture's top row goes last in the data, because a positive height means
            // bottom-up rows.
            std::uint8_t* row = out.data() + 40 + static_cast<std::size_t>(h_ - 1 - y) * stride;
            for (int x = 0; x < w_; ++x) {
                const std::uint32_t c = px_[static_cast<std::size_t>(y) * w_ + x];
                row[3 * x] = c & 0xFF;
                row[3 * x + 1] = (c >> 8) & 0xFF;
                row[3 * x + 2] = (c >> 16) & 0xFF;
            }
        }
        return out;
    }

private:
    int w_, h_;
    std::vector<std::uint32_t> px_;
};

// Takes positions relative to the shape's own corner; lines repeat every 8 pixels. The added 64 is
// a multiple of 8, so it keeps the difference from going negative without shifting the pattern.
bool hatched(const std::string& kind, int x, int y) {
    if (kind == "cross") return x % 8 == 0 || y % 8 == 0;
    if (kind == "diagcross") return (x + y) % 8 == 0 || (x - y + 64) % 8 == 0;
    if (kind == "vertical") return x % 8 == 0;
    if (kind == "backward") return (x - y + 64) % 8 == 0; // rises to the left
    if (kind == "forward") return (x + y) % 8 == 0;       // rises to the right
    return false;
}

// Builds the head column by column from the tip backwards; direction +1 points right and -1 left.
void arrowHead(Canvas& c, int tipX, int cy, int direction) {
    for (int i = 0; i < 10; ++i) {
        // Columns 0 and 1 give 0 and draw nothing, so the two-pixel shaft forms the tip; column 2
        // is 2 pixels high and column 9 is 8.
        const int half = (i * 4 + 4) / 9;
        c.fill(tipX - direction * i, cy - half, tipX - direction * i, cy + half - 1, kBlack);
    }
}

// Draws one item into the strip starting at `top`; false means that the words name no known
// drawing.
bool drawStrip(Canvas& c, int width, int top, const std::vector<std::string>& w) {
    const int cy = top + kStrip / 2;
    // Leaves six pixels free on both sides: a width of 60 gives 6 to 53.
    const int left = 6, right = width - 7;
    if (w[0] == "line" && w.size() == 2) {
        const int t = std::stoi(w[1]);
        // Thickness 3 covers cy - 1 to cy + 1; an even 4 covers cy - 2 to cy + 1, with the extra
        // row above.
        c.fill(left, cy - t / 2, right, cy - t / 2 + t - 1, kBlack);
        return true;
    }
    if (w[0] == "dashes" && w.size() >= 2) {
        std::vector<int> pattern;
        // "solid" leaves the pattern empty, which the loop below draws as an unbroken line.
        for (std::size_t i = 1; i < w.size() && w[1] != "solid"; ++i)
            pattern.push_back(std::stoi(w[i]));
        std::size_t entry = 0;
        int run = 0;
        for (int x = left; x <= right; ++x) {
            // Even entries are dashes and odd ones gaps. "dashes 6 2" paints x 6 to 11, leaves 12
            // and 13 free and starts again at 14. With an odd number of entries the last dash runs
            // into the first.
            if (pattern.empty() || entry % 2 == 0) c.fill(x, cy - 1, x, cy, kBlack);
            if (!pattern.empty() && ++run == pattern[entry]) {
                run = 0;
                entry = (entry + 1) % pattern.size();
            }
        }
        return true;
    }
    if (w[0] == "arrow" && w.size() == 2) {
        c.fill(left, cy - 1, right, cy, kBlack);
        arrowHead(c, right, cy, +1);
        // Words other than "both" give just the right-hand head.
        if (w[1] == "both") arrowHead(c, left, cy, -1);
        return true;
    }
    if (w[0] == "fill" && w.size() >= 2) {
        const int x0 = 10, x1 = width - 11, y0 = top + 3, y1 = top + kStrip - 4;
        if (w[1] == "solid") {
            c.fill(x0, y0, x1, y1, kBlack);
        } else if (w[1] == "framed") {
            c.fill(x0, y0, x1, y1, kGrey);
            c.frame(x0, y0, x1, y1, 1, kBlack);
        } else if (w[1] == "hatch" && w.size() == 3) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (hatched(w[2], x - x0, y - y0)) c.set(x, y, kBlack);
            // Drawn after the hatching so that the border is unbroken.
            c.frame(x0, y0, x1, y1, 1, kBlack);
        } else if (w[1] == "outline" && w.size() == 3) {
            c.frame(x0, y0, x1, y1, 2, w[2] == "colour" ? kRed : kBlack);
        } else {
            return false;
        }
        return true;
    }
    return false;
}

std::vector<std::string> wordsOf(const std::string& line) {
    // Without a '#', find returns npos and substr keeps the whole line.
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// A line "picture NAME WIDTH" opens a picture, and the following lines become its items. A later
// "picture" line with another number of words is stored as an item too, and drawStrip then rejects
// it.
bool readPictures(const char* path, std::vector<Picture>& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::vector<std::string> w = wordsOf(line);
        if (w.empty()) continue;
        if (w[0] == "picture" && w.size() == 3) {
            out.push_back(Picture{w[1], std::stoi(w[2]), {}});
        } else if (!out.empty()) {
            out.back().strips.push_back(w);
        } else {
            std::fprintf(stderr, "%s:%d: an item before the first picture\n", path, number);
            return false;
        }
    }
    // A file without pictures counts as a failure.
    return !out.empty();
}

// The bytes the program's LoadPackedResource unpacks: packed, or as they are when packing
// does not make them shorter.
std::vector<std::uint8_t> packed(const std::vector<std::uint8_t>& data) {
    HGLOBAL block = BlockFromBytes(data.data(), static_cast<DWORD>(data.size()));
    const LONG length = block ? BlockPack(block, static_cast<DWORD>(data.size())) : 0;
    // Begins as the plain bytes, which stay the result when there is no block or packing reports
    // no length.
    std::vector<std::uint8_t> out = data;
    if (length > 0) {
        const auto* p = static_cast<const std::uint8_t*>(GlobalLock(block));
        // Copied while the block is locked, as the pointer is not valid after unlocking.
        out.assign(p, p + length);
        GlobalUnlock(block);
    }
    FreeBlock(block);
    return out;
}

bool writeFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A stream that could not be opened stays failed through the write, so one test covers both.
    return static_cast<bool>(out);
}

} // namespace

// Ends with 2 for wrong arguments and 1 for a failure. Pictures are drawn and stored one at a
// time, so files written before a failure remain in the folder.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_shape_pictures pictures.txt OUTPUT_FOLDER\n");
        return 2;
    }
    std::vector<Picture> pictures;
    if (!readPictures(argv[1], pictures)) {
        std::fprintf(stderr, "make_shape_pictures: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string folder = argv[2];
    for (const Picture& p : pictures) {
        Canvas canvas(p.width, kStrip * static_cast<int>(p.strips.size()));
        // Item i starts at row 18 * i, and an unknown item ends the run before its picture's file
        // is opened.
        for (std::size_t i = 0; i < p.strips.size(); ++i)
            if (!drawStrip(canvas, p.width, kStrip * static_cast<int>(i), p.strips[i])) {
                std::fprintf(stderr, "make_shape_pictures: %s item %zu: unknown drawing\n",
                             p.name.c_str(), i + 1);
                return 1;
            }
        const std::vector<std::uint8_t> stored = packed(canvas.dib());
        const std::string file = folder + "/" + p.name + ".pac";
        if (!writeFile(file, stored.data(), stored.size())) {
            std::fprintf(stderr, "make_shape_pictures: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}

/*
 * Brings pictures from DIB blocks, netpbm files and outside decoders into one form, RGB bytes from
 * the top row down, and compares them. DIB access first gets the layout, then locks the block
 * while it reads. Reference pictures come from shell commands, either through a pipe or through a
 * netpbm file read back. Names are put between single quotes in those commands, so they must not
 * contain one. The choice of Python interpreter and the scratch folder are settled at first use
 * and kept for the process.
 */
#include "picture_test_support.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "pictures/dib.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"

namespace picture_test {
namespace {

// Holds a memory block locked for as long as it is in scope; `base` must not be used afterwards.
// Don't copy it, since each copy would unlock once more.
struct Locked {
    explicit Locked(HGLOBAL h) : handle(h), base(static_cast<const std::uint8_t*>(GlobalLock(h))) {}
    ~Locked() {
        if (base != nullptr) GlobalUnlock(handle);
    }
    HGLOBAL handle;
    const std::uint8_t* base;
};

// The caller must keep x and y inside the picture. Depths other than 1, 4 and 8 are read as 24
// bits.
std::uint32_t rawPixel(const std::uint8_t* base, const dib::Layout& l, int x, int y) {
    // DIB rows are stored bottom up: of ten rows, the top one (y = 0) is stored last, as row 9.
    const std::uint8_t* row = base + l.bitsOffset + std::size_t(l.height - 1 - y) * l.rowBytes;
    switch (l.depth) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. With 4 bits, even
        // columns take the upper half of the byte.
        return (row[x / 8] >> (7 - x % 8)) & 1u;
    case 4:
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15u;
    case 8:
        return row[x];
    default:
        return row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2];
    }
}

std::uint32_t entryColour(const std::uint8_t* base, const dib::Layout& l, std::uint32_t index) {
    // An index beyond the table counts as black, which also keeps the read inside the table.
    if (index >= l.colourCount) return 0;
    const std::uint8_t* e = base + l.coloursOffset + 4 * index;
    return std::uint32_t{e[2]} << 16 | std::uint32_t{e[1]} << 8 | e[0];
}

} // namespace

std::optional<RgbPicture> PictureOf(HGLOBAL handle) {
    dib::Layout l;
    if (!DibLayout(handle, &l)) return std::nullopt;
    Locked block(handle);
    RgbPicture p{l.width, l.height, l.depth, {}};
    p.rgb.reserve(std::size_t(l.width) * l.height * 3);
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x) {
            // A 24-bit value needs only red and blue swapped, so 0x1EC80A becomes 0x0AC81E;
            // smaller depths give an index to look up.
            std::uint32_t v = rawPixel(block.base, l, x, y);
            if (l.depth == 24)
                v = (v & 0xFF) << 16 | (v & 0xFF00) | v >> 16; // stored blue, green, red
            else
                v = entryColour(block.base, l, v);
            p.rgb.push_back(static_cast<std::uint8_t>(v >> 16));
            p.rgb.push_back(static_cast<std::uint8_t>(v >> 8));
            p.rgb.push_back(static_cast<std::uint8_t>(v));
        }
    return p;
}

std::uint32_t PixelValue(HGLOBAL handle, int x, int y) {
    dib::Layout l;
    // No pixel can have this value, as the largest is 0xFFFFFF.
    if (!DibLayout(handle, &l)) return 0xFFFFFFFF;
    Locked block(handle);
    return rawPixel(block.base, l, x, y);
}

std::uint32_t TableColour(HGLOBAL handle, int index) {
    dib::Layout l;
    if (!DibLayout(handle, &l)) return 0xFFFFFFFF;
    Locked block(handle);
    // A negative index turns into a very large one and so gives 0, like any index past the table.
    return entryColour(block.base, l, static_cast<std::uint32_t>(index));
}

std::optional<Bytes> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The stream-buffer iterator takes bytes as they are, blanks included. An empty file gives an
    // empty vector, not nothing.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool WriteFile(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    return bool(out);
}

std::optional<RgbPicture> ReadNetpbm(const std::string& path) {
    const auto data = ReadFile(path);
    if (!data || data->size() < 3 || (*data)[0] != 'P') return std::nullopt;
    const char kind = static_cast<char>((*data)[1]);
    std::size_t pos = 2;
    // Skips blanks and comments up to the line's end, then reads digits. Without a digit it
    // returns 0, which as a maximum value is refused below.
    auto number = [&]() {
        while (pos < data->size()) {
            if ((*data)[pos] == '#')
                while (pos < data->size() && (*data)[pos] != '\n')
                    ++pos;
            else if (std::isspace((*data)[pos]))
                ++pos;
            else
                break;
        }
        int v = 0;
        while (pos < data->size() && std::isdigit((*data)[pos]))
            v = v * 10 + ((*data)[pos++] - '0');
        return v;
    };
    RgbPicture p;
    p.width = number();
    p.height = number();
    // P4 files have no maximum value in the header, so asking for one would eat into the pixels.
    const int max = kind == '4' ? 1 : number();
    ++pos; // the single blank before the pixels
    // Grey and colour files of other maximum values (even 1) are not read here.
    if (kind == '4' ? max != 1 : max != 255) return std::nullopt;
    const std::size_t pixels = std::size_t(p.width) * p.height;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            std::uint8_t r, g, b;
            if (kind == '4') {
                // P4 rows are padded to whole bytes: 37 pixels take 5. A set bit is black. In each
                // format a file that ends too early gives nothing, not a partial picture.
                const std::size_t at = pos + std::size_t(y) * ((p.width + 7) / 8) + x / 8;
                if (at >= data->size()) return std::nullopt;
                r = g = b = ((*data)[at] >> (7 - x % 8)) & 1 ? 0 : 255;
            } else if (kind == '5') {
                const std::size_t at = pos + std::size_t(y) * p.width + x;
                if (at >= data->size()) return std::nullopt;
                r = g = b = (*data)[at];
            } else if (kind == '6') {
                const std::size_t at = pos + 3 * (std::size_t(y) * p.width + x);
                if (at + 2 >= data->size()) return std::nullopt;
                r = (*data)[at], g = (*data)[at + 1], b = (*data)[at + 2];
            } else {
                return std::nullopt;
            }
            p.rgb.insert(p.rgb.end(), {r, g, b});
        }
    if (p.rgb.size() != pixels * 3) return std::nullopt;
    return p;
}

namespace {

// The interpreter that has the imaging library: the first Python 3 on the path, or the
// system's own when another one comes first.
const char* pilPython() {
    // The probes start an interpreter each, so the answer is kept after the first call. The
    // returned pointer is to a string literal and stays valid.
    static const char* const python = [] {
        for (const char* candidate : {"python3", "/usr/bin/python3"}) {
            const std::string probe =
                std::string(candidate) + " -c 'import PIL.Image' >/dev/null 2>&1";
            if (std::system(probe.c_str()) == 0) return candidate;
        }
        // The cast gives this return the same type as the one in the loop, which the lambda's
        // deduced return type requires.
        return static_cast<const char*>(nullptr);
    }();
    return python;
}

} // namespace

bool PilAvailable() {
    return pilPython() != nullptr;
}

std::optional<RgbPicture> DecodeWithPil(const std::string& path) {
    if (!PilAvailable()) return std::nullopt;
    // The program prints the width and height as text, a newline, and then the raw RGB bytes.
    const std::string command =
        std::string(pilPython()) +
        " -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
        "im = im.convert(\"RGB\"); sys.stdout.buffer.write(b\"%d %d\\n\" % im.size + "
        "im.tobytes())' '" +
        path + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    Bytes out;
    std::uint8_t buffer[65536];
    // The pipe is read to its end before pclose, since the program could otherwise block on a full
    // pipe and never exit.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.insert(out.end(), buffer, buffer + n);
    if (pclose(pipe) != 0) return std::nullopt;
    RgbPicture p;
    std::size_t newline = 0;
    // Only the first newline ends the header; later bytes of that value are pixels.
    while (newline < out.size() && out[newline] != '\n')
        ++newline;
    if (newline == out.size()) return std::nullopt;
    std::istringstream header(std::string(out.begin(), out.begin() + newline));
    header >> p.width >> p.height;
    p.rgb.assign(out.begin() + newline + 1, out.end());
    // Pixel data that is cut short or too long for the stated size is refused.
    if (p.rgb.size() != std::size_t(p.width) * p.height * 3) return std::nullopt;
    return p;
}

bool ToolAvailable(const std::string& name) {
    return Run("command -v '" + name + "' >/dev/null 2>&1");
}

std::string ScratchDir() {
    // Kept in a plain buffer so that the removal at exit does not outlive it.
    static char dir[] = "/tmp/quillset-picture-XXXXXX";
    // mkdtemp replaces the X's in `dir` itself, so the array must be writable. Callers in one
    // process share this folder, and a file name used twice overwrites the earlier file.
    static const bool made = [] {
        if (mkdtemp(dir) == nullptr) return false;
        std::atexit([] { Run(std::string("rm -rf '") + dir + "'"); });
        return true;
    }();
    return made ? dir : "/tmp";
}

bool Run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::optional<RgbPicture> DecodeWithCommand(const std::string& command,
                                            const std::string& pnmPath) {
    // The parentheses make the redirection cover the whole command, even one made of several
    // parts.
    if (!Run("(" + command + ") 2>/dev/null")) return std::nullopt;
    if (auto picture = ReadNetpbm(pnmPath)) return picture;
    // Reached when the file isn't P4 or has a maximum other than 255, such as 65535 for 16-bit
    // samples. The scaled copy goes beside the original.
    const std::string deep = pnmPath + ".255";
    if (!Run("pamdepth 255 '" + pnmPath + "' 2>/dev/null | pamtopnm > '" + deep + "' 2>/dev/null"))
        return std::nullopt;
    return ReadNetpbm(deep);
}

bool RunPil(const std::string& program) {
    if (!PilAvailable()) return false;
    const std::string path = ScratchDir() + "/program.py";
    // The temporary stream closes at the end of this statement, so the program is fully written
    // before Python starts. Each call overwrites the last program.
    std::ofstream(path) << program;
    return Run(std::string(pilPython()) + " '" + path + "'");
}

std::size_t DifferentPixels(const RgbPicture& a, const RgbPicture& b) {
    // Pictures of different size give the largest possible count, so they can't pass for nearly
    // equal. The depth isn't compared.
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
        return std::size_t(-1);
    std::size_t different = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        different +=
            a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return different;
}

bool SameUpToColours(const RgbPicture& a, const RgbPicture& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) return false;
    // Both directions are needed: `forward` catches one colour of `a` paired with two of `b`, and
    // `backward` catches two colours of `a` merged into one of `b`.
    std::map<std::uint32_t, std::uint32_t> forward, backward;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        const std::uint32_t ca = a.rgb[i] << 16 | a.rgb[i + 1] << 8 | a.rgb[i + 2];
        const std::uint32_t cb = b.rgb[i] << 16 | b.rgb[i + 1] << 8 | b.rgb[i + 2];
        // emplace leaves an existing pair alone, so the entry holds the partner seen first, and a
        // later pixel that disagrees ends the comparison.
        const auto [f, newF] = forward.emplace(ca, cb);
        const auto [r, newR] = backward.emplace(cb, ca);
        if (f->second != cb || r->second != ca) return false;
    }
    return true;
}

} // namespace picture_test

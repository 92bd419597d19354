// pixmap_to_dib: turns a text pixmap of the artwork into a device-independent bitmap (a 40-byte
// header, the colour table and bottom-up rows of 8 bits a pixel), as the tool windows load it.
//   pixmap_to_dib IN.pix OUT.dib
//
// The pixmap: lines starting with '#' are comments; then "WIDTH HEIGHT"; then one legend line a
// colour, "C RRGGBB" (C a single character); then a line "-"; then HEIGHT rows of WIDTH
// characters, top row first.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Pixmap {
    int width = 0;
    int height = 0;
    std::map<char, std::uint32_t> legend; // 0xRRGGBB
    std::vector<std::string> rows;
};

bool fail(const std::string& why) {
    std::fprintf(stderr, "pixmap_to_dib: %s\n", why.c_str());
    return false;
}

bool readPixmap(const std::string& path, Pixmap& p) {
    std::ifstream in(path);
    if (!in) return fail("cannot read " + path);
    std::string line;
    while (std::getline(in, line) && (line.empty() || line[0] == '#')) {
    }
    std::istringstream size(line);
    if (!(size >> p.width >> p.height) || p.width <= 0 || p.height <= 0 || p.width > 4096 ||
        p.height > 4096)
        return fail(path + ": expected the width and height");
    while (std::getline(in, line) && line != "-") {
        unsigned long colour = 0;
        if (line.size() < 3 || line[1] != ' ' ||
            std::sscanf(line.c_str() + 2, "%6lx", &colour) != 1)
            return fail(path + ": bad legend line \"" + line + "\"");
        p.legend[line[0]] = static_cast<std::uint32_t>(colour);
    }
    if (p.legend.empty() || p.legend.size() > 256) return fail(path + ": 1 to 256 colours");
    while (static_cast<int>(p.rows.size()) < p.height && std::getline(in, line)) {
        if (static_cast<int>(line.size()) != p.width)
            return fail(path + ": row " + std::to_string(p.rows.size() + 1) + " is not " +
                        std::to_string(p.width) + " wide");
        for (char c : line)
            if (!p.legend.count(c)) return fail(path + ": colour '" + c + "' has no legend");
        p.rows.push_back(line);
    }
    if (static_cast<int>(p.rows.size()) != p.height) return fail(path + ": rows missing");
    return true;
}

void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

Bytes toDib(const Pixmap& p) {
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(p.width) + 3) & ~3u;
    const auto colours = static_cast<std::uint32_t>(p.legend.size());
    Bytes b;
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(p.width));
    put32(b, static_cast<std::uint32_t>(p.height));
    put16(b, 1); // planes
    put16(b, 8); // bits a pixel
    put32(b, 0); // no compression
    put32(b, rowBytes * static_cast<std::uint32_t>(p.height));
    put32(b, 3780); // 96 dots an inch
    put32(b, 3780);
    put32(b, colours);
    put32(b, 0);
    std::map<char, std::uint8_t> index;
    for (const auto& [c, rgb] : p.legend) {
        index[c] = static_cast<std::uint8_t>(index.size());
        b.push_back(static_cast<std::uint8_t>(rgb));       // blue
        b.push_back(static_cast<std::uint8_t>(rgb >> 8));  // green
        b.push_back(static_cast<std::uint8_t>(rgb >> 16)); // red
        b.push_back(0);
    }
    for (int y = p.height - 1; y >= 0; --y) {
        for (char c : p.rows[static_cast<std::size_t>(y)])
            b.push_back(index[c]);
        for (std::uint32_t pad = static_cast<std::uint32_t>(p.width); pad < rowBytes; ++pad)
            b.push_back(0);
    }
    return b;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pixmap_to_dib IN.pix OUT.dib\n");
        return 2;
    }
    Pixmap p;
    if (!readPixmap(argv[1], p)) return 1;
    Bytes dib = toDib(p);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
    if (!out) {
        fail(std::string("cannot write ") + argv[2]);
        return 1;
    }
    return 0;
}

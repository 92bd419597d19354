// pix_to_bmp: turns a two-colour text pixmap into a monochrome BMP file for a BITMAP resource.
//   pix_to_bmp IN.pix OUT.bmp
//
// The pixmap: lines starting with '#' are comments; then "WIDTH HEIGHT"; then one legend line
// a colour, "C RRGGBB"; then a line "-"; then HEIGHT rows of WIDTH characters, top row first.
// Characters whose colour is lighter than mid-grey become 1 bits (white), the rest 0 (black).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool fail(const std::string& why) {
    std::fprintf(stderr, "pix_to_bmp: %s\n", why.c_str());
    return false;
}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

bool convert(const char* inPath, const char* outPath) {
    std::ifstream in(inPath);
    if (!in) return fail(std::string("cannot read ") + inPath);
    std::string line;
    while (std::getline(in, line) && (line.empty() || line[0] == '#')) {
    }
    int width = 0, height = 0;
    std::istringstream size(line);
    if (!(size >> width >> height) || width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return fail("bad size line");
    std::map<char, bool> white;
    while (std::getline(in, line) && line != "-") {
        unsigned rgb = 0;
        if (line.size() < 3 || std::sscanf(line.c_str() + 2, "%x", &rgb) != 1)
            return fail("bad legend line: " + line);
        white[line[0]] = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) >= 3 * 128;
    }
    std::vector<std::string> rows;
    while (static_cast<int>(rows.size()) < height && std::getline(in, line)) {
        if (static_cast<int>(line.size()) < width) return fail("short row");
        rows.push_back(line);
    }
    if (static_cast<int>(rows.size()) != height) return fail("too few rows");
    const int stride = ((width + 31) / 32) * 4;
    std::vector<std::uint8_t> bits;
    for (int y = height - 1; y >= 0; --y) { // bottom-up
        std::vector<std::uint8_t> row(static_cast<std::size_t>(stride), 0);
        for (int x = 0; x < width; ++x) {
            auto it = white.find(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
            if (it == white.end()) return fail("colour without legend");
            if (it->second) row[static_cast<std::size_t>(x / 8)] |= 0x80 >> (x % 8);
        }
        bits.insert(bits.end(), row.begin(), row.end());
    }
    const std::uint32_t offset = 14 + 40 + 8;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + static_cast<std::uint32_t>(bits.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));
    put16(out, 1);
    put16(out, 1);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(bits.size()));
    put32(out, 3780);
    put32(out, 3780);
    put32(out, 2);
    put32(out, 2);
    put32(out, 0x00000000); // colour 0: black
    put32(out, 0x00FFFFFF); // colour 1: white
    out.insert(out.end(), bits.begin(), bits.end());
    std::FILE* f = std::fopen(outPath, "wb");
    if (!f) return fail(std::string("cannot write ") + outPath);
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pix_to_bmp IN.pix OUT.bmp\n");
        return 2;
    }
    return convert(argv[1], argv[2]) ? 0 : 1;
}

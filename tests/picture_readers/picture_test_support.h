// Pictures as plain RGB rows for comparisons, and the reference decoders the tests consult.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"

namespace picture_test {

using Bytes = std::vector<std::uint8_t>;

// Width × height pixels as red, green, blue bytes, top row first.
struct RgbPicture {
    int width = 0;
    int height = 0;
    int depth = 0; // of the DIB it came from (0 for references)
    Bytes rgb;
};

// The pixels of a DIB block through its colour table; nothing for an invalid block.
std::optional<RgbPicture> PictureOf(HGLOBAL dib);
// The pixel value (colour-table index, or 0xBBGGRR for 24 bits) at x, y (0 = top).
std::uint32_t PixelValue(HGLOBAL dib, int x, int y);
// Colour-table entry as 0xRRGGBB.
std::uint32_t TableColour(HGLOBAL dib, int index);

std::optional<Bytes> ReadFile(const std::string& path);
bool WriteFile(const std::string& path, const Bytes& data);

// A binary netpbm file (P4, P5, P6) as RGB.
std::optional<RgbPicture> ReadNetpbm(const std::string& path);
// Any picture the Python imaging library reads, decoded by it (alpha dropped). Nothing when
// the library or the file is unusable; `available` tells the two apart.
std::optional<RgbPicture> DecodeWithPil(const std::string& path);
bool PilAvailable();

// Whether a command of the reference tools (ImageMagick's convert, libtiff's tiffcp, netpbm's
// programs) is on the path.
bool ToolAvailable(const std::string& name);
// A folder of its own for the files one test makes (removed with the test's process).
std::string ScratchDir();
// Runs a shell command; true when it exits with status 0.
bool Run(const std::string& command);
// The picture a shell command writes to `pnmPath` as a netpbm file of any maximum value
// (brought to 255 with netpbm's pamdepth where needed); nothing when the command fails.
std::optional<RgbPicture> DecodeWithCommand(const std::string& command, const std::string& pnmPath);
// Runs a Python program with the imaging library; false when it fails or is unavailable.
bool RunPil(const std::string& program);

// Number of pixels that differ.
std::size_t DifferentPixels(const RgbPicture& a, const RgbPicture& b);
// True when the two pictures are the same up to their colours: every colour of `a` stands for
// exactly one colour of `b` and the reverse (for files whose colour table the reader chooses
// itself).
bool SameUpToColours(const RgbPicture& a, const RgbPicture& b);

} // namespace picture_test

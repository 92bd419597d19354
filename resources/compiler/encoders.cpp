/*
 * Serialises parsed menus, accelerator lists and text pictures into the byte layouts stored as
 * resource data. The encoders that can fail build their result in a local buffer and move it to
 * `out` as the last step, so after a failure `out` is unchanged and `problem` holds the reason.
 * encodeAccelerators has no failure path and relies on its caller to pass at least one entry.
 * Pictures go through checkRows first, which lets the pixel loops index the rows without further
 * bounds checks.
 */
#include "resources/compiler/encoders.h"

#include "platform/kernel/bytes.h"

namespace quillrc {

namespace {

void putWord(std::vector<BYTE>& out, WORD value) {
    BYTE b[2];
    bytes::putU16(b, value);
    out.insert(out.end(), b, b + 2);
}

void putText(std::vector<BYTE>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Writes one level depth first: the items of a popup follow directly after its text, and kEnd on
// the last item is what closes each level. A popup File with Open and Exit, then an item Help,
// gives File, Open, Exit + kEnd, Help + kEnd. On failure `out` is left half written, so the caller
// passes a scratch buffer.
bool encodeMenuLevel(const std::vector<MenuNode>& items, std::vector<BYTE>& out,
                     std::string& problem) {
    using namespace menu_template;
    if (items.empty()) {
        problem = "a menu or popup needs at least one item";
        return false;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuNode& item = items[i];
        WORD flags = item.flags;
        if (i + 1 == items.size()) flags |= kEnd;
        putWord(out, flags);
        // A popup record has no id: it is flags and text, where a plain item is flags, id and
        // text.
        if (!(item.flags & kPopup)) putWord(out, item.id);
        putText(out, item.text);
        if ((item.flags & kPopup) && !encodeMenuLevel(item.items, out, problem)) {
            // The innermost failing popup adds its name first. Outer levels then find that marker
            // and leave the message alone, so it names the popup nearest the problem.
            if (problem.find("popup \"") == std::string::npos) {
                problem += " (popup \"" + item.text + "\")";
            }
            return false;
        }
    }
    return true;
}

// The order of the tests matters: front() needs at least one row, and the width limit may look at
// the first row alone because all lengths are known to be equal by then.
bool checkRows(const std::vector<std::string>& rows, std::string& problem) {
    if (rows.empty()) {
        problem = "the picture has no rows";
        return false;
    }
    for (const std::string& row : rows) {
        if (row.size() != rows.front().size()) {
            problem = "the rows of the picture differ in length";
            return false;
        }
    }
    if (rows.front().empty() || rows.size() > 256 || rows.front().size() > 256) {
        problem = "a picture is 1 to 256 pixels wide and high";
        return false;
    }
    return true;
}

} // namespace

bool encodeMenu(const std::vector<MenuNode>& items, std::vector<BYTE>& out, std::string& problem) {
    std::vector<BYTE> bytesOut;
    putWord(bytesOut, 0); // version
    putWord(bytesOut, 0); // header size
    if (!encodeMenuLevel(items, bytesOut, problem)) return false;
    out = std::move(bytesOut);
    return true;
}

std::vector<BYTE> encodeAccelerators(const std::vector<ACCEL>& entries) {
    std::vector<BYTE> out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        BYTE flags = entries[i].fVirt;
        // Bit 0x80 marks the last entry. An empty list yields no bytes and therefore no end mark.
        if (i + 1 == entries.size()) flags |= 0x80;
        out.push_back(flags);
        putWord(out, entries[i].key);
        putWord(out, entries[i].cmd);
    }
    return out;
}

bool encodeCursor(const std::vector<std::string>& rows, int hotX, int hotY, std::vector<BYTE>& out,
                  std::string& problem) {
    if (!checkRows(rows, problem)) return false;
    const int width = static_cast<int>(rows.front().size());
    const int height = static_cast<int>(rows.size());
    // Whole bytes a row mean the masks need no padding: 32 pixels take exactly 4 bytes.
    if (width % 8 != 0) {
        problem = "a cursor is a multiple of 8 pixels wide";
        return false;
    }
    if (hotX < 0 || hotY < 0 || hotX >= width || hotY >= height) {
        problem = "the hot spot lies outside the cursor";
        return false;
    }
    // Bytes of one mask: a 32 x 32 cursor needs 32 / 8 * 32 = 128, and the result holds two masks
    // after four words.
    const std::size_t maskBytes = static_cast<std::size_t>(width / 8 * height);
    std::vector<BYTE> andMask(maskBytes, 0), xorMask(maskBytes, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bool andBit = false, xorBit = false;
            // The screen pixel is ANDed with the first bit and then XORed with the second: 1,0
            // keeps it, 0,0 gives black, 0,1 white and 1,1 inverts it.
            switch (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
            case '.':
                andBit = true;
                break;
            case '#':
                break;
            case 'o':
                xorBit = true;
                break;
            case '~':
                andBit = xorBit = true;
                break;
            default:
                problem = "cursor pixels are '.', '#', 'o' or '~'";
                return false;
            }
            // The leftmost pixel is the highest bit. In a cursor 16 wide, x = 10, y = 2 falls in
            // byte 2 * 2 + 1 = 5, bit 0x80 >> 2 = 0x20.
            std::size_t at = static_cast<std::size_t>(y * (width / 8) + x / 8);
            BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
            if (andBit) andMask[at] |= bit;
            if (xorBit) xorMask[at] |= bit;
        }
    }
    std::vector<BYTE> result;
    putWord(result, static_cast<WORD>(width));
    putWord(result, static_cast<WORD>(height));
    putWord(result, static_cast<WORD>(hotX));
    putWord(result, static_cast<WORD>(hotY));
    result.insert(result.end(), andMask.begin(), andMask.end());
    result.insert(result.end(), xorMask.begin(), xorMask.end());
    out = std::move(result);
    return true;
}

bool encodeIcon(const std::vector<std::string>& rows,
                const std::map<char, std::optional<std::uint32_t>>& colours, std::vector<BYTE>& out,
                std::string& problem) {
    if (!checkRows(rows, problem)) return false;
    std::vector<BYTE> result;
    putWord(result, static_cast<WORD>(rows.front().size()));
    putWord(result, static_cast<WORD>(rows.size()));
    for (const std::string& row : rows) {
        for (char c : row) {
            std::optional<std::uint32_t> colour;
            auto it = colours.find(c);
            // An entry found in the map wins even for '.', and may itself be empty, meaning
            // transparent.
            if (it != colours.end()) {
                colour = it->second;
            } else if (c != '.') {
                problem = std::string("no COLOR given for '") + c + "'";
                return false;
            }
            // A transparent pixel becomes 0, 0, 0, 0; the fourth byte is what tells it from black,
            // which is 0, 0, 0, 255.
            std::uint32_t rgb = colour.value_or(0);
            result.push_back(static_cast<BYTE>(rgb & 0xFF));         // blue
            result.push_back(static_cast<BYTE>((rgb >> 8) & 0xFF));  // green
            result.push_back(static_cast<BYTE>((rgb >> 16) & 0xFF)); // red
            result.push_back(colour ? 255 : 0);
        }
    }
    out = std::move(result);
    return true;
}

} // namespace quillrc

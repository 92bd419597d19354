/*
 * Unpacks the paper resource once and answers page setup's questions from that one copy. The first
 * call of PaperTable loads and parses the block; filling the combo box and looking up a row then
 * read the same vector, so a combo index serves as a row number. That match needs a combo box that
 * is empty before filling and does not sort its entries.
 */
#include "print/paper_table.h"

#include <cstring>

#include "platform/kernel/bytes.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

constexpr size_t kNumbersSize = 6; // code, width, height

// A combo box without a selection reports -1, so the sign is tested before the cast to size_t. The
// pointer stays good because the table never changes once loaded.
const PaperFormat* rowOf(int row) {
    const std::vector<PaperFormat>& table = PaperTable();
    if (row < 0 || static_cast<size_t>(row) >= table.size()) return nullptr;
    return &table[static_cast<size_t>(row)];
}

std::vector<PaperFormat> loadTable() {
    HINSTANCE module = platform::programInstance();
    HRSRC found = FindResource(module, "PAP", "PAP");
    if (!found) return {};
    HGLOBAL block = LoadResource(module, found);
    const auto* data = static_cast<const BYTE*>(LockResource(block));
    std::vector<PaperFormat> table;
    // Parsing copies the names into strings, so the rows outlive the block released below.
    if (data) table = ParsePaperTable(data, SizeofResource(module, found));
    UnlockResource(block);
    FreeResource(block);
    return table;
}

} // namespace

std::vector<PaperFormat> ParsePaperTable(const BYTE* data, size_t size) {
    std::vector<PaperFormat> table;
    size_t at = 0;
    while (data && at < size) {
        const void* end = std::memchr(data + at, 0, size - at);
        if (!end) break;
        const size_t length = static_cast<size_t>(static_cast<const BYTE*>(end) - (data + at));
        if (length == 0) break; // the closing record
        // With "A4" at offset 0 the length is 2, the numbers start at 3 and the next record at 9.
        const size_t numbers = at + length + 1;
        // The zero byte was found inside the data, so `numbers` is at most `size` and the
        // subtraction cannot wrap.
        if (size - numbers < kNumbersSize) break;
        PaperFormat f;
        f.name.assign(reinterpret_cast<const char*>(data + at), length);
        f.code = static_cast<std::int16_t>(bytes::getU16(data + numbers));
        f.widthMm = static_cast<std::int16_t>(bytes::getU16(data + numbers + 2));
        f.heightMm = static_cast<std::int16_t>(bytes::getU16(data + numbers + 4));
        table.push_back(std::move(f));
        at = numbers + kNumbersSize;
    }
    return table;
}

const std::vector<PaperFormat>& PaperTable() {
    // Loaded on the first call only; an empty result is kept too and not tried again.
    static const std::vector<PaperFormat> table = loadTable();
    return table;
}

int FillPaperCombo(HWND combo, std::int16_t code) {
    int selected = -1;
    const std::vector<PaperFormat>& table = PaperTable();
    for (size_t i = 0; i < table.size(); ++i) {
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(table[i].name.c_str()));
        // The first row wins when several share the code.
        if (selected < 0 && table[i].code == code) selected = static_cast<int>(i);
    }
    // An index of -1 clears the selection.
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    return selected;
}

bool PaperSizeOfRow(int row, std::int16_t& widthMm, std::int16_t& heightMm) {
    const PaperFormat* f = rowOf(row);
    if (!f) return false;
    widthMm = f->widthMm;
    heightMm = f->heightMm;
    return true;
}

bool PaperCodeOfRow(int row, std::int16_t& code) {
    const PaperFormat* f = rowOf(row);
    if (!f) return false;
    code = f->code;
    return true;
}

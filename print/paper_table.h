// The paper formats offered by page setup: the rows of the "PAP" resource, each a name, the
// printer interface's paper size code and the portrait size in whole millimetres. The combo box
// index of page setup is the row number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"

struct PaperFormat {
    std::string name;
    std::int16_t code = 0;
    std::int16_t widthMm = 0;
    std::int16_t heightMm = 0;
};

constexpr std::int16_t kUserDefinedPaper = 256;

// The rows of a table in the resource's form, up to the record with an empty name; a record cut
// short ends the table there.
std::vector<PaperFormat> ParsePaperTable(const BYTE* data, size_t size);
// The program's table (empty when the resource is missing).
const std::vector<PaperFormat>& PaperTable();

// Fills the combo box with every name in order and selects the row with `code` (no selection
// when no row has it). Returns the row selected, -1 for none.
int FillPaperCombo(HWND combo, std::int16_t code);
// Width and height of row i; false (outputs unchanged) when there is no such row.
bool PaperSizeOfRow(int row, std::int16_t& widthMm, std::int16_t& heightMm);
// The paper size code of row i; false when there is no such row.
bool PaperCodeOfRow(int row, std::int16_t& code);

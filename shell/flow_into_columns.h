// "Text einformatieren" (112): a text file poured into 1 to 8 columns of fixed-height flow boxes
// per page, from the current page on, making pages as it goes.
#pragma once

#include "platform/kernel/wintypes.h"

namespace columnflow {
constexpr int kMaxColumns = 8;
constexpr LONG kColumnGap = 200;     // 2 mm right of every column
constexpr LONG kMinColumnSize = 500; // narrower or lower columns are refused (5 mm)
constexpr int kMaxEmptyBoxes = 3;    // boxes in a row that took nothing end the pour
} // namespace columnflow

enum class PourEnd {
    Complete,   // the text fits into the boxes made
    Cancelled,  // Esc: the rest stays in the last box
    NoLine,     // columns that cannot take a single line: the rest stays in the last box
    NoRoom,     // the type area is too small for the columns: nothing was made
    NoMemory,   // a box could not be made: the rest stays in the last box
};

struct PourResult {
    PourEnd end = PourEnd::Complete;
    int boxes = 0;
    LONG firstPage = 0;
    LONG lastPage = 0;
};

// The "Fließkästen" choice: the columns stay chained on each page (true), or each box is cut
// off its chain once its text has flowed in. Kept for the program's run.
bool& ColumnsStayChained();

// Pours `text` (ANSI, zero-terminated; the block stays the caller's) into `columns` columns of
// the type area from the current page of the document of `view` on. The progress shows in the
// caption; Esc ends the pour.
PourResult PourIntoColumns(HWND view, HGLOBAL text, int columns);

// The column count a dialog entry stands for: 1 to 8, anything else 1.
int ColumnCountOf(const char* entry);

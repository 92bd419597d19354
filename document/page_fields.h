// The text of field boxes: page numbers, times and dates, computed for the current page.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

namespace fieldkind {
constexpr BYTE kPageNumber = 1; // "%ld"
constexpr BYTE kDashedPageNumber = 2; // "- %ld -"
constexpr BYTE kShortTime = 3;
constexpr BYTE kLongTime = 4;
constexpr BYTE kShortDate = 5;
constexpr BYTE kLongDate = 6;
constexpr BYTE kLongDateToo = 7;
constexpr BYTE kPageText = 107; // a master box whose text each page keeps for itself
} // namespace fieldkind

// The page number a field box shows on the current page: ordinary pages count from the
// document's first page number, master pages and page 0 show their own number; on the right
// half of a spread (or from a master of the partner page, arg 2) it is one more.
LONG FieldPageNumber(const BYTE* record, WORD arg);
// The text of a field box of kinds 1 to 7 (empty for other kinds); true in *clock when the
// field shows the time and needs the field clock.
std::string PageFieldText(const BYTE* record, WORD arg, bool* clock);

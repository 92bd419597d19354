// The program's part of the print dialog: the print flags the hook of "MYPRINTDL" keeps (range,
// duplex halves, reverse order, marks, separation and its plates) and the remembered range.
#pragma once

#include "platform/kernel/wintypes.h"
#include "print/print_job.h"

// Application-wide, kept from one print to the next.
struct PrintSettings {
    WORD flags = 0; // printflag bits
    bool reverseOrder = false;
    HWND rangeWindow = 0; // the document window the remembered range belongs to
    PrintRange range;
};
PrintSettings& PrintState();

// What the hook needs of the document being printed.
struct PrintDocumentInfo {
    LONG firstPage = 1;
    LONG lastPage = 1;
    LONG currentPage = 1;
    bool facingPages = false;
};
// Set before the dialog runs.
void SetPrintDocumentInfo(const PrintDocumentInfo& info);

// PRHOOK: handles the program's controls of "MYPRINTDL" and the range choices; non-zero when
// the message was handled.
UINT PrintDialogHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

namespace myprintdl {
constexpr int kCurrentPageBox = 144;
constexpr int kDuplexBox = 135;
constexpr int kOddOnlyBox = 134;
constexpr int kEvenOnlyBox = 133;
constexpr int kReverseBox = 406;
constexpr int kPunchMarksBox = 146;
constexpr int kCropMarksBox = 140;
constexpr int kSeparationBox = 418;
constexpr int kCyanBox = 420;
constexpr int kMagentaBox = 421;
constexpr int kYellowBox = 422;
constexpr int kBlackBox = 423;
} // namespace myprintdl

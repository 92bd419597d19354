// Page setup of the current document: the dialog "PAPIER" (paper format, orientation, first
// page number, page mode, margin display and mirroring, band-page limits, margins) and the
// document geometry it writes. The caller stores the current page before the values are taken
// over and enters it again afterwards, since they change the page's layout.
#pragma once

#include <cstdint>

#include "document/records.h"
#include "platform/kernel/wintypes.h"

struct PageSetupValues {
    std::int16_t bandLimitX = 1;
    std::int16_t bandLimitY = 1;
    bool showPageEdges = false;
    bool mirrorMargins = false;
    int paperRow = -1; // row of the paper table; -1 leaves the paper code as it is
    std::int16_t firstPageNumber = 1;
    // Whole millimetres; 0 leaves that size or margin as it is.
    LONG widthMm = 0;
    LONG heightMm = 0;
    LONG leftMm = 0;
    LONG rightMm = 0;
    LONG topMm = 0;
    LONG bottomMm = 0;
    WORD pageMode = doc::kSinglePages;
};

// The values the dialog shows for a document when it opens.
PageSetupValues PageSetupValuesOf(const DocumentRecord& d);
// Takes the values over into the document record.
void ApplyPageSetup(DocumentRecord& d, const PageSetupValues& v);
// True when the values leave a type area of at least 1 mm across and down.
bool LeavesTypeArea(const DocumentRecord& d, const PageSetupValues& v);

// The largest printable width and height over all papers of a printer (each on its own), in
// whole millimetres; `known` is false when the printer offers fewer than two papers.
struct PrinterPaperLimits {
    bool known = false;
    LONG widthMm = 0;
    LONG heightMm = 0;
};
// The limits of the default printer; unknown without a printer.
PrinterPaperLimits DefaultPrinterPaperLimits();
// Whether a type area fits the limits: its smaller side within the smaller maximum and its
// larger side within the larger one. Unknown limits let everything pass.
bool PaperFits(const PrinterPaperLimits& limits, LONG typeWidthMm, LONG typeHeightMm);
bool CheckPrinterPaper(LONG typeWidthMm, LONG typeHeightMm);

// Runs "PAPIER" for the current document; true on OK, with the values accepted in `accepted`.
bool RunPageSetupDialog(HWND owner, PageSetupValues& accepted);

// The control ids of "PAPIER".
namespace papier {
constexpr int kFormat = 429;
constexpr int kWidth = 430;
constexpr int kHeight = 431;
constexpr int kDefine = 460;
constexpr int kPortrait = 132;
constexpr int kLandscape = 443;
constexpr int kFirstPage = 446;
constexpr int kNoPages = 103;
constexpr int kSinglePages = 121;
constexpr int kDoublePages = 122;
constexpr int kShowEdges = 127;
constexpr int kMirror = 128;
constexpr int kBandsAcross = 126;
constexpr int kBandsAcrossMax = 461;
constexpr int kBandsDown = 125;
constexpr int kBandsDownMax = 463;
constexpr int kLeft = 451;
constexpr int kRight = 453;
constexpr int kTop = 455;
constexpr int kBottom = 457;
constexpr int kPrinter = 459;
} // namespace papier

// Messages of page setup.
constexpr UINT kPaperNotSupportedMessage = 56;
constexpr UINT kTypeAreaTooSmallMessage = 62;

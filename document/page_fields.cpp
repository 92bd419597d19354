/*
 * Computes what a field box shows from the style of its record and the state of the open document.
 * Page numbers depend on the current page and the side of the spread; times and dates are
 * formatted afresh at each call, so text kept by a caller goes stale.
 */
#include "document/page_fields.h"

#include <cstdio>
#include <cstdlib>

#include "document/dispatch.h"
#include "document/document.h"
#include "document/pages.h"
#include "foundation/date_time.h"

LONG FieldPageNumber(const BYTE* record, WORD arg) {
    const DocumentRecord& d = Doc();
    const LONG p = d.currentPage.number;
    LONG shown = p;
    // A first number of 0 counts as 1. Page 3 shows 7 when the first number is 5, and 3 when it is
    // 0.
    if (p > 0) shown = p + ((d.firstPageNumber == 0 ? 1 : d.firstPageNumber) - 1);
    if (d.pageMode == doc::kDoublePages) {
        const bool rightHalf = obj::bounds(record).left >= SpreadSplitX();
        if (rightHalf || arg == objmsg::kShowFromPartnerMaster) shown += 1;
    }
    return shown;
}

std::string PageFieldText(const BYTE* record, WORD arg, bool* clock) {
    if (clock) *clock = false;
    // Zero-filled, so a kind without a case returns an empty string.
    char text[80] = {};
    switch (obj::style(record)) {
    case fieldkind::kPageNumber:
        std::snprintf(text, sizeof text, "%ld", std::labs(FieldPageNumber(record, arg)));
        break;
    case fieldkind::kDashedPageNumber:
        std::snprintf(text, sizeof text, "- %ld -", std::labs(FieldPageNumber(record, arg)));
        break;
    case fieldkind::kShortTime:
    case fieldkind::kLongTime:
        if (clock) *clock = true;
        FormatDateTime(text, sizeof text,
                       obj::style(record) == fieldkind::kShortTime ? kTimeWithoutSeconds
                                                                    : kTimeWithSeconds);
        break;
    case fieldkind::kShortDate:
        FormatDateTime(text, sizeof text, kShortDate);
        break;
    case fieldkind::kLongDate:
    case fieldkind::kLongDateToo:
        FormatDateTime(text, sizeof text, kLongDate);
        break;
    default:
        break;
    }
    return text;
}

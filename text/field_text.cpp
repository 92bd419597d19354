/*
 * Rewrites a field box's text with what its field yields for the page, and leaves the box alone
 * when both already agree. Boxes in the page-text style are passed on to LoadPageTextFor instead.
 * The helpers that read and replace a box's text also serve the page-text code, which gets them as
 * callbacks.
 */
#include "text/field_text.h"

#include <cstring>
#include <string>

#include "document/document.h"
#include "document/page_fields.h"
#include "document/page_texts.h"
#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/timers.h"
#include "text/storage.h"

namespace text {

namespace {

constexpr UINT kFieldClockTimer = 2;
constexpr UINT kFieldClockPeriod = 1000;

std::string currentText(HGLOBAL state) {
    if (!state) return {};
    HGLOBAL chars = 0, runs = 0;
    std::string out;
    if (ExtractText(state, &chars, &runs) && chars) {
        if (const char* p = static_cast<const char*>(GlobalLock(chars))) out = p;
        GlobalUnlock(chars);
    }
    FreeBlock(chars);
    FreeBlock(runs);
    return out;
}

void replaceAll(HGLOBAL state, const char* text) {
    // The selection spans the whole text, so the replacement leaves nothing of the old text
    // behind.
    SetSelection(state, 0, TextLength(state));
    ReplaceSelection(state, text, 0, kReplaceQuiet);
}

} // namespace

LONG RefreshFieldText(BYTE* record, WORD arg) {
    const HGLOBAL state = obj::dataHandle(record);
    if (!state) return 0;
    bool clock = false;
    const std::string field = PageFieldText(record, arg, &clock);
    // Setting the same timer id on the same window restarts that timer, so several clock fields
    // share one.
    if (clock && Doc().viewWindow) SetTimer(Doc().viewWindow, kFieldClockTimer, kFieldClockPeriod, nullptr);
    if (obj::style(record) == fieldkind::kPageText) return LoadPageTextFor(record, arg) ? 1 : 0;
    if (currentText(state) == field) return 0;
    replaceAll(state, field.c_str());
    return 1;
}

void InstallFieldText() {
    PageTextAccess a;
    a.boxText = [](const BYTE* box) { return currentText(obj::dataHandle(box)); };
    a.setBoxText = [](BYTE* box, const char* text) {
        if (HGLOBAL state = obj::dataHandle(box)) replaceAll(state, text);
    };
    SetPageTextAccess(a);
}

} // namespace text

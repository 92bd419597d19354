// Search and replace over the text boxes of the current page, or of all pages, in the order of
// the page's object chain: the dialog "SEARCHDLG" (400) and the repeat commands 401, 402, 403
// and 405, which search again for the last search text.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/wintypes.h"

namespace text {

constexpr UINT kSearchDialogCommand = 400;
constexpr UINT kFindDown = 401;
constexpr UINT kFindUp = 402;
constexpr UINT kFindFromStart = 403;
constexpr UINT kFindFromEnd = 405;

// Search options
constexpr WORD kSearchCaseSensitive = 0x01; // "Groß-/Kleinschreibung beachten"
constexpr WORD kSearchWholeWords = 0x02;    // "Nur Wort"
constexpr WORD kSearchAutomatic = 0x04;     // "Automatisch": replace without asking
constexpr WORD kSearchAllPages = 0x08;      // "über alle Seiten"

constexpr std::size_t kSearchTextMax = 127;

// The texts and options of the last search; they live as long as the program runs.
struct SearchSettings {
    std::string searchText; // ANSI
    std::string replaceText;
    WORD options = 0;
};
SearchSettings& Searching();

// The match of `needle` in `text` for a search of `kind` (401 on from the selection, 402 back
// from it, 403 from the start, 405 back from the end) given the selection [first, first +
// selLength): the position, or -1. A match that is already selected is passed over.
LONG FindInText(const char* text, LONG length, LONG selFirst, LONG selLength, UINT kind,
                std::string_view needle, WORD options);

// Results of SearchText
constexpr int kSearchNothing = 0;
constexpr int kSearchFound = 1;     // without replacing
constexpr int kSearchCancelled = 2; // the question was cancelled, or Esc ended the walk
// Searches (kind 401 ... 405) through the boxes in search order; with `replace` each match is
// replaced (after the question unless "Automatisch") and the result is the number of
// replacements, or kSearchCancelled. `fromDialog` starts on the lowest page with all pages.
int SearchText(UINT kind, bool replace, bool fromDialog);
// The number of replacements the last replacing search made (also when it was cancelled).
int LastReplacementCount();
// Whether a search is walking through the boxes now.
bool SearchRunning();

// 400, 401, 402, 403 and 405; false for other ids.
bool SearchCommand(UINT id);
// 401, 402, 403 and 405 while a box is being edited: a beep when nothing is found.
void RepeatSearch(UINT id);

// How the search shows another page: quietly (entered for reading, without the page history
// or a redraw) while it walks, or as the user's page commands do when a match is to be seen.
// Without one the page is left and entered directly.
using SearchPageVisitor = void (*)(LONG page, bool show);
void SetSearchPageVisitor(SearchPageVisitor visitor);

} // namespace text

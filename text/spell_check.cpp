/*
 * Walks the words of a text box, looks each up in the user's dictionary and asks about the unknown
 * ones in a modal dialog. SpellCheck opens the dictionary, chooses the box and range, and hands
 * both to walkWords, which calls askAbout for an unknown word. askAbout passes its question to the
 * dialog procedure through g_question, then stores the answer and may replace the word, moving the
 * end of the range with it. The add-or-ignore choice and the ignored words outlast a single check,
 * while the dictionary is opened and closed within it.
 */
#include "text/spell_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/controls.h"
#include "platform/user/instance.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "text/editing.h"
#include "text/spell_words.h"
#include "text/storage.h"
#include "text/text_messages.h"
#include "text/word_store.h"

namespace text {
namespace {

constexpr UINT kCheckedWords = 60;      // "Rechtschreibung überprüft in %ld Worten!"
constexpr UINT kCheckedAndAdded = 61;   // "... %ld Wörter neu ins Wörterbuch aufgenommen."
constexpr UINT kNoDictionary = 66;      // "Das Wörterbuch QUILL4.WB wurde nicht gefunden! ..."
constexpr UINT kDamagedDictionary = 67; // "Das Wörterbuch %s ist beschädigt ..."
constexpr UINT kUnsavedDictionary = 68; // "Das Wörterbuch %s kann nicht gesichert werden!"
constexpr UINT kBeepDefault = 0xFFFFFFFF;
constexpr int kAddedBeepLimit = 10;
constexpr std::size_t kSuggestions = 10;

// Controls of "ORT"
constexpr int kWordText = 154;
constexpr int kChangeCombo = 404;
constexpr int kAddButton = 403;
constexpr int kIgnoreButton = 401;
constexpr int kNotFoundGroup = 406;
constexpr int kFoundText = 411;

// The words ignored for this run, and the choice between adding and ignoring.
WordStore& ignored() {
    // Built on the first call and kept between checks, so a word ignored in one check is passed
    // over in the next until ForgetIgnoredWords empties the store.
    static WordStore store = EmptyStore();
    return store;
}
// Kept from one question to the next, also across checks: the dialog opens with the button chosen
// last.
bool g_addToDictionary = false;

int message(UINT id, UINT style, const std::string& argument = {}) {
    return ShowStringMessage(Doc().frameWindow, id, style, argument.c_str());
}

// The user's dictionary, opened; false (after saying why) when there is none to use.
bool openDictionary(WordStore& store) {
    // On first use this also creates the user's copy, so an empty path means that no copy exists
    // and none could be made.
    const std::string path = UserDictionary();
    if (path.empty()) {
        message(kNoDictionary, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    switch (OpenStore(path, store)) {
    case StoreOpened::kOpened:
        return true;
    case StoreOpened::kDamaged: {
        // The damaged file stays as it is unless the user takes the installed one instead.
        const std::string installed = InstalledDictionary();
        // The test for an installed dictionary comes first, so the user is only asked when there
        // is something to copy.
        if (installed.empty() ||
            message(kDamagedDictionary, MB_YESNO | MB_ICONQUESTION, path) != IDYES)
            return false;
        if (!CopyInstalledDictionary(path)) {
            message(kUnsavedDictionary, MB_OK | MB_ICONEXCLAMATION, path);
            return false;
        }
        // The fresh copy gets one attempt; if it does not open either, the check ends instead of
        // asking again.
        return OpenStore(path, store) == StoreOpened::kOpened;
    }
    default:
        message(kNoDictionary, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
}

// ---- The dialog "ORT"
// ---------------------------------------------------------------------------------

struct Question {
    // Not owned: points to the dictionary in the Check of the running SpellCheck, which outlives
    // the dialog.
    const WordStore* dictionary;
    std::string word;   // as found in the text
    std::string answer; // the word taken with OK
};
// Set only while DialogBox runs in askAbout. The dialog procedure uses it without a null test, so
// the dialog must not be opened any other way.
Question* g_question = nullptr;

std::string comboText(HWND dialog) {
    // Room for the 255 characters the combo box accepts and the closing zero.
    char text[256] = {};
    GetDlgItemText(dialog, kChangeCombo, text, sizeof text);
    return text;
}

// A known word shows "Wort im Wörterbuch gefunden" instead of the two choices.
void showWhetherKnown(HWND dialog) {
    // The ignore list is left out: only a word in the dictionary itself makes the choice between
    // adding and ignoring pointless.
    const bool known = WordKnown(*g_question->dictionary, nullptr, comboText(dialog));
    const int choices = known ? SW_HIDE : SW_SHOW;
    ShowWindow(GetDlgItem(dialog, kAddButton), choices);
    ShowWindow(GetDlgItem(dialog, kIgnoreButton), choices);
    ShowWindow(GetDlgItem(dialog, kNotFoundGroup), choices);
    ShowWindow(GetDlgItem(dialog, kFoundText), known ? SW_SHOW : SW_HIDE);
}

// The result leaves in two parts: the button as the value of EndDialog, the chosen word in
// g_question->answer.
BOOL CALLBACK ORTPROC(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        SetDlgItemText(dialog, kWordText, g_question->word.c_str());
        SendDlgItemMessage(dialog, kChangeCombo, CB_LIMITTEXT, 255, 0);
        for (const std::string& s :
             SpellingSuggestions(*g_question->dictionary, g_question->word, kSuggestions))
            SendDlgItemMessage(dialog, kChangeCombo, CB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(s.c_str()));
        // No entry is chosen yet: the first arrow key down takes the first suggestion.
        SendDlgItemMessage(dialog, kChangeCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        // Must follow CB_SETCURSEL, because removing the selection with -1 also clears the edit
        // field.
        SetDlgItemText(dialog, kChangeCombo, g_question->word.c_str());
        CheckRadioButton(dialog, kIgnoreButton, kAddButton,
                         g_addToDictionary ? kAddButton : kIgnoreButton);
        showWhetherKnown(dialog);
        return TRUE;
    }
    case WM_COMMAND: {
        // Controls tell their notification in the high word of lParam.
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(lParam);
        if (id == kChangeCombo && (code == CBN_EDITCHANGE || code == CBN_SELCHANGE)) {
            showWhetherKnown(dialog);
            return TRUE;
        }
        if ((id == kAddButton || id == kIgnoreButton) && code == BN_CLICKED) {
            // Remembered at the click, so the choice stays for the next question even if this
            // dialog is cancelled.
            g_addToDictionary = id == kAddButton;
            return FALSE; // the automatic button checks itself
        }
        if (id == IDOK) {
            g_addToDictionary = IsDlgButtonChecked(dialog, kAddButton) != 0;
            // Read before EndDialog, while the controls still exist.
            g_question->answer = comboText(dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// ---- The walk through the words ---------------------------------------------------------------

std::string withoutHyphens(std::string word) {
    // "Haus-bau" becomes "Hausbau"; an underscore stays.
    word.erase(std::remove(word.begin(), word.end(), '-'), word.end());
    return word;
}

// A mouse button or key pressed between two words ends the check.
bool interrupted() {
    MSG m;
    // PM_REMOVE takes the key press or click out of the queue, so it stops the check without also
    // acting on the text.
    return PeekMessage(&m, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE) ||
           PeekMessage(&m, 0, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE) ||
           PeekMessage(&m, 0, WM_RBUTTONDOWN, WM_RBUTTONDOWN, PM_REMOVE);
}

// The box to check: the edited one, else the first text box of the current page.
HGLOBAL boxToCheck() {
    if (EditedText()) return EditedText();
    // A box that cannot be opened for editing is passed over and the search goes on with the next
    // record.
    for (BYTE* r = ChainFirst(Doc().currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::type(r) == obj::kTextBox && BeginEditingRecord(r))
            return EditedText();
    return 0;
}

// Only kFinished restores the selection and reports the counts; kInterrupted beeps and kCancelled
// ends quietly.
enum class Outcome { kFinished, kCancelled, kInterrupted };

// The state of one run. SpellCheck opens the dictionary in it and must close it again.
struct Check {
    WordStore dictionary;
    HGLOBAL state = 0;
    LONG checked = 0;
    LONG added = 0;
};

// Asks about one unknown word at [start, end); false when the check is to end.
bool askAbout(Check& c, LONG start, LONG& end, LONG& rangeEnd) {
    ActivateText(c.state);
    // The word is copied, so the question does not depend on the text buffer while the dialog runs
    // its own message loop.
    Question q{
        &c.dictionary, std::string(ActiveText().charPtr + start, ActiveText().charPtr + end), {}};
    SelectText(c.state, start, end, 0);
    ScrollToCaret(0);
    g_question = &q;
    HWND view = ActiveText().window;
    const int result = DialogBox(platform::programInstance(), "ORT", Doc().frameWindow, ORTPROC);
    g_question = nullptr;
    if (IsWindow(view)) SelectDocument(view);
    // Editing may have ended while the dialog was open; then there is no text left to change.
    if (result != IDOK || !EditedText()) return false;
    const std::string answer = q.answer;
    const std::string key = EncodeWord(answer);
    // An answer the dictionary already knows is neither stored nor counted, for example when the
    // user picked a suggestion.
    if (!key.empty() && !StoreFind(c.dictionary, key)) {
        if (g_addToDictionary) {
            if (StoreAdd(c.dictionary, key)) ++c.added;
        } else {
            StoreAdd(ignored(), key);
        }
    }
    // Hyphens do not count as a change: "Haus-bau" answered with "Hausbau" leaves the text alone.
    // An answer with nothing but hyphens, or an empty one, never deletes the word.
    if (withoutHyphens(answer) != withoutHyphens(q.word) && !withoutHyphens(answer).empty()) {
        const std::string replacement = withoutHyphens(answer);
        // Selected again, since the replacement acts on the current selection and the dialog came
        // in between.
        SelectText(c.state, start, end, 0);
        ReplaceEditedSelection(replacement.c_str(), 0, kReplaceInteractive);
        // Both ends move along with the text: 7 characters in place of 5 give a change of 2, so
        // the walk goes on right behind the new word and still stops at the same last word.
        const LONG change = static_cast<LONG>(replacement.size()) - (end - start);
        end += change;
        rangeEnd += change;
    }
    return true;
}

Outcome walkWords(Check& c, LONG from, LONG rangeEnd) {
    LONG p = from;
    for (;;) {
        // State, pointer and length are fetched anew in each pass, because the last question may
        // have changed the text.
        ActivateText(c.state);
        const TextState& t = ActiveText();
        const char* chars = reinterpret_cast<const char*>(t.charPtr);
        WordSpan w;
        // NextWord sees the text as ending at rangeEnd, so a word cut by the end of the selection
        // is checked only up to there, while one cut by its start is taken from its first letter.
        if (p >= rangeEnd || !NextWord(chars, std::min(t.length, rangeEnd), p, w))
            return Outcome::kFinished;
        // Counts every word found, also those whose length keeps them from being looked up.
        ++c.checked;
        LONG end = w.end;
        const long length = w.end - w.start;
        const std::string_view word(chars + w.start, static_cast<std::size_t>(length));
        if (WordIsLookedUp(length) && !WordKnown(c.dictionary, &ignored(), word)) {
            if (!askAbout(c, w.start, end, rangeEnd)) return Outcome::kCancelled;
        }
        // end, not w.end: askAbout has corrected it if the word was replaced.
        p = end;
        if (interrupted()) return Outcome::kInterrupted;
    }
}

} // namespace

void SpellCheck() {
    Check c;
    if (!openDictionary(c.dictionary)) return;
    c.state = boxToCheck();
    if (!c.state) {
        CloseStore(c.dictionary);
        return;
    }
    SyncTextGeometry(c.state);
    ActivateText(c.state);
    // Kept in their own order, so that the selection can be restored with the same moving end;
    // only from and to are sorted. Anchor 12 and moving end 4 check 4 to 12.
    const LONG anchor = ActiveText().selStart, moving = ActiveText().selEnd;
    const LONG from = std::min(anchor, moving);
    const LONG to = anchor != moving ? std::max(anchor, moving) : ActiveText().length;
    HWND view = ActiveText().window;
    if (view) SetCapture(view);
    const Outcome outcome = walkWords(c, from, to);
    if (view) ReleaseCapture();
    // After a cancelled or interrupted check the selection stays where the last question left it.
    if (outcome == Outcome::kFinished && EditedText() == c.state)
        SelectText(c.state, anchor, moving, 0);
    // Copied before the store is closed, so the messages do not depend on what CloseStore leaves
    // behind.
    const std::string path = c.dictionary.path;
    const LONG checked = c.checked, added = c.added;
    // Comes before the outcome is tested: words added before a cancel or an interruption go
    // through the same closing.
    if (!CloseStore(c.dictionary)) message(kUnsavedDictionary, MB_OK | MB_ICONEXCLAMATION, path);
    if (outcome == Outcome::kInterrupted) MessageBeep(kBeepDefault);
    if (outcome != Outcome::kFinished) return;
    // Ten added words stay silent, the eleventh brings the beep.
    if (added > kAddedBeepLimit) MessageBeep(kBeepDefault);
    // Both counts are passed either way; the text without additions has a place for the first
    // only.
    ShowStringMessage(Doc().frameWindow, added ? kCheckedAndAdded : kCheckedWords,
                      MB_OK | MB_ICONINFORMATION, static_cast<long>(checked),
                      static_cast<long>(added));
}

// True means that the id belongs to this command, even if the check could not start or was
// cancelled.
bool SpellCheckCommand(UINT id) {
    if (id < kSpellCheckFirst || id > kSpellCheckLast) return false;
    SpellCheck();
    return true;
}

void ForgetIgnoredWords() {
    ignored() = EmptyStore();
}

} // namespace text

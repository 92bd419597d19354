// Scripted answers for dialogs.
#include <algorithm>
#include <cctype>
#include <deque>
#include <map>

#include "platform/dialogs/dialog.h"
#include "platform/harness/harness.h"

namespace harness {
namespace {

struct DialogScripts {
    // Keyed by the template name in lower case, so lookups ignore case.
    std::map<std::string, std::deque<std::function<void(HWND)>>> scripts;
    std::vector<std::string> shown;
    bool real = false;
    // Stays set through a reset, as the observer is registered once.
    bool installed = false;
};

DialogScripts& scripts() {
    static auto* s = new DialogScripts;
    return *s;
}

// tolower needs a value in the range of unsigned char; a negative char would be undefined.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Called by the layer for each dialog shown. The name is logged as given, before any script runs.
void dialogShown(HWND dialog, const std::string& name) {
    DialogScripts& s = scripts();
    s.shown.push_back(name);
    auto& queue = s.scripts[lower(name)];
    if (!queue.empty()) {
        // The script leaves the queue before it runs, because it may open the same template again
        // and that dialog must get the next script.
        auto script = std::move(queue.front());
        queue.pop_front();
        script(dialog);
        return;
    }
    if (s.real || !platform::dialogs::isModalDialog(dialog)) return;
    fail("dialog \"" + name + "\" shown without a scripted answer");
    // If the failure handler returned, this keeps the modal loop from waiting for input that never
    // comes.
    EndDialog(dialog, IDCANCEL);
}

void install() {
    if (scripts().installed) return;
    platform::dialogs::setDialogObserver(dialogShown);
    scripts().installed = true;
}

} // namespace

void onDialog(const std::string& name, std::function<void(HWND)> script) {
    install();
    scripts().scripts[lower(name)].push_back(std::move(script));
}

void useRealDialogs(bool real) {
    install();
    scripts().real = real;
}

int pendingDialogScripts() {
    int n = 0;
    for (const auto& [name, queue] : scripts().scripts)
        n += static_cast<int>(queue.size());
    return n;
}

const std::vector<std::string>& shownDialogs() {
    return scripts().shown;
}

void clickDialogItem(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        fail("dialog has no control " + std::to_string(id));
        return;
    }
    // Sent, not posted, so the parent has handled the click on return, and the dialog may already
    // have ended.
    SendMessage(control, BM_CLICK, 0, 0);
}

void resetDialogScripts() {
    DialogScripts& s = scripts();
    s.scripts.clear();
    s.shown.clear();
    s.real = false;
    // Registers the observer even for tests that queue no script, so their unexpected dialogs are
    // noticed too.
    install();
}

} // namespace harness

/*
 * Walks the top-level windows from the top of the Z order and picks out document frames by their
 * window procedure, either to return handles or to send them a message. Both walks use the same
 * test, so a change to it affects the lookups and the message sending alike.
 */
#include "shell/document_windows.h"

#include "document/document.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "shell/document_frame.h"

bool IsDocumentFrame(HWND hwnd) {
    if (!IsWindow(hwnd) || GetParent(hwnd) != 0) return false;
    return GetWindowLongPtr(hwnd, GWL_WNDPROC) == reinterpret_cast<LONG_PTR>(&DOCUPROC);
}

HWND TopmostDocumentWindow() {
    for (HWND w = GetTopWindow(0); w; w = GetNextWindow(w, GW_HWNDNEXT))
        if (IsDocumentFrame(w)) return w;
    return 0;
}

std::vector<HWND> DocumentFramesInZOrder() {
    std::vector<HWND> frames;
    for (HWND w = GetTopWindow(0); w; w = GetNextWindow(w, GW_HWNDNEXT))
        if (IsDocumentFrame(w)) frames.push_back(w);
    return frames;
}

HWND ViewOfFrame(HWND frame) {
    HWND view = static_cast<HWND>(GetWindowWord(frame, 0));
    return IsWindow(view) ? view : 0;
}

LRESULT ForEachDocumentWindow(UINT msg, WPARAM wParam, LPARAM lParam, bool all) {
    HWND previous = CurrentDocumentView();
    LRESULT answer = 0;
    // Collected first: the windows may change while the messages are handled.
    for (HWND frame : DocumentFramesInZOrder()) {
        if (!IsWindow(frame)) continue;
        HWND target = msg == WM_COMMAND ? ViewOfFrame(frame) : frame;
        // A frame without a live view gets no WM_COMMAND and leaves the answer as it was.
        if (!target) continue;
        answer = SendMessage(target, msg, wParam, lParam);
        if (answer != 0 && !all) break;
    }
    // Handling the messages may have destroyed the earlier view, so it is tested again before
    // being selected.
    if (msg != WM_CLOSE && previous && IsWindow(previous)) SelectDocument(previous);
    return answer;
}

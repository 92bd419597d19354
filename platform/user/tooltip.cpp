#include "platform/user/tooltip.h"

#include <QToolTip>

#include "platform/kernel/codepage.h"
#include "platform/user/cursors.h"
#include "platform/user/qt_bridge.h"
#include "platform/user/window_record.h"

namespace {
// The text this program asked for; Qt fades a hidden tip out a moment later, and hides it by
// itself when the pointer leaves its area.
QString shown;
} // namespace

void ShowToolTip(HWND hwnd, const RECT& area, const char* text) {
    platform::WindowRecord* w = platform::findWindow(hwnd);
    if (!w || !w->widget || !text || !*text) return;
    POINT pointer{};
    GetCursorPos(&pointer);
    const RECT client = platform::clientRectInWindow(*w);
    const QRect inWidget(client.left + area.left, client.top + area.top, area.right - area.left,
                         area.bottom - area.top);
    const QString tip = QString::fromStdString(codepage::utf8FromAnsi(text));
    // Qt would keep a tip whose text did not change where it is; a new button gets a new place.
    if (QToolTip::isVisible() && QToolTip::text() != tip) QToolTip::hideText();
    QToolTip::showText(QPoint(pointer.x, pointer.y), tip, w->widget, inWidget);
    shown = tip;
}

void HideToolTip() {
    shown.clear();
    if (QToolTip::isVisible()) QToolTip::hideText();
}

std::string VisibleToolTip() {
    return !shown.isEmpty() && QToolTip::isVisible() && QToolTip::text() == shown
               ? shown.toStdString()
               : std::string();
}

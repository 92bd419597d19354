// "scrollbar": the control reports what the user asks for (line, page, thumb) and moves only
// when the program sets its position, as the classic control does.
#include <QScrollBar>

#include "platform/user/controls_internal.h"

namespace platform::controls {
namespace {

// Null when the window is unknown or its widget is of another kind, which isScrollControl uses as
// its test.
QScrollBar* bar(HWND hwnd) {
    return qobject_cast<QScrollBar*>(innerWidget(hwnd));
}

WPARAM codeFor(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    // The caller filters out SliderMove and SliderNoAction, so the named cases cover the actions
    // that arrive here.
    default:
        return SB_THUMBTRACK;
    }
}

void post(HWND hwnd, WPARAM code, int pos) {
    PostMessage(hwnd, kUserNotify, code, pos);
}

} // namespace

// The bar's signals are posted to the control as kUserNotify and leave it from there as WM_VSCROLL
// or WM_HSCROLL. The parent then answers by calling SetScrollPos, which moves the thumb.
LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (commonMessage(hwnd, msg, wParam, lParam, result)) return result;
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // The orientation is fixed here from the creation style; the kUserNotify case reads
        // SBS_VERT again to choose the message.
        auto* s = new QScrollBar((cs->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
        s->setRange(0, 100);
        s->setSingleStep(1);
        s->setPageStep(10);
        s->setFocusPolicy((cs->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
        QObject::connect(s, &QAbstractSlider::actionTriggered, [hwnd, s](int action) {
            if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction)
                return; // reported by sliderMoved
            // When Qt emits this signal the slider position has already moved but value() has not.
            // At value 40 with a page step of 10, a page down has position 50; 40 is posted, and
            // the next call puts the position back to 40, so Qt finds nothing to change.
            post(hwnd, codeFor(action), s->value());
            // The thumb stays until the program moves it.
            s->setSliderPosition(s->value());
        });
        QObject::connect(s, &QAbstractSlider::sliderMoved,
                         [hwnd](int pos) { post(hwnd, SB_THUMBTRACK, pos); });
        // Letting go of the thumb gives two messages in this order: the final position, then the
        // end of scrolling.
        QObject::connect(s, &QAbstractSlider::sliderReleased, [hwnd, s] {
            post(hwnd, SB_THUMBPOSITION, s->sliderPosition());
            post(hwnd, SB_ENDSCROLL, 0);
        });
        adopt(hwnd, s);
        return 0;
    }
    case kUserNotify: {
        HWND parent = GetParent(hwnd);
        bool vertical = GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT;
        if (parent)
            SendMessage(parent, vertical ? WM_VSCROLL : WM_HSCROLL, wParam,
                        MAKELPARAM(static_cast<WORD>(lParam), hwnd));
        return 0;
    }
    case WM_GETDLGCODE:
        return 0x0001; // arrows
    default:
        break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace platform::controls

namespace {
// Only SB_CTL on a scroll bar control qualifies. For anything else the setters do nothing and the
// getters report 0.
bool isScrollControl(HWND hwnd, int which) {
    return which == SB_CTL && platform::controls::bar(hwnd) != nullptr;
}
} // namespace

int SetScrollPos(HWND hwnd, int which, int pos, BOOL) {
    if (!isScrollControl(hwnd, which)) return 0;
    QScrollBar* s = platform::controls::bar(hwnd);
    int old = s->value();
    // Changing the value while the user drags would emit sliderMoved and post another
    // SB_THUMBTRACK. The return value is the position before the change.
    s->blockSignals(true);
    s->setValue(pos);
    s->blockSignals(false);
    return old;
}

int GetScrollPos(HWND hwnd, int which) {
    return isScrollControl(hwnd, which) ? platform::controls::bar(hwnd)->value() : 0;
}

void SetScrollRange(HWND hwnd, int which, int minPos, int maxPos, BOOL) {
    if (!isScrollControl(hwnd, which)) return;
    QScrollBar* s = platform::controls::bar(hwnd);
    s->blockSignals(true);
    // Qt pulls the current value into the new range. A maximum below the minimum is raised to it:
    // 10 and 3 give the range 10 to 10.
    s->setRange(minPos, std::max(minPos, maxPos));
    s->blockSignals(false);
}

void GetScrollRange(HWND hwnd, int which, int* minPos, int* maxPos) {
    int lo = 0, hi = 0;
    if (isScrollControl(hwnd, which)) {
        lo = platform::controls::bar(hwnd)->minimum();
        hi = platform::controls::bar(hwnd)->maximum();
    }
    // Either pointer may be null when the caller wants just one bound.
    if (minPos) *minPos = lo;
    if (maxPos) *maxPos = hi;
}

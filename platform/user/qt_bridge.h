// The Qt side of windows: a widget per window that shows the window's pixel buffer and turns
// Qt events into queued input or deferred notifications (inside the layer).
#pragma once

#include <QWidget>

#include "platform/user/messages.h"
#include "platform/user/window_record.h"

namespace platform {

class WindowWidget : public QWidget {
public:
    WindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
    HWND hwnd() const { return hwnd_; }
    // Set while the layer itself changes the widget, so that the resulting Qt events are not
    // taken for the windowing system's.
    bool layerChanging = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool) override { return false; } // Tab is the program's key

private:
    HWND hwnd_;
};

void createWidget(WindowRecord& w);
void destroyWidget(WindowRecord& w);
void reparentWidget(WindowRecord& w);
void updateWidgetFlags(WindowRecord& w);
void syncWidgetState(WindowRecord& w); // minimised / maximised / normal
void applyWidgetSizeLimits(WindowRecord& w, const MINMAXINFO& mmi);
// Asks the windowing system to activate the window (without waiting for it).
void activateWidget(WindowRecord& w);
void grabWidgetMouse(WindowRecord* w, bool grab);
void startSystemMove(WindowRecord& w);
void startSystemResize(WindowRecord& w, WPARAM corner);
void showSystemMenu(WindowRecord& w, POINT screen);
// The windowing system's idea of activation after the layer asked for `expected`.
void expectActivation(HWND expected);

} // namespace platform

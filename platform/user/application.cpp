#include "platform/user/application.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>
#include <QLibraryInfo>
#include <QTranslator>
#include <QSessionManager>
#include <cstdlib>

#include "platform/user/caret_internal.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/window_classes.h"
#include "platform/user/window_record.h"

namespace platform {

void resetActivation();
void resetCursors();
namespace input {
void resetInput();
}

namespace {

QApplication*& app() {
    static QApplication* a = nullptr;
    return a;
}

// The session manager asks every top-level window, as the classic system does before it ends;
// this is a direct send because the answer is needed at once.
void askToEndSession(QSessionManager& manager) {
    bool allowed = true;
    std::vector<HWND> tops = desktopRecord().children;
    for (HWND h : tops) {
        if (!IsWindow(h)) continue;
        if (SendMessage(h, WM_QUERYENDSESSION, 0, 0) == 0) {
            allowed = false;
            break;
        }
    }
    for (HWND h : tops)
        if (IsWindow(h)) SendMessage(h, WM_ENDSESSION, allowed ? TRUE : FALSE, 0);
    if (!allowed) manager.cancel();
}

// The program speaks German whatever the desktop's language, so the parts Qt draws itself
// (the file dialogs' columns and places, the edit fields' context menus) speak it too. Without
// Qt's translation files they stay English.
void installQtGerman() {
    static QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_de"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);
}

} // namespace

namespace {
// Qt's own style, except that the two chevrons of a menu bar too narrow for its items are drawn
// here: Qt reads them from image files, which loads every image-format plugin at the first
// menu bar and costs the program's start several milliseconds.
class DrawnChevronStyle : public QProxyStyle {
public:
    explicit DrawnChevronStyle(const QString& base) : QProxyStyle(base) {}
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        QPixmap chevron(8, 8);
        chevron.fill(Qt::transparent);
        QPainter p(&chevron);
        p.setPen(QPen(option ? option->palette.color(QPalette::ButtonText) : QColor(Qt::black)));
        if (icon == SP_ToolBarVerticalExtensionButton) p.setTransform(QTransform(0, 1, 1, 0, 0, 0));
        for (int x : {1, 4}) {
            p.drawLine(x, 1, x + 2, 3);
            p.drawLine(x + 2, 4, x, 6);
        }
        p.end();
        return QIcon(chevron);
    }
};
} // namespace

bool initialise(int& argc, char** argv) {
    if (app() || QCoreApplication::instance()) return true;
    // Windows must be placeable, so X11 (XWayland on Wayland desktops) is preferred whenever a
    // display exists; an explicit QT_QPA_PLATFORM wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        bool display = !qEnvironmentVariableIsEmpty("DISPLAY");
        qputenv("QT_QPA_PLATFORM", display ? "xcb" : "offscreen");
    }
    // The layer keeps its own pixel size: no scaling of windows by the desktop.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    app() = new QApplication(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    {
        // The style and the colours stay those Qt chose for the platform.
        const QPalette palette = QApplication::palette();
        QApplication::setStyle(new DrawnChevronStyle(QApplication::style()->name()));
        QApplication::setPalette(palette);
    }
    installQtGerman();
    QObject::connect(app(), &QGuiApplication::commitDataRequest, askToEndSession);
    return true;
}

void shutdown() {
    destroyAllWindows();
    resetQueue();
    resetCaret();
    resetActivation();
    resetCursors();
    input::resetInput();
    if (app()) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        delete app();
        app() = nullptr;
    }
}

bool headless() {
    return QGuiApplication::platformName() == QLatin1String("offscreen") ||
           QGuiApplication::platformName() == QLatin1String("minimal");
}

} // namespace platform

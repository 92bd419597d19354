// Qt's menu bars and popups as views of the menu model: a bar per window that shows a menu,
// popups filled from the model each time they open, owner-drawn and bitmap items drawn through
// the layer's GDI, column breaks as a grid.
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QWidgetAction>
#include <map>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/kernel/codepage.h"
#include "platform/user/menu_internal.h"
#include "platform/user/messages.h"
#include "platform/user/qt_bridge.h"
#include "platform/user/window_record.h"
#include "platform/user/window_state.h"

namespace platform {
namespace {

// Shows the menu model through Qt and turns clicks and movements back into window messages. Each
// window with a menu has a BarView, which is updated in place when only titles or grays differ and
// rebuilt when its popups do; both wait while a popup is opening or open. Popups are filled after
// the owner has answered the opening messages, so its last changes are seen. Widgets keep copies
// of items and look menus up by handle, because the model can change under them. System menus take
// a separate path into the window's record.
constexpr int kBarHeight = kMenuBarHeight;
// Set while a popup of a bar runs its opening messages.
int popupsOpening = 0;

QString fromAnsiText(const std::string& text) {
    QString out;
    out.reserve(static_cast<int>(text.size()));
    // One byte gives one character. The cast to BYTE matters where char is signed: 0xDF would
    // otherwise reach the table as -33.
    for (char c : text)
        out.append(QChar(static_cast<char16_t>(codepage::ansiToUnicode(static_cast<BYTE>(c)))));
    return out;
}

// Both bits look and act the same in the views.
bool grayed(const MenuItem& item) {
    return (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
}

// ---- Owner-drawn and bitmap pictures ---------------------------------------------------------

QImage bitmapImage(HBITMAP bitmap) {
    gdi::GdiObject* o = gdi::findObject(bitmap, gdi::ObjectKind::Bitmap);
    // A handle that is no bitmap gives an empty image of width 0.
    return o ? o->bitmap.image : QImage();
}

// SendMessage returns only after the owner has answered, so the structure can live on the stack.
// An owner that fills in nothing gets 1 by 1, so that the bitmap made from this size is never
// empty.
QSize measureItem(HWND owner, const MenuItem& item) {
    MEASUREITEMSTRUCT m{};
    m.CtlType = ODT_MENU;
    m.itemID = item.id;
    m.itemData = item.data;
    SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&m));
    return QSize(std::max<int>(1, static_cast<int>(m.itemWidth)),
                 std::max<int>(1, static_cast<int>(m.itemHeight)));
}

// Lets the owner draw the item into a memory bitmap of the measured size.
QImage drawItem(HWND owner, HMENU menu, const MenuItem& item, QSize size, bool selected) {
    HDC screen = GetDC(0);
    HDC dc = CreateCompatibleDC(screen);
    // Made to match the screen and not the new memory DC, which on Windows starts out monochrome.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size.width(), size.height());
    ReleaseDC(0, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, size.width(), size.height()};
    // Owners may paint only part of the rectangle, so the rest needs a defined colour.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_MENU;
    d.itemID = item.id;
    d.itemAction = selected ? ODA_SELECT : ODA_DRAWENTIRE;
    // The states add up: a selected, grayed and checked item gives 0x0001 + 0x0002 + 0x0008 =
    // 0x000B.
    d.itemState = (selected ? ODS_SELECTED : 0) | (grayed(item) ? ODS_GRAYED : 0) |
                  ((item.flags & MF_CHECKED) ? ODS_CHECKED : 0);
    d.hwndItem = menu;
    d.hDC = dc;
    d.rcItem = all;
    d.itemData = item.data;
    SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&d));
    // The bitmap must be out of the DC before it is deleted, and the picture is copied first
    // because it has to outlive the bitmap.
    SelectObject(dc, old);
    QImage image = bitmapImage(bitmap).copy();
    DeleteObject(bitmap);
    DeleteDC(dc);
    return image;
}

constexpr int kCheckColumn = 16;

// One cell of a popup drawn by the program (owner-drawn), a picture item, or a text where the
// popup has column breaks.
class ItemCell : public QWidget {
public:
    // The cell keeps its own copy of the item, so later changes of the model show only when the
    // popup is filled again. For an owner-drawn item the constructor already sends the measure and
    // draw messages, and the size must be known before the picture is drawn.
    ItemCell(HWND owner, HMENU menu, MenuItem item, QMenu* popup)
        : owner_(owner), menu_(menu), item_(std::move(item)), popup_(popup) {
        setMouseTracking(true);
        if (item_.flags & MF_OWNERDRAW) {
            size_ = measureItem(owner_, item_);
            picture_ = drawItem(owner_, menu_, item_, size_, false);
        } else if (item_.flags & MF_BITMAP) {
            // A picture item is shown at the picture's own size, after the check-mark column.
            picture_ = bitmapImage(item_.bitmap).copy();
            // A picture of 32 by 16 gives a cell of 52 by 18.
            size_ = QSize(picture_.width() + kCheckColumn + 4, picture_.height() + 2);
        } else {
            QFontMetrics fm(font());
            // Measured roughly as it is painted: the tab becomes a gap before the shortcut and the
            // mnemonic mark takes no room. The 24 extra pixels cover the insets of 16 and 4 used
            // in painting, with 4 to spare.
            QString t = fromAnsiText(item_.text).replace(QLatin1Char('\t'), QLatin1String("  "));
            t.remove(QLatin1Char('&'));
            size_ = QSize(fm.horizontalAdvance(t) + 24, fm.height() + 6);
        }
        setFixedSize(size_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (item_.flags & MF_OWNERDRAW) {
            // The owner has already drawn the selected look into the picture, so nothing is added
            // here.
            p.drawImage(0, 0, picture_);
            return;
        }
        if (hot_ && !grayed(item_)) p.fillRect(rect(), palette().highlight());
        if (item_.flags & MF_BITMAP) {
            p.drawImage(kCheckColumn, 1, picture_);
            // The picture hides the highlight behind it, so a thin blue tint is laid on top.
            if (hot_) p.fillRect(QRect(kCheckColumn, 1, picture_.width(), picture_.height()),
                                 QColor(0, 0, 128, 60));
            if (item_.flags & MF_CHECKED)
                p.drawText(QRect(2, 0, kCheckColumn - 2, height()), Qt::AlignCenter, "✓");
            return;
        }
        p.setPen(grayed(item_) ? palette().color(QPalette::Disabled, QPalette::Text)
                 : hot_        ? palette().highlightedText().color()
                               : palette().text().color());
        QString t = fromAnsiText(item_.text);
        // Everything after the first tab is the shortcut, painted at the right edge of the same
        // rectangle as the title.
        QString shortcut = t.section(QLatin1Char('\t'), 1);
        t = t.section(QLatin1Char('\t'), 0, 0);
        p.drawText(rect().adjusted(16, 0, -4, 0), Qt::AlignVCenter | Qt::TextShowMnemonic, t);
        if (!shortcut.isEmpty())
            p.drawText(rect().adjusted(16, 0, -4, 0), Qt::AlignVCenter | Qt::AlignRight, shortcut);
        if (item_.flags & MF_CHECKED) p.drawText(QRect(2, 0, 14, height()), Qt::AlignCenter, "✓");
    }
    void enterEvent(QEnterEvent*) override { setHot(true); }
    void leaveEvent(QEvent*) override { setHot(false); }
    // A grayed cell swallows the click and the popup stays open. The command is posted, not sent,
    // so the program handles it from its own loop after the popup has been closed.
    void mouseReleaseEvent(QMouseEvent*) override {
        if (grayed(item_)) return;
        if (popup_) popup_->close();
        PostMessage(owner_, WM_COMMAND, item_.id, 0);
    }

private:
    void setHot(bool hot) {
        hot_ = hot;
        // Sent on entering only, with the flags in the low word and the menu handle in the high
        // word.
        if (hot) SendMessage(owner_, WM_MENUSELECT, item_.id, MAKELPARAM(item_.flags, menu_));
        // The owner draws again on entering and on leaving, since the look of a selected item is
        // its own business.
        if (item_.flags & MF_OWNERDRAW) picture_ = drawItem(owner_, menu_, item_, size_, hot);
        update();
    }

    HWND owner_;
    HMENU menu_;
    MenuItem item_;
    // Becomes null when Qt deletes the popup, which the click handler tests.
    QPointer<QMenu> popup_;
    QSize size_;
    QImage picture_;
    bool hot_ = false;
};

bool hasBreaks(const MenuRecord& m) {
    for (const MenuItem& item : m.items)
        if (item.flags & (MF_MENUBREAK | MF_MENUBARBREAK)) return true;
    return false;
}

void fillPopup(QMenu* popup, HMENU menu, HWND owner);

// A popup with column breaks: one grid, a new column at each break.
void fillGrid(QMenu* popup, HMENU handle, const MenuRecord& m, HWND owner) {
    auto* grid = new QWidget(popup);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    int column = 0;
    int row = 0;
    for (const MenuItem& item : m.items) {
        // A break on the very first item opens no empty column. With a break on C, the items A, B,
        // C land at row 0 and 1 of column 0 and row 0 of column 1.
        if ((item.flags & (MF_MENUBREAK | MF_MENUBARBREAK)) && row > 0) {
            ++column;
            row = 0;
        }
        // Tested after the break, so a separator that carries one still starts a column although
        // it gets no cell.
        if (item.flags & (MF_SEPARATOR | MF_POPUP)) continue;
        layout->addWidget(new ItemCell(owner, handle, item, popup), row++, column);
    }
    auto* action = new QWidgetAction(popup);
    // The action takes over the grid, so clearing the popup later removes the cells too.
    action->setDefaultWidget(grid);
    popup->addAction(action);
}

void addItem(QMenu* popup, HMENU handle, const MenuItem& item, int position, HWND owner) {
    if (item.flags & MF_SEPARATOR) {
        popup->addSeparator();
        return;
    }
    if (item.flags & MF_POPUP) {
        auto* sub = new QMenu(fromAnsiText(item.text), popup);
        HMENU child = item.popup;
        // The owner hears of the opening first and may change the child menu; the fill that
        // follows then reads the new state. Everything is captured by value because `item` does
        // not outlive this call.
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, child, owner, position] {
            SendMessage(owner, WM_INITMENUPOPUP, child, MAKELPARAM(position, 0));
            fillPopup(sub, child, owner);
        });
        // Fills the popup ahead of its first opening and so walks down through all nested popups
        // at once. The menus must therefore form a tree, with no popup inside itself.
        fillPopup(sub, child, owner);
        sub->setEnabled(!grayed(item));
        popup->addMenu(sub);
        return;
    }
    if (item.flags & MF_OWNERDRAW) {
        auto* action = new QWidgetAction(popup);
        // No triggered signal is connected here: the cell posts the command itself.
        action->setDefaultWidget(new ItemCell(owner, handle, item, popup));
        action->setEnabled(!grayed(item));
        popup->addAction(action);
        return;
    }
    if (item.flags & MF_BITMAP) {
        auto* cell = new QWidgetAction(popup);
        cell->setDefaultWidget(new ItemCell(owner, handle, item, popup));
        cell->setEnabled(!grayed(item));
        popup->addAction(cell);
        return;
    }
    // Qt understands the same text format: "&" marks the mnemonic and what follows the tab goes
    // into the shortcut column.
    QAction* action = popup->addAction(fromAnsiText(item.text));
    // Only a checked item is checkable, so unchecked ones show no empty box. The model stays the
    // truth, as the next fill sets this again.
    action->setCheckable((item.flags & MF_CHECKED) != 0);
    action->setChecked((item.flags & MF_CHECKED) != 0);
    action->setEnabled(!grayed(item));
    UINT id = item.id;
    UINT flags = item.flags;
    QObject::connect(action, &QAction::triggered,
                     [owner, id] { PostMessage(owner, WM_COMMAND, id, 0); });
    QObject::connect(action, &QAction::hovered, [owner, id, flags, handle] {
        SendMessage(owner, WM_MENUSELECT, id, MAKELPARAM(static_cast<WORD>(flags), handle));
    });
}

void fillPopup(QMenu* popup, HMENU handle, HWND owner) {
    // clear() removes the actions but not the submenu objects of the last fill, which are children
    // of the popup. They are deleted later because this code can run inside a Qt signal.
    for (QMenu* old : popup->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    popup->clear();
    MenuRecord* m = findMenu(handle);
    if (!m) return;
    if (hasBreaks(*m)) {
        fillGrid(popup, handle, *m, owner);
        return;
    }
    for (std::size_t i = 0; i < m->items.size(); ++i)
        addItem(popup, handle, m->items[i], static_cast<int>(i), owner);
}

// ---- Menu bars -------------------------------------------------------------------------------

struct BarView {
    // Qt deletes the bar together with the window's widget; the pointer then turns null and
    // refreshMenuBar makes a new bar.
    QPointer<QMenuBar> bar;
    // The menu the bar was built from, compared with the window's current menu to decide on a
    // rebuild.
    HMENU menu = 0;
    std::vector<HMENU> shape; // the popup of each top-level item (0 for plain items)
    // A change arrived while a popup was opening or open; syncWhenClosed makes up for it.
    bool syncPending = false;
};

// A map keeps references to its other entries valid when one is added or erased, so a BarView& can
// be passed around.
std::map<HWND, BarView>& bars() {
    static std::map<HWND, BarView> views;
    return views;
}

// Popups 5 and 7 followed by a plain item give {5, 7, 0}. Texts, checks and grays do not enter, so
// changing them leaves the shape equal.
std::vector<HMENU> shapeOf(const MenuRecord& m) {
    std::vector<HMENU> shape;
    for (const MenuItem& item : m.items)
        shape.push_back((item.flags & MF_POPUP) ? item.popup : HMENU(0));
    return shape;
}

QString barText(const MenuItem& item) {
    // A title shows no shortcut column.
    return fromAnsiText(item.text).section(QLatin1Char('\t'), 0, 0);
}

void placeBar(HWND hwnd, BarView& view) {
    WindowRecord* w = findWindow(hwnd);
    if (!w || !view.bar) return;
    RECT in = nonClientInsets(*w);
    // The bar fills the last 22 pixels of the top inset. With insets of 4 left, 46 top and 4
    // right, a window 400 wide gets its bar at (4, 24), 392 wide.
    view.bar->setGeometry(in.left, in.top - kBarHeight,
                          (w->rect.right - w->rect.left) - in.left - in.right, kBarHeight);
}

// Follows the window's size: the bar lies below the caption strip.
class BarPlacer : public QObject {
public:
    // The bar is the parent, so the filter goes when the bar goes.
    explicit BarPlacer(HWND hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
            // Looked up at each event because the view may have been erased or replaced; returning
            // false lets the window handle its own resize.
            auto it = bars().find(hwnd_);
            if (it != bars().end()) placeBar(hwnd_, it->second);
        }
        return false;
    }

private:
    HWND hwnd_;
};

// Qt would take Alt+letter for the mnemonics of the bar; the program's loop translates those
// keys itself (accelerators first, then the menu), so our windows accept the override.
class AltKeysToProgram : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* e) override {
        if (e->type() != QEvent::ShortcutOverride) return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (!(key->modifiers() & Qt::AltModifier)) return false;
        // Only the layer's own windows are concerned; other Qt widgets keep their usual Alt keys.
        // Accepting the override makes Qt deliver the key as an ordinary key press.
        if (!dynamic_cast<WindowWidget*>(target)) return false;
        e->accept();
        return true;
    }
};

void keepAltKeys() {
    static AltKeysToProgram* filter = nullptr;
    // One filter serves the whole application. Without a Qt application nothing is remembered, so
    // a later call can still install it.
    if (filter || !qApp) return;
    filter = new AltKeysToProgram;
    qApp->installEventFilter(filter);
}

void syncWhenClosed(HWND hwnd);

void rebuildBar(HWND hwnd, BarView& view) {
    MenuRecord* m = findMenu(view.menu);
    if (!m || !view.bar) return;
    view.bar->clear();
    for (QMenu* old : view.bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    // Stored with the rebuild, so the next syncBar compares against what the bar now shows.
    view.shape = shapeOf(*m);
    HMENU barMenu = view.menu;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (item.flags & MF_SEPARATOR) continue;
        QAction* action = nullptr;
        if (item.flags & MF_POPUP) {
            auto* popup = new QMenu(barText(item), view.bar);
            HMENU child = item.popup;
            int position = static_cast<int>(i);
            QObject::connect(
                popup, &QMenu::aboutToShow, popup, [popup, hwnd, barMenu, child, position] {
                    // Handlers of these two messages commonly change the menu while the popup is
                    // not yet visible. The counter makes scheduleSync wait, as a rebuild now would
                    // delete the popup being opened; it counts because such openings can nest.
                    ++popupsOpening;
                    SendMessage(hwnd, WM_INITMENU, barMenu, 0);
                    SendMessage(hwnd, WM_INITMENUPOPUP, child, MAKELPARAM(position, 0));
                    --popupsOpening;
                    fillPopup(popup, child, hwnd);
                });
            // Closing the menu is announced as on Windows: flags 0xFFFF and no menu.
            QObject::connect(popup, &QMenu::aboutToHide, popup, [hwnd] {
                SendMessage(hwnd, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
                syncWhenClosed(hwnd);
            });
            action = view.bar->addMenu(popup);
        } else {
            action = view.bar->addAction(barText(item));
            UINT id = item.id;
            QObject::connect(action, &QAction::triggered,
                             [hwnd, id] { PostMessage(hwnd, WM_COMMAND, id, 0); });
        }
        action->setEnabled(!grayed(item));
        // Separators get no action, so an action's place in the bar is not the item's index. In
        // File, separator, Help the second action carries 2.
        action->setData(static_cast<int>(i));
    }
}

// Titles and grays change in place (an open popup stays open); other changes rebuild the bar.
void syncBar(HWND hwnd, BarView& view) {

    MenuRecord* m = findMenu(view.menu);
    if (!m || !view.bar) return;
    // Different popups need new QMenu objects; otherwise the present ones stay and only their
    // titles and grays are set.
    if (shapeOf(*m) != view.shape) {
        rebuildBar(hwnd, view);
        return;
    }
    for (QAction* action : view.bar->actions()) {
        auto i = static_cast<std::size_t>(action->data().toInt());
        if (i >= m->items.size()) continue;
        action->setText(barText(m->items[i]));
        action->setEnabled(!grayed(m->items[i]));
    }
}

void syncWhenClosed(HWND hwnd) {
    auto it = bars().find(hwnd);
    if (it == bars().end() || !it->second.syncPending || !it->second.bar) return;
    // Cleared before the call is queued, so one pending change leads to one update.
    it->second.syncPending = false;
    // After the popup has gone (its closing code is still running here).
    QMetaObject::invokeMethod(
        it->second.bar,
        [hwnd] {
            // By the time this runs the window may have lost its bar, so the entry is looked up
            // afresh. Qt drops the call altogether when the bar object itself is gone.
            auto again = bars().find(hwnd);
            if (again != bars().end()) syncBar(hwnd, again->second);
        },
        Qt::QueuedConnection);
}

// Changing the bar while one of its popups opens or is open closes that popup: such changes
// wait until it closes.
void scheduleSync(HWND hwnd) {
    auto it = bars().find(hwnd);
    if (it == bars().end() || !it->second.bar) return;
    QMenuBar* bar = it->second.bar;
    // A title can be highlighted with no popup showing, hence the test for visibility.
    bool popupOpen = bar->activeAction() && bar->activeAction()->menu() &&
                     bar->activeAction()->menu()->isVisible();
    if (popupOpen || popupsOpening > 0)
        it->second.syncPending = true;
    else
        syncBar(hwnd, it->second);
}

// Changes inside a popup need no work on the bar, because its popups are filled anew at each
// opening.
bool isBarMenuOf(HMENU changed, HMENU bar) {
    return changed == bar;
}

// ---- System menus ----------------------------------------------------------------------------

struct StandardItem {
    // A null text stands for a separator.
    UINT id;
    const char* text;
};
// The texts are ANSI bytes. The last one is split after \xDF because the following "e" would be
// read as another hex digit of the escape.
constexpr StandardItem kStandardSystemItems[] = {{SC_RESTORE, "Wieder&herstellen"},
                                                 {SC_MINIMIZE, "Mi&nimieren"},
                                                 {SC_MAXIMIZE, "Ma&ximieren"},
                                                 {0, nullptr},
                                                 {SC_CLOSE, "&Schlie\xDF"
                                                            "en\tAlt+F4"}};
// Five entries with the separator, so the program's own items begin at index 5.
constexpr std::size_t kStandardCount = std::size(kStandardSystemItems);

std::map<HWND, HMENU>& systemMenus() {
    static std::map<HWND, HMENU> menus;
    return menus;
}

// The caption strip's context menu shows the items the program added after the standard ones.
void syncSystemMenu(HWND hwnd, HMENU menu) {
    WindowRecord* w = findWindow(hwnd);
    MenuRecord* m = findMenu(menu);
    if (!w || !m) return;
    // The list is built again from scratch: with seven items in the menu, those at 5 and 6 are
    // copied, while separators and popups are left out.
    w->systemMenu.clear();
    for (std::size_t i = kStandardCount; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (!(item.flags & (MF_SEPARATOR | MF_POPUP)))
            w->systemMenu.push_back(SystemMenuItem{item.id, item.text});
    }
}

} // namespace

// The loop relies on scheduleSync neither adding nor erasing entries of bars().
void menuChanged(HMENU menu) {
    for (auto& [hwnd, view] : bars())
        if (isBarMenuOf(menu, view.menu)) scheduleSync(hwnd);
    for (auto& [hwnd, sys] : systemMenus())
        if (sys == menu) syncSystemMenu(hwnd, sys);
}

void forgetMenuViews(HMENU menu) {
    for (auto it = systemMenus().begin(); it != systemMenus().end();)
        it = it->second == menu ? systemMenus().erase(it) : std::next(it);
    // The windows are collected first because refreshMenuBar erases from the map that is being
    // walked.
    std::vector<HWND> showing;
    for (auto& [hwnd, view] : bars())
        if (view.menu == menu) showing.push_back(hwnd);
    for (HWND hwnd : showing) {
        // The window must lose the menu before the refresh, which then finds none and removes the
        // bar.
        if (WindowRecord* w = findWindow(hwnd)) changeWindowMenu(*w, 0);
        refreshMenuBar(hwnd);
    }
}

void refreshMenuBar(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    auto it = bars().find(hwnd);
    // No window, a child window and a destroyed menu all count as no menu. A menu that is not 0
    // thus proves that `w` is valid, which the next test needs.
    HMENU menu = w && isTopLevel(*w) && findMenu(w->menu) ? w->menu : HMENU(0);
    if (!menu || !w->widget) {
        if (it != bars().end()) {
            if (it->second.bar) it->second.bar->deleteLater();
            bars().erase(it);
        }
        return;
    }
    keepAltKeys();
    if (it == bars().end() || !it->second.bar) {
        BarView view;
        view.bar = new QMenuBar(w->widget);
        // Keeps the bar inside the window on desktops that would move it to a shared bar.
        view.bar->setNativeMenuBar(false);
        view.bar->setFixedHeight(kBarHeight);
        w->widget->installEventFilter(new BarPlacer(hwnd, view.bar));
        it = bars().insert_or_assign(hwnd, view).first;
    }
    BarView& view = it->second;
    // A new view starts with menu 0, so its first pass always goes through the full build.
    if (view.menu != menu) {
        view.menu = menu;
        rebuildBar(hwnd, view);
    } else {
        syncBar(hwnd, view);
    }
    placeBar(hwnd, view);
    // Qt leaves a child hidden when it is added to a window that is already visible.
    view.bar->show();
}

PopupChooser popupChooserHook = nullptr;

UINT runPopupView(HMENU menu, HWND owner, int x, int y, UINT flags) {
    // Sent before the chooser too, so tests see the checks and grays the program sets at opening.
    SendMessage(owner, WM_INITMENUPOPUP, menu, 0);
    if (popupChooserHook) return popupChooserHook(menu, owner);
    // The items post their command themselves when chosen.
    QMenu popup;
    fillPopup(&popup, menu, owner);
    QPoint at(x, y);
    // The size is known only after filling. At x = 300 and a width of 120, centring starts the
    // popup at 240 and right alignment at 180.
    QSize size = popup.sizeHint();
    if (flags & TPM_CENTERALIGN) at.rx() -= size.width() / 2;
    if (flags & TPM_RIGHTALIGN) at.rx() -= size.width();
    // Runs its own event loop until the popup closes, so the local object lives long enough.
    popup.exec(at);
    return 0;
}

void setPopupChooser(PopupChooser chooser) {
    popupChooserHook = chooser;
}

// Asks the model and not the Qt bar, so the height is right even before the bar widget exists.
int menuBarHeight(HWND hwnd) {
    WindowRecord* w = findWindow(hwnd);
    return w && isTopLevel(*w) && findMenu(w->menu) ? kBarHeight : 0;
}

bool openMenuByMnemonic(HWND hwnd, char letter) {
    // The key may have reached a child window, but the bar belongs to the top-level one.
    WindowRecord* top = topLevelOf(hwnd);
    if (!top) return false;
    auto it = bars().find(top->handle);
    MenuRecord* m = findMenu(top->menu);
    if (!m || it == bars().end() || !it->second.bar) return false;
    BarView& view = it->second;
    // Brings the actions in line with the model first, since the loop pairs them by stored index.
    syncBar(top->handle, view);
    const BYTE wanted = codepage::ansiUpper(static_cast<BYTE>(letter));
    for (QAction* action : view.bar->actions()) {
        auto i = static_cast<std::size_t>(action->data().toInt());
        if (i >= m->items.size() || grayed(m->items[i])) continue;
        const std::string& text = m->items[i].text;
        std::size_t amp = text.find('&');
        // A doubled "&" is a literal character. In "R&&D &Tools" the search skips the pair at 1
        // and 2 and stops at 5, giving T.
        while (amp != std::string::npos && amp + 1 < text.size() && text[amp + 1] == '&')
            amp = text.find('&', amp + 2);
        if (amp == std::string::npos || amp + 1 >= text.size()) continue;
        if (codepage::ansiUpper(static_cast<BYTE>(text[amp + 1])) != wanted) continue;
        if (action->menu()) {
            // Activating the title makes Qt open its popup, which runs the same opening messages
            // as a mouse click.
            view.bar->setActiveAction(action);

        } else {
            PostMessage(top->handle, WM_COMMAND, m->items[i].id, 0);
        }
        return true;
    }
    return false;
}

HMENU openMenuBarPopup(HWND hwnd) {
    WindowRecord* top = topLevelOf(hwnd);
    if (!top) return 0;
    auto it = bars().find(top->handle);
    if (it == bars().end() || !it->second.bar) return 0;
    QAction* active = it->second.bar->activeAction();
    if (!active || !active->menu() || !active->menu()->isVisible()) return 0;
    // The action's number is its index in the model, which is what GetSubMenu expects.
    return GetSubMenu(top->menu, active->data().toInt());
}

} // namespace platform

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    using namespace platform;
    WindowRecord* w = findWindow(hwnd);
    if (!w) return 0;
    auto it = systemMenus().find(hwnd);
    if (revert) {
        if (it != systemMenus().end()) {
            HMENU old = it->second;
            // Taken out of the map before DestroyMenu, which erases matching entries itself and
            // would leave `it` dangling.
            systemMenus().erase(it);
            DestroyMenu(old);
        }
        w->systemMenu.clear();
        return 0;
    }
    // Repeated calls give the same handle, so items the program has appended stay.
    if (it != systemMenus().end() && findMenu(it->second)) return it->second;
    // Copied because syncSystemMenu empties this list before it fills it from the new menu.
    std::vector<SystemMenuItem> added = w->systemMenu;
    HMENU menu = CreatePopupMenu();
    for (const StandardItem& s : kStandardSystemItems)
        AppendMenu(menu, s.text ? MF_STRING : MF_SEPARATOR, s.id, s.text);
    for (const SystemMenuItem& item : added)
        AppendMenu(menu, MF_STRING, item.id, item.text.c_str());
    // Entered only when complete: until then menuChanged does not know the menu, and the appends
    // above cause no half-done copies.
    systemMenus()[hwnd] = menu;
    syncSystemMenu(hwnd, menu);
    return menu;
}

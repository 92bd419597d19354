// "listbox" and "combobox" (drop-down list, or editable with CBS_DROPDOWN / CBS_SIMPLE).
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "platform/user/controls_internal.h"

namespace platform::controls {
namespace {

// Holds the program's item data apart from the roles Qt uses for text and appearance. An item
// whose data was never set reads as 0.
constexpr int kItemDataRole = Qt::UserRole + 1;

// Lists shared by both classes: strings with 32-bit item data, sorted when asked.
struct ItemList {
    virtual ~ItemList() = default;
    virtual int count() const = 0;
    // text, data and setData expect an index from 0 to count() - 1; listMessage checks it before
    // calling them, because the list widget version dereferences the item directly.
    virtual QString text(int i) const = 0;
    virtual void insert(int at, const QString& s) = 0;
    virtual void remove(int i) = 0;
    virtual void clear() = 0;
    // Returns -1 when nothing is selected, and setCurrent takes a negative index to clear the
    // selection.
    virtual int current() const = 0;
    virtual void setCurrent(int i) = 0;
    virtual LPARAM data(int i) const = 0;
    virtual void setData(int i, LPARAM d) = 0;
};

// A thin view over a widget it does not own, built on the stack for a single message.
struct ListWidgetItems : ItemList {
    QListWidget* w;
    explicit ListWidgetItems(QListWidget* lw) : w(lw) {}
    int count() const override { return w->count(); }
    QString text(int i) const override { return w->item(i)->text(); }
    void insert(int at, const QString& s) override { w->insertItem(at, s); }
    // takeItem hands the item over to the caller, so it must be deleted here.
    void remove(int i) override { delete w->takeItem(i); }
    void clear() override { w->clear(); }
    int current() const override {
        // Reads the selection and not the current row, because a Qt list can have a current row
        // that is not selected.
        auto sel = w->selectedItems();
        return sel.isEmpty() ? -1 : w->row(sel.first());
    }
    void setCurrent(int i) override {
        if (i < 0) {
            // Both calls are needed: the first drops the highlight that current() reads, the
            // second drops the current row.
            w->clearSelection();
            w->setCurrentRow(-1);
        } else {
            w->setCurrentRow(i);
        }
    }
    LPARAM data(int i) const override {
        return static_cast<LPARAM>(w->item(i)->data(kItemDataRole).toLongLong());
    }
    void setData(int i, LPARAM d) override {
        w->item(i)->setData(kItemDataRole, static_cast<qlonglong>(d));
    }
};

struct ComboItems : ItemList {
    QComboBox* w;
    explicit ComboItems(QComboBox* c) : w(c) {}
    int count() const override { return w->count(); }
    QString text(int i) const override { return w->itemText(i); }
    void insert(int at, const QString& s) override { w->insertItem(at, s); }
    void remove(int i) override { w->removeItem(i); }
    void clear() override { w->clear(); }
    int current() const override { return w->currentIndex(); }
    void setCurrent(int i) override { w->setCurrentIndex(i); }
    LPARAM data(int i) const override {
        return static_cast<LPARAM>(w->itemData(i, kItemDataRole).toLongLong());
    }
    void setData(int i, LPARAM d) override {
        w->setItemData(i, static_cast<qlonglong>(d), kItemDataRole);
    }
};

// Where a new string goes: at the end, or in order for sorted lists (case ignored).
int insertPosition(const ItemList& items, const QString& s, bool sorted) {
    // Sorted insertion goes after equal strings, so duplicates keep the order they were added in.
    // With "apple" and "Banana" present, "banana" compares equal to the second and lands at 2. The
    // scan relies on the items before it being in order already.
    if (!sorted) return items.count();
    int i = 0;
    while (i < items.count() && QString::compare(items.text(i), s, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

// The first item from `after` + 1 on (wrapping) whose text starts with `prefix`.
int findPrefix(const ItemList& items, int after, const QString& prefix) {
    // An after of -1 starts at item 0. With three items and after = 1 the order is 2, 0, 1, so the
    // starting item itself is tried last. The correction for negative remainders covers values
    // below -1, and an empty list skips the loop and so never divides by zero.
    int n = items.count();
    for (int k = 1; k <= n; ++k) {
        int i = (after + k) % n;
        if (i < 0) i += n;
        if (items.text(i).startsWith(prefix, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

// The messages both classes understand, in the list box's numbering (the combo box maps its
// own onto them). Returns true when handled.
struct ListMessages {
    // The two tables below fill these fields by position, so a new field must be added at the same
    // place in both.
    UINT add, insert, remove, reset, setCur, getCur, getText, getTextLen, count, select, find,
        getData, setData;
    LRESULT err;
};
constexpr ListMessages kListBox{LB_ADDSTRING,   LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                LB_SETCURSEL,   LB_GETCURSEL,    LB_GETTEXT,      LB_GETTEXTLEN,
                                LB_GETCOUNT,    LB_SELECTSTRING, LB_FINDSTRING,   LB_GETITEMDATA,
                                LB_SETITEMDATA, LB_ERR};
constexpr ListMessages kComboBox{CB_ADDSTRING,   CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                 CB_SETCURSEL,   CB_GETCURSEL,    CB_GETLBTEXT,    CB_GETLBTEXTLEN,
                                 CB_GETCOUNT,    CB_SELECTSTRING, CB_FINDSTRING,   CB_GETITEMDATA,
                                 CB_SETITEMDATA, CB_ERR};

// Runs one list message against either kind of widget, comparing msg with the numbers in m. When
// it returns false, result is untouched and the caller goes on to its default handling.
bool listMessage(ItemList& items, const ListMessages& m, bool sorted, UINT msg, WPARAM wParam,
                 LPARAM lParam, LRESULT& result) {
    // Only the low word counts, read as signed: 0xFFFF becomes -1, which means "none" or "at the
    // end" depending on the message.
    int index = static_cast<int>(static_cast<std::int16_t>(LOWORD(static_cast<LPARAM>(wParam))));
    auto valid = [&](int i) { return i >= 0 && i < items.count(); };
    auto textArg = [&] {
        const char* t = reinterpret_cast<const char*>(lParam);
        return fromAnsi(t ? t : "");
    };
    if (msg == m.add) {
        QString s = textArg();
        int at = insertPosition(items, s, sorted);
        items.insert(at, s);
        result = at;
    } else if (msg == m.insert) {
        // An explicit insert ignores the sort style. With three items, an index of -1 or 7 becomes
        // 3 and appends.
        int at = index < 0 || index > items.count() ? items.count() : index;
        items.insert(at, textArg());
        result = at;
    } else if (msg == m.remove) {
        if (!valid(index)) {
            result = m.err;
        } else {
            items.remove(index);
            // The answer to a delete is the number of items left.
            result = items.count();
        }
    } else if (msg == m.reset) {
        items.clear();
        result = 0;
    } else if (msg == m.setCur) {
        // An invalid index, -1 included, clears the selection and still answers with the error
        // code.
        items.setCurrent(valid(index) ? index : -1);
        result = valid(index) ? index : m.err;
    } else if (msg == m.getCur) {
        int c = items.current();
        result = c < 0 ? m.err : c;
    } else if (msg == m.getText) {
        if (!valid(index)) {
            result = m.err;
        } else {
            // The caller's buffer is large enough, as with the classic call.
            std::string t = toAnsi(items.text(index));
            // The size passed covers the text and its zero, so copyText cuts nothing off. A null
            // buffer gives 0.
            result = copyText(t, t.size() + 1, lParam);
        }
    } else if (msg == m.getTextLen) {
        // Counts bytes after conversion to ANSI, to match what getText writes, and not the
        // characters of the QString.
        result = valid(index) ? static_cast<LRESULT>(toAnsi(items.text(index)).size()) : m.err;
    } else if (msg == m.count) {
        result = items.count();
    } else if (msg == m.find || msg == m.select) {
        int found = findPrefix(items, index, textArg());
        // The selection moves only on a match; a failed search leaves it as it was.
        if (found >= 0 && msg == m.select) items.setCurrent(found);
        result = found < 0 ? m.err : found;
    } else if (msg == m.getData) {
        result = valid(index) ? items.data(index) : m.err;
    } else if (msg == m.setData) {
        if (valid(index)) items.setData(index, lParam);
        result = valid(index) ? 0 : m.err;
    } else {
        return false;
    }
    return true;
}

DWORD styleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
}

} // namespace

// Order matters here: common messages first, then creation, then the list messages, then the
// posted notifications. Before WM_CREATE has run adopt, w is null and the list messages are
// skipped.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (commonMessage(hwnd, msg, wParam, lParam, result)) return result;
    auto* w = qobject_cast<QListWidget*>(innerWidget(hwnd));
    if (msg == WM_CREATE) {
        auto* lw = new QListWidget;
        lw->setFocusPolicy(Qt::StrongFocus);
        // The style is read once at creation and captured, so changing LBS_NOTIFY later has no
        // effect on these handlers.
        bool notify = styleOf(hwnd) & LBS_NOTIFY;
        // Posting instead of sending lets Qt finish its own event handling before the parent
        // reacts. The message comes back to this procedure as kUserNotify.
        QObject::connect(lw, &QListWidget::itemSelectionChanged, [hwnd, notify] {
            if (notify) PostMessage(hwnd, kUserNotify, LBN_SELCHANGE, 0);
        });
        QObject::connect(lw, &QListWidget::itemDoubleClicked, [hwnd, notify] {
            if (notify) PostMessage(hwnd, kUserNotify, LBN_DBLCLK, 0);
        });
        adopt(hwnd, lw);
        return 0;
    }
    if (w) {
        ListWidgetItems items(w);
        // The program's own changes do not notify.
        w->blockSignals(true);
        bool taken =
            listMessage(items, kListBox, styleOf(hwnd) & LBS_SORT, msg, wParam, lParam, result);
        w->blockSignals(false);
        if (taken) return result;
    }
    if (msg == kUserNotify) {
        // wParam carries the notification code that the signal handlers posted.
        notifyParent(hwnd, static_cast<WORD>(wParam));
        return 0;
    }
    if (msg == WM_GETDLGCODE) return 0x0001 | 0x0080; // arrows and characters
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Text, drop-down and notification messages are answered in the switch; what falls through to the
// end is tried as a list message and then left to DefWindowProc.
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (commonMessage(hwnd, msg, wParam, lParam, result)) return result;
    auto* w = qobject_cast<QComboBox*>(innerWidget(hwnd));
    switch (msg) {
    case WM_CREATE: {
        auto* c = new QComboBox;
        c->setFocusPolicy(Qt::StrongFocus);
        bool editable = (styleOf(hwnd) & CBS_TYPEMASK) != CBS_DROPDOWNLIST;
        // Has to come before adopt, so that the line edit exists when adopt puts its focus filter
        // on the children. It also makes lineEdit() non-null for the connection below.
        c->setEditable(editable);
        // Otherwise Qt would add the typed text to the list when the user presses Enter.
        c->setInsertPolicy(QComboBox::NoInsert);
        // Qt emits activated only for a choice made by the user, and also when the same item is
        // picked again.
        QObject::connect(c, QOverload<int>::of(&QComboBox::activated),
                         [hwnd](int) { PostMessage(hwnd, kUserNotify, CBN_SELCHANGE, 0); });
        if (editable) {
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [hwnd](const QString&) {
                PostMessage(hwnd, kUserNotify, CBN_EDITCHANGE, 0);
            });
        }
        adopt(hwnd, c);
        // A drop-down combo's template height includes its list; closed, it is one line high.
        if ((styleOf(hwnd) & CBS_TYPEMASK) != CBS_SIMPLE) {
            RECT r{};
            GetClientRect(hwnd, &r);
            const int closed = c->sizeHint().height();
            // With a client height of 120 and a size hint of 24 the window shrinks to 24 and keeps
            // its width; one that is already lower stays as it is. SWP_NOMOVE makes the two zero
            // coordinates irrelevant.
            if (r.bottom > closed)
                SetWindowPos(hwnd, 0, 0, 0, r.right, closed, SWP_NOMOVE | SWP_NOZORDER);
        }
        return 0;
    }
    case WM_SETTEXT:
        DefWindowProc(hwnd, msg, wParam, lParam);
        // Without an edit field the shown text follows the selection, so only an editable combo
        // takes the new text.
        if (w && w->isEditable()) {
            const char* t = reinterpret_cast<const char*>(lParam);
            w->setEditText(fromAnsi(t ? t : ""));
        }
        return TRUE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        // currentText is the typed text in an editable combo and the selected item otherwise. The
        // length is that of the ANSI form, so it agrees with WM_GETTEXT.
        std::string t = w ? toAnsi(w->currentText()) : std::string();
        return msg == WM_GETTEXT ? copyText(t, wParam, lParam) : static_cast<LRESULT>(t.size());
    }
    case CB_LIMITTEXT:
        // A plain drop-down list has no line edit and ignores the limit. Zero stands for 32767
        // characters.
        if (w && w->lineEdit())
            w->lineEdit()->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (w) {
            if (wParam)
                w->showPopup();
            else
                w->hidePopup();
        }
        return TRUE;
    case kUserNotify:
        notifyParent(hwnd, static_cast<WORD>(wParam));
        return 0;
    case WM_GETDLGCODE:
        return 0x0001 | 0x0080;
    default:
        break;
    }
    if (w) {
        ComboItems items(w);
        // Keeps changes made by the program from reaching the combo's signal handlers; the earlier
        // state is not saved, so signals are on again afterwards.
        w->blockSignals(true);
        bool taken =
            listMessage(items, kComboBox, styleOf(hwnd) & CBS_SORT, msg, wParam, lParam, result);
        w->blockSignals(false);
        if (taken) return result;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace platform::controls

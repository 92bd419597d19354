// The paragraph ruler: the edges, first-line indent and tab stops of the edited box, painted as
// small black markers, edited with the mouse and the tab popup, and exchanged with the view.
#include <algorithm>
#include <cstdlib>

#include "document/document.h"
#include "foundation/units.h"
#include "platform/gdi/dc.h"
#include "platform/user/cursors.h"
#include "platform/user/menu.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "ui/rulers/ruler_internal.h"
#include "ui/rulers/rulers.h"

namespace {

// Shows and edits the paragraph settings of a text box in the lower band of the horizontal ruler.
// HandleParagraphMouse turns presses into a drag, a new tab or the tab popup, works on a copy of
// the RulerSet and stores it back. When an edit ends, finishPress tidies the tabs and sends the
// data to the view. ParagraphRulerFor converts text units to ruler pixels and ApplyParagraphRuler
// converts them back. The applying flag stops the reformatting from feeding the ruler again.
constexpr int kBandTop = 16;
constexpr int kBandBottom = 32;
constexpr int kFarRight = 10922; // a tab dragged out of the ruler waits here to be removed
constexpr int kMinBoxWidth = 12;
constexpr int kMaxTabs = kMaxRulerTabs - 1; // the list ends with a 0 word

ParagraphRulerTarget target;
bool applying = false; // set while a ruler change is applied, so the text does not echo it

void row(HDC hdc, int x, int y, int width) {
    if (width > 0) PatBlt(hdc, x, y, width, 1, BLACKNESS);
}

// A triangle 1, 3, 5 and 7 pixels wide, a stem of 5, then a foot that shows the alignment. The
// whole mark stays within 3 pixels of x, inside the 4 that hitTest accepts.
void paintTab(HDC hdc, int x, int align) {
    for (int i = 0; i < 4; ++i) row(hdc, x - i, 18 + i, 2 * i + 1);
    PatBlt(hdc, x, 22, 1, 5, BLACKNESS);
    switch (align) {
    case tabword::kLeft:
        row(hdc, x + 1, 27, 3);
        break;
    case tabword::kCentred:
        row(hdc, x - 3, 28, 7);
        break;
    case tabword::kRight:
        row(hdc, x - 3, 27, 3);
        break;
    default:
        PatBlt(hdc, x + 2, 27, 2, 2, BLACKNESS);
        break;
    }
}

// The list ends at the first 0 word or at the stored count, whichever comes first, so a stale
// count does no harm.
int tabCount(const ParagraphRulerData& d) {
    int n = std::min<int>(d.tabCount, kMaxRulerTabs);
    for (int i = 0; i < n; ++i)
        if (d.rulerTabs[i] == 0) return i;
    return n;
}

// ---- editing ----

enum class Zone { kNone, kLeft, kIndent, kRight, kTab };
struct Hit {
    Zone zone = Zone::kNone;
    int tab = -1;
};

// The left edge answers in the upper half of the band and the indent in the lower, so both can be
// caught when they share an x; at y = 23 the left edge wins. Tabs are tried last and lose to an
// edge marker above them. With the left edge at 40, a tab at position 100 is hit from x 136 to
// 144.
Hit hitTest(const ParagraphRulerData& d, POINT p) {
    const int L = d.leftX, R = d.rightX, I = d.indentX;
    auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    if (within(p.x, L, L + 6) && within(p.y, 16, 23)) return {Zone::kLeft, -1};
    if (within(p.x, I, I + 6) && within(p.y, 23, 32)) return {Zone::kIndent, -1};
    if (within(p.x, R - 6, R) && within(p.y, 16, 32)) return {Zone::kRight, -1};
    const int n = tabCount(d);
    for (int k = 0; k < n; ++k) {
        const int x = L + tabword::position(d.rulerTabs[k]);
        if (within(p.x, x - 4, x + 4) && within(p.y, 16, 32)) return {Zone::kTab, k};
    }
    return {};
}

// The drag in progress; ruler is 0 when there is none. There is a single one, which is enough
// because only one window can hold the mouse.
struct Edit {
    HWND ruler = 0;
    Hit hit;
    int lastX = 0;
    int tabX = 0; // the dragged tab's own x, kept while it waits far right
    bool moved = false;
    bool outside = false; // a dragged tab is out of the band and goes when released there
};
Edit edit;
int popupTab = -1; // the tab whose popup is open

bool readData(HWND ruler, RulerSet* s) {
    return RulerSetOf(ruler, s) && s->paragraphShown;
}

// The background is erased because the markers are painted in black only, and their old places
// would otherwise remain.
void repaintParagraph(const RulerSet& s) {
    if (!s.horzRuler) return;
    RECT lower{0, kRulerThickness + 1, 32767, 2 * kRulerThickness};
    InvalidateRect(s.horzRuler, &lower, TRUE);
    UpdateWindow(s.horzRuler);
}

// The order matters: once the right edge is at least 12 beyond the left, the indent can satisfy
// both of its limits. With left 40, right 45 and indent 60, right becomes 52 and the indent 40.
// Dragging the left edge far enough therefore pushes the right one along.
void keepConsistent(ParagraphRulerData& d) {
    d.rightX = static_cast<std::int16_t>(std::max<int>(d.rightX, d.leftX + kMinBoxWidth));
    d.indentX = static_cast<std::int16_t>(std::min<int>(d.indentX, d.rightX - kMinBoxWidth));
    d.indentX = static_cast<std::int16_t>(std::max<int>(d.indentX, d.leftX));
}

void removeTab(ParagraphRulerData& d, int k) {
    const int n = tabCount(d);
    if (k < 0 || k >= n) return;
    std::copy(d.rulerTabs.begin() + k + 1, d.rulerTabs.begin() + n, d.rulerTabs.begin() + k);
    d.rulerTabs[n - 1] = 0;
    d.tabCount = static_cast<WORD>(n - 1);
}

// SendMessage returns only after the view has handled the data, so the pointer to the local copy
// stays valid long enough.
void sendToView(const RulerSet& s) {
    ParagraphRulerData copy = s.paragraph;
    SendMessage(s.owner, rulermsg::kParagraphData, 0, reinterpret_cast<LPARAM>(&copy));
}

// Sorting can renumber the tabs, so an index from before this call must not be used after it.
// Storing comes before sending, so the stored set already matches what the view receives.
void finishPress(RulerSet& s) {
    NormaliseRulerTabs(s.paragraph);
    StoreRulerSet(s);
    repaintParagraph(s);
    sendToView(s);
}

// The left button sets a left tab, the right button a right tab. With the left edge at 40, a press
// at x = 140 gives position 100. The word is appended and finishPress sorts it in, or drops it if
// it is too near an edge.
void addTab(RulerSet& s, int x, bool rightButton) {
    ParagraphRulerData& d = s.paragraph;
    const int n = tabCount(d);
    if (n >= kMaxTabs) return;
    const int position = std::clamp(x - d.leftX, 0, static_cast<int>(tabword::kPositionMask));
    d.rulerTabs[n] = tabword::make(position, rightButton ? tabword::kRight : tabword::kLeft, 0);
    d.tabCount = static_cast<WORD>(n + 1);
    finishPress(s);
}

void dragTo(RulerSet& s, POINT p) {
    ParagraphRulerData& d = s.paragraph;
    const int dx = p.x - edit.lastX;
    edit.lastX = p.x;
    if (dx != 0) edit.moved = true;
    // Moving the left edge takes the indent along, so the first line keeps its distance, while the
    // right edge stays where it is.
    switch (edit.hit.zone) {
    case Zone::kLeft:
        d.leftX = static_cast<std::int16_t>(d.leftX + dx);
        d.indentX = static_cast<std::int16_t>(d.indentX + dx);
        break;
    case Zone::kIndent:
        d.indentX = static_cast<std::int16_t>(d.indentX + dx);
        break;
    case Zone::kRight:
        d.rightX = static_cast<std::int16_t>(d.rightX + dx);
        break;
    case Zone::kTab: {
        edit.tabX += dx;
        const bool inBand = p.y >= kBandTop && p.y <= kBandBottom;
        // Outside the band the stored tab goes far right, but tabX keeps following the mouse, so
        // the tab returns to its place when the mouse re-enters. The tabs are not sorted during
        // the drag, which keeps hit.tab pointing at the same one.
        const int x = inBand ? edit.tabX : kFarRight;
        edit.outside = !inBand;
        // Leaving the band straight up or down has a dx of 0; without this the release would count
        // as a click and open the popup.
        if (!inBand) edit.moved = true;
        const int position = std::clamp(x - d.leftX, 0, static_cast<int>(tabword::kPositionMask));
        WORD& w = d.rulerTabs[edit.hit.tab];
        w = tabword::make(position, tabword::align(w), tabword::leader(w));
        break;
    }
    default:
        return;
    }
    keepConsistent(d);
    StoreRulerSet(s);
    repaintParagraph(s);
}

void openTabPopup(HWND ruler, const RulerSet& s, int tab) {
    HMENU menu = LoadMenu(platform::programInstance(), "MASS");
    HMENU popup = menu ? GetSubMenu(menu, 1) : 0;
    if (!popup) {
        if (menu) DestroyMenu(menu);
        return;
    }
    const WORD w = s.paragraph.rulerTabs[tab];
    // Indexed by the alignment value, whose order differs from the ids in the middle two. kAlignOf
    // in tabCommand is the reverse table, and both must change together.
    constexpr UINT kAlignIds[] = {18200, 18202, 18201, 18203};
    constexpr UINT kLeaderIds[] = {18204, 18205, 18206, 18207};
    for (int i = 0; i < 4; ++i) {
        CheckMenuItem(popup, kAlignIds[i], MF_BYCOMMAND | (tabword::align(w) == i ? MF_CHECKED : MF_UNCHECKED));
        CheckMenuItem(popup, kLeaderIds[i], MF_BYCOMMAND | (tabword::leader(w) == i ? MF_CHECKED : MF_UNCHECKED));
    }
    POINT at{s.paragraph.leftX + tabword::position(w), 31};
    ClientToScreen(ruler, &at);
    // Stays set after TrackPopupMenu returns, because the chosen command is posted and reaches
    // tabCommand only later.
    popupTab = tab;
    EnableWindow(s.corner, FALSE);
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, ruler, nullptr);
    EnableWindow(s.corner, TRUE);
    // Destroys the popup too, as it is a submenu of this menu.
    DestroyMenu(menu);
}

// 18200-18208 from the tab popup.
void tabCommand(HWND ruler, UINT id) {
    RulerSet s;
    // The data is read afresh, since the tabs may have changed while the popup was open; an index
    // that no longer exists is ignored.
    if (!readData(ruler, &s) || popupTab < 0 || popupTab >= tabCount(s.paragraph)) return;
    ParagraphRulerData& d = s.paragraph;
    WORD& w = d.rulerTabs[popupTab];
    constexpr int kAlignOf[] = {tabword::kLeft, tabword::kRight, tabword::kCentred, tabword::kDecimal};
    // The id selects what is replaced and the rest of the word is kept: 18201 makes a right tab,
    // 18206 sets leader 2. Everything above 18207 removes the tab, and ids below 18200 must not
    // get here, because they index kAlignOf.
    if (id <= 18203)
        w = tabword::make(tabword::position(w), kAlignOf[id - 18200], tabword::leader(w));
    else if (id <= 18207)
        w = tabword::make(tabword::position(w), tabword::align(w), static_cast<int>(id - 18204));
    else
        removeTab(d, popupTab);
    popupTab = -1;
    finishPress(s);
}

} // namespace

void PaintParagraphRuler(HDC hdc, const ParagraphRulerData& d, int width) {
    PatBlt(hdc, 0, 16, width, 1, WHITENESS);
    const int L = d.leftX, R = d.rightX, I = d.indentX;
    // The left edge grows downwards over rows 18 to 22 and the indent shrinks over 24 to 28, so at
    // the same x they form one triangle pointing right.
    for (int i = 1; i <= 5; ++i) row(hdc, L, 17 + i, i);
    for (int i = 1; i <= 5; ++i) row(hdc, I, 23 + i, 6 - i);
    for (int i = 1; i <= 5; ++i) {
        row(hdc, R - i, 17 + i, i);
        row(hdc, R - i, 29 - i, i);
    }
    row(hdc, R - 6, 23, 6);
    const int n = tabCount(d);
    for (int k = 0; k < n; ++k)
        paintTab(hdc, L + tabword::position(d.rulerTabs[k]), tabword::align(d.rulerTabs[k]));
    if (d.defaultTab > 0) {
        const int step = d.defaultTab;
        int a = n > 0 ? L + tabword::position(d.rulerTabs[n - 1]) : L;
        // Goes on to a multiple of the step counted from the left edge. With L = 40, step 10 and
        // the last tab at 25, a is 65 and becomes 65 + 10 - 6 + 1 = 70. The check for a default
        // tab above 0 also prevents a division by zero here.
        a = a + step - ((a - L + 1) % step) + 1;
        for (; a < R; a += step) SetPixel(hdc, a, 23, RGB(0, 0, 0));
    }
}

void NormaliseRulerTabs(ParagraphRulerData& d) {
    int n = tabCount(d);
    std::sort(d.rulerTabs.begin(), d.rulerTabs.begin() + n, [](WORD a, WORD b) {
        return tabword::position(a) < tabword::position(b);
    });
    // Tabs under the edge markers are dropped. With edges at 40 and 240 the limit is 194, so of
    // tabs at 4, 100 and 198 only 100 remains. Thanks to the sorting, one skip at the front and
    // one break at the end are enough.
    int first = 0;
    while (first < n && tabword::position(d.rulerTabs[first]) <= 6) ++first;
    int kept = 0;
    const int limit = d.rightX - d.leftX - 6;
    for (int i = first; i < n && kept < kMaxTabs; ++i) {
        if (tabword::position(d.rulerTabs[i]) > limit) break;
        d.rulerTabs[kept++] = d.rulerTabs[i];
    }
    // Clearing the rest also provides the 0 word that ends the list.
    for (int i = kept; i < kMaxRulerTabs; ++i) d.rulerTabs[i] = 0;
    d.tabCount = static_cast<WORD>(kept);
}

bool HandleParagraphMouse(HWND ruler, UINT msg, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        // For WM_COMMAND the caller passes the menu id in lParam, not a mouse position.
        tabCommand(ruler, static_cast<UINT>(lParam));
        return true;
    }
    RulerSet s;
    if (!readData(ruler, &s)) return false;
    // The sign must survive: with the mouse captured, positions left of or above the ruler are
    // negative.
    const POINT p{static_cast<std::int16_t>(LOWORD(lParam)), static_cast<std::int16_t>(HIWORD(lParam))};
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        if (ReleaseQueued(ruler, msg)) return true;
        const Hit hit = hitTest(s.paragraph, p);
        if (hit.zone == Zone::kNone) {
            addTab(s, p.x, msg == WM_RBUTTONDOWN);
            return true;
        }
        edit = Edit{ruler, hit, p.x, 0, false};
        if (hit.zone == Zone::kTab)
            edit.tabX = s.paragraph.leftX + tabword::position(s.paragraph.rulerTabs[hit.tab]);
        SetCapture(ruler);
        SetCursor(LoadCursor(0, IDC_SIZEWE));
        return true;
    }
    case WM_MOUSEMOVE:
        if (edit.ruler == ruler) {
            dragTo(s, p);
            return true;
        }
        if (p.y < kBandTop + 1) return false;
        SetCursor(hitTest(s.paragraph, p).zone != Zone::kNone
                      ? LoadCursor(platform::programInstance(), "zeige")
                      : LoadCursor(0, IDC_ARROW));
        return false; // the mark follows the mouse too
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        if (edit.ruler != ruler) return false;
        const Edit done = edit;
        // The drag is over before the capture goes, so messages caused by ReleaseCapture no longer
        // find it active.
        edit = Edit{};
        ReleaseCapture();
        if (done.hit.zone == Zone::kTab && !done.moved) {
            openTabPopup(ruler, s, done.hit.tab);
            return true;
        }
        // Has to come before finishPress, whose sorting would make the index point at another tab.
        if (done.hit.zone == Zone::kTab && done.outside) removeTab(s.paragraph, done.hit.tab);
        finishPress(s);
        return true;
    }
    default:
        return false;
    }
}

// ---- exchange with the view and the text ----

ParagraphRulerData ParagraphRulerFor(const EditedParagraph* box, WORD zoomX) {
    ParagraphRulerData d;
    if (!box || zoomX == 0) return d;
    // The limit keeps the edges within the 16 bits they are stored in.
    auto clampX = [](LONG v) { return std::clamp<LONG>(v, -12000, 12000) + kRulerOffset; };
    auto toPixels = [zoomX](LONG textUnits) {
        // At zoomX 75, 300 text units are 75 pixels; ApplyParagraphRuler has to use the same
        // ratio.
        return RoundToInt(static_cast<double>(textUnits) * zoomX / 300.0);
    };
    d.leftX = static_cast<std::int16_t>(clampX(box->screenBox.left));
    d.rightX = static_cast<std::int16_t>(clampX(box->screenBox.right));
    d.indentX = static_cast<std::int16_t>(d.leftX + toPixels(box->firstIndent));
    d.defaultTab = static_cast<WORD>(toPixels(16));
    int n = 0;
    for (WORD w : box->tabs) {
        if (w == 0 || n >= kMaxRulerTabs) break;
        const int position = std::clamp<LONG>(toPixels(tabword::position(w)), 0, tabword::kPositionMask);
        d.rulerTabs[n++] = tabword::make(position, tabword::align(w), tabword::leader(w));
    }
    d.tabCount = static_cast<WORD>(n);
    return d;
}

void UpdateParagraphRuler(HWND view, const EditedParagraph* box) {
    // Reformatting during ApplyParagraphRuler can lead back here, and the ruler would then be
    // overwritten with its own rounded values.
    if (applying || (Doc().docFlags & doc::kPrinting)) return;
    if (box && box->onPathOrRotated) return;
    RulerSet s;
    if (!ReadRulerSet(view, &s) || !s.corner) return;
    ParagraphRulerData d = ParagraphRulerFor(box, Doc().zoomX);
    SendMessage(s.corner, rulermsg::kParagraphData, 0, reinterpret_cast<LPARAM>(&d));
}

void SetParagraphRulerTarget(const ParagraphRulerTarget& t) {
    target = t;
}

bool EditedParagraphOfView(HWND view, EditedParagraph* out) {
    return target.editedParagraph && target.editedParagraph(view, out);
}

// Tabs and indent are written first, and if that is refused nothing else is touched. The edges are
// set only when they differ from the box in document units; otherwise the text is just
// reformatted. Values pass through whole pixels, so at zoomX 75 a text position of 101 becomes 25
// pixels and comes back as 100.
void ApplyParagraphRuler(HWND view, const ParagraphRulerData& data) {
    if (!target.writeTabsAndIndent) return;
    const DocumentRecord& doc = Doc();
    if (doc.zoomX == 0) return;
    auto toDoc = [&doc](int x) {
        // Removes the ruler's offset, adds origin and scroll, then scales: 50 pixels at zoomX 100
        // become 5000 document units.
        return RoundToInt((x - kRulerOffset + doc.originX + doc.scrollX) * 10000.0 / doc.zoomX);
    };
    auto toText = [&doc](int pixels) { return RoundToInt(pixels * 300.0 / doc.zoomX); };
    std::vector<WORD> tabs;
    for (int k = 0; k < tabCount(data); ++k) {
        const WORD w = data.rulerTabs[k];
        const LONG position = std::clamp<LONG>(toText(tabword::position(w)), 0, tabword::kPositionMask);
        tabs.push_back(tabword::make(position, tabword::align(w), tabword::leader(w)));
    }
    // The list handed on ends with a 0 word, as the readers of tab lists here expect.
    tabs.push_back(0);
    if (!target.writeTabsAndIndent(view, tabs, toText(data.indentX - data.leftX))) return;
    const LONG left = toDoc(data.leftX);
    const LONG right = toDoc(data.rightX);
    LONG oldLeft = 0, oldRight = 0;
    const bool found = target.boxEdges && target.boxEdges(view, &oldLeft, &oldRight);
    if (!found || (left == oldLeft && right == oldRight) || !target.setBoxEdges) {
        applying = true;
        if (target.reformat) target.reformat(view);
        applying = false;
        UpdateWindow(view);
        return;
    }
    target.setBoxEdges(view, left, right);
    UpdateWindow(view);
}

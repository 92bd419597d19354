// Text drawing with character distances, extra spacing, justification and escapement.
#include <QGlyphRun>
#include <QRawFont>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/gdi/dc_record.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/text_fonts.h"
#include "platform/gdi/vector_band.h"
#include "platform/kernel/codepage.h"

namespace platform::gdi {
namespace {

constexpr BYTE kBreakChar = ' ';

// The distance from each character's origin to the next one's, in device pixels.
std::vector<int> characterSteps(DcState& st, const FontData& fd, const char* text, UINT count,
                                const int* dx) {
    // Steps serve both for the total width in ExtTextOut and for placing the glyphs, so the
    // measured and the drawn run agree to the pixel.
    std::vector<int> steps(count);
    const FontMetricsTable& fm = metricsOf(fd);
    for (UINT i = 0; i < count; ++i) {
        const BYTE c = static_cast<BYTE>(text[i]);
        if (dx) {
            // Caller-given distances are logical. The sign is taken off for widthToDevice and put
            // back afterwards, so a negative distance moves the pen back. Neither charExtra nor
            // justification is added on this path, and breakError stays as it was.
            steps[i] = dx[i] < 0 ? -widthToDevice(st, -dx[i]) : widthToDevice(st, dx[i]);
            continue;
        }
        int step = fm.advances[c] + st.charExtra;
        if (c == kBreakChar && st.breakCount > 0) {
            step += st.breakExtra / st.breakCount;
            // The remainder is carried from blank to blank instead of being lost. With breakExtra
            // 10 and breakCount 4 the blanks gain 2, 3, 2 and 3 pixels, 10 together. breakError
            // lives in the DC, so a line written in several calls keeps carrying it.
            st.breakError += st.breakExtra % st.breakCount;
            if (st.breakError >= st.breakCount) {
                st.breakError -= st.breakCount;
                ++step;
            } else if (st.breakError <= -st.breakCount) {
                // The same carry for shrinking text: integer division truncates towards zero, so
                // -10 over 4 gives -2 with remainder -2, and every second blank takes one pixel
                // more off.
                st.breakError += st.breakCount;
                --step;
            }
        }
        steps[i] = step;
    }
    return steps;
}

// Turns the surface's clip set into a QRegion for QPainter, one rectangle per span and as tall as
// its band.
QRegion clipRegion(const Surface& s) {
    QRegion clip;
    for (const Band& band : s.clip.bands)
        for (const Span& sp : band.spans)
            clip += QRect(sp.left, band.top, sp.right - sp.left, band.bottom - band.top);
    return clip;
}

QRect deviceRect(const DcState& st, const RECT& r, QPoint origin) {
    // The mapping may flip an axis, so the corners are sorted after conversion. QRect built from
    // two points includes the second one, hence the -1: device edges 0 and 10 become pixels 0 to
    // 9, and equal edges give an empty rectangle.
    const POINT a = toDevice(st, POINT{r.left, r.top});
    const POINT b = toDevice(st, POINT{r.right, r.bottom});
    return QRect(QPoint(std::min(a.x, b.x), std::min(a.y, b.y)) + origin,
                 QPoint(std::max(a.x, b.x) - 1, std::max(a.y, b.y) - 1) + origin);
}

QColor textPen(const Surface& s, const DcState& st) {
    COLORREF c = resolveColor(st.palette, st.textColor);
    // On a mono surface the colour becomes white or black by its channel sum: RGB(128, 128, 128)
    // reaches 384 and turns white, while pure red has 255 and turns black.
    if (s.mono) c = GetRValue(c) + GetGValue(c) + GetBValue(c) >= 3 * 128 ? RGB(255, 255, 255) : 0;
    return QColor(pixelOf(c));
}

// Where the run starts relative to the reference point, along and across the baseline.
QPoint alignmentOffset(UINT align, int width, const FontMetricsTable& fm) {
    int dx = 0;
    // TA_CENTER contains the TA_RIGHT bit, so it is compared as a full mask and tested first;
    // otherwise centred text would be taken for right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        dx = -width / 2;
    else if (align & TA_RIGHT)
        dx = -width;
    int dy = fm.ascent; // baseline below a top reference
    // TA_BASELINE contains the TA_BOTTOM bit in the same way, so it has to come first. For
    // TA_BOTTOM the baseline lies fm.descent above the reference, which puts the cell's lower edge
    // on it.
    if ((align & TA_BASELINE) == TA_BASELINE)
        dy = 0;
    else if (align & TA_BOTTOM)
        dy = -fm.descent;
    return QPoint(dx, dy);
}

// Vector pages (PDF, printers) get the text a word at a time: each word starts where the
// layout puts it and its letters are spread evenly over the width the layout gives it. Letters
// placed one by one at the layout's whole-pixel positions would stand unevenly, and readers of
// the file would take the larger gaps for blanks inside words. `xs` holds each character's
// position and, last, where the run ends.
void drawWords(QPainter& p, const QFont& font, const QString& chars, const std::vector<int>& xs,
               int baseline) {
    const QRawFont raw = QRawFont::fromFont(font);
    // Without a usable raw font there are no glyph advances to spread, so the characters go one by
    // one to their layout positions.
    if (!raw.isValid()) {
        p.setFont(font);
        for (qsizetype i = 0; i < chars.size(); ++i)
            p.drawText(QPoint(xs[static_cast<std::size_t>(i)], baseline), QString(chars[i]));
        return;
    }
    const qsizetype n = chars.size();
    for (qsizetype first = 0; first < n;) {
        if (chars[first].isSpace()) {
            ++first;
            continue;
        }
        qsizetype end = first;
        while (end < n && !chars[end].isSpace())
            ++end;
        const QString word = chars.mid(first, end - first);
        const QList<quint32> glyphs = raw.glyphIndexesForString(word);
        if (glyphs.size() != word.size()) { // no one glyph a character: leave it to Qt
            p.setFont(font);
            p.drawText(QPointF(xs[static_cast<std::size_t>(first)], baseline), word);
            first = end;
            continue;
        }
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        double natural = 0;
        for (const QPointF& a : advances)
            natural += a.x();
        const double left = xs[static_cast<std::size_t>(first)];
        // `end` may equal n for the last word; the extra final entry of `xs` makes this index
        // valid.
        const double width = xs[static_cast<std::size_t>(end)] - left;
        // What the layout gives beyond the natural width is shared equally. Three letters with a
        // natural width of 27 in a 30-pixel slot get 1 more pixel each; a narrower slot makes the
        // share negative and draws them closer.
        const double extra = (width - natural) / static_cast<double>(glyphs.size());
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        double x = left;
        for (const QPointF& a : advances) {
            positions.append(QPointF(x, baseline));
            x += a.x() + extra;
        }
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        // The glyph positions already hold the painter coordinates, so the run's own origin is
        // zero.
        p.drawGlyphRun(QPointF(0, 0), run);
        first = end;
    }
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

// Measures the run, moves the current position if the alignment asks for it, then fills the
// optional rectangle and draws cell background and glyphs. In a printer band the same operations
// are also recorded in vector form, in the same order as the pixels are drawn.
BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                const int* dx) {
    Drawing d(hdc);
    // Null text is accepted with a count of 0, which lets a caller fill just the rectangle.
    if (!d.dc || (!text && count > 0) || count > 0x7FFF) return FALSE;
    DcState& st = d.dc->state;
    const FontData& fd = fontOf(*d.dc);
    const FontMetricsTable& fm = metricsOf(fd);
    // Done before the surface is checked, because the justification carry and the current position
    // must move on even when there is nothing to draw into.
    const std::vector<int> steps = characterSteps(st, fd, text, count, dx);
    int width = 0;
    for (int s : steps)
        width += s;
    const bool updateCp = (st.textAlign & TA_UPDATECP) != 0;
    const POINT reference = toDevice(st, updateCp ? st.position : POINT{x, y});
    // Tenths of a degree. A full turn of 3600 becomes 0 and takes the unrotated path; negative
    // angles keep their sign.
    const int escapement = fd.logfont.lfEscapement % 3600;
    const double radians = escapement / 10.0 * 3.14159265358979323846 / 180.0;
    // Centred text leaves the current position alone; right-aligned text moves it back by the
    // width, other text forward.
    if (updateCp && (st.textAlign & TA_CENTER) != TA_CENTER) {
        const int along = (st.textAlign & TA_RIGHT) ? -width : width;
        // Device y grows downwards while escapement turns counterclockwise, so the sine is
        // subtracted: at 900 a run 50 wide moves the position 50 pixels up.
        const POINT moved{reference.x + static_cast<LONG>(std::lround(along * std::cos(radians))),
                          reference.y - static_cast<LONG>(std::lround(along * std::sin(radians)))};
        st.position = toLogical(st, moved);
    }
    if (!d.surface.valid()) return TRUE;

    const QPoint o = d.surface.origin;
    const QRect box = rect ? deviceRect(st, *rect, o) : QRect();
    const bool vectors = wantsVectors(d); // a printer page keeps the text as text
    const QColor background(pixelOf(resolveColor(st.palette, st.bkColor)));
    // Set before anything is drawn, so a call that ends up painting nothing does not force the
    // band to be printed as pixels.
    if (vectors) d.recorded = true;
    if (vectors && (options & ETO_OPAQUE) && rect && !box.isEmpty())
        recordVector(d, [box, background](QPainter& p) { p.fillRect(box, background); });
    if ((options & ETO_OPAQUE) && rect && !box.isEmpty()) {
        fillRop3(d.surface, box, Fill::of(pixelOf(resolveColor(st.palette, st.bkColor))), 0xF0);
        d.touch(box);
    }
    if (count == 0) return TRUE;

    // Alignment is worked out in unturned text coordinates relative to the reference point; `turn`
    // then carries it to the image, so it holds along a slanted baseline too.
    const QPoint start = alignmentOffset(st.textAlign, width, fm);
    const int cellTop = start.y() - fm.ascent;
    const int cellHeight = fm.ascent + fm.descent;
    QTransform turn;
    turn.translate(reference.x + o.x(), reference.y + o.y());
    // QPainter turns clockwise for positive angles, so the sign is reversed.
    if (escapement) turn.rotate(-escapement / 10.0);
    const QRect cell(start.x(), cellTop, width, cellHeight);
    // The upright bounding box of the turned cell, used at the end to report the changed area.
    const QRect reach = turn.mapRect(QRectF(cell)).toAlignedRect();

    if (vectors) {
        QString chars;
        std::vector<int> xs;
        int along = start.x();
        for (UINT i = 0; i < count; ++i) {
            chars += QChar(static_cast<char16_t>(codepage::ansiToUnicode(BYTE(text[i]))));
            xs.push_back(along);
            along += steps[i];
        }
        const bool opaque = st.bkMode == OPAQUE && width > 0;
        const QRegion textClip = (options & ETO_CLIPPED) && rect ? QRegion(box) : QRegion();
        xs.push_back(along); // where the run ends
        // The values are captured by copy because the recorded operation may run after this call's
        // locals are gone.
        recordVector(d, [=, font = fd.font, color = textPen(d.surface, st)](QPainter& p) {
            // Set before the transform, since the rectangle is in image coordinates and must not
            // turn with the text. The transform is then combined with the painter's own instead of
            // replacing it.
            if (!textClip.isEmpty()) p.setClipRegion(textClip, Qt::IntersectClip);
            p.setTransform(turn, true);
            if (opaque) p.fillRect(cell, background);
            p.setPen(color);
            drawWords(p, font, chars, xs, start.y());
        });
    }
    if (st.bkMode == OPAQUE && width > 0) {
        if (!escapement) {
            fillRop3(d.surface, cell.translated(reference.x + o.x(), reference.y + o.y()),
                     Fill::of(pixelOf(resolveColor(st.palette, st.bkColor))), 0xF0);
        } else {
            // A turned cell is no longer a plain pixel rectangle, so QPainter fills it. The block
            // ends this painter before the text painter opens on the same image, which can have
            // one active painter at a time.
            QPainter bg(d.surface.image);
            bg.setClipRegion(clipRegion(d.surface));
            bg.setTransform(turn);
            bg.fillRect(cell, QColor(pixelOf(resolveColor(st.palette, st.bkColor))));
        }
    }
    QPainter p(d.surface.image);
    QRegion clip = clipRegion(d.surface);
    if ((options & ETO_CLIPPED) && rect) clip &= QRegion(box);
    p.setClipRegion(clip);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setTransform(turn);
    p.setFont(fd.font);
    p.setPen(textPen(d.surface, st));
    // Each character at its whole-pixel position, so what is drawn matches the measured extent.
    int pen = start.x();
    for (UINT i = 0; i < count; ++i) {
        const BYTE c = static_cast<BYTE>(text[i]);
        p.drawText(QPoint(pen, start.y()),
                   QString(QChar(static_cast<char16_t>(codepage::ansiToUnicode(c)))));
        pen += steps[i];
    }
    p.end();
    // Reports one pixel more on each side than the cell's bounding box.
    d.touch(reach.adjusted(-1, -1, 1, 1));
    return TRUE;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
    DeviceContext* dc = findDc(hdc);
    // Zero and negative values are possible settings, so failure is reported as the smallest int.
    if (!dc) return std::numeric_limits<int>::min();
    const int old = dc->state.charExtra;
    dc->state.charExtra = extra;
    return old;
}

int GetTextCharacterExtra(HDC hdc) {
    DeviceContext* dc = findDc(hdc);
    return dc ? dc->state.charExtra : std::numeric_limits<int>::min();
}

int SetTextJustification(HDC hdc, int breakExtra, int breakCount) {
    DeviceContext* dc = findDc(hdc);
    if (!dc) return 0;
    DcState& st = dc->state;
    // A count of zero or less switches justification off; characterSteps divides by breakCount
    // after testing that it is positive.
    st.breakExtra = breakCount > 0 ? breakExtra : 0;
    st.breakCount = breakCount > 0 ? breakCount : 0;
    // Starts the carry afresh, so the remainder of one line does not shift blanks in the next.
    st.breakError = 0;
    return 1;
}

// DrawText: formatted text in a rectangle (labels, buttons, status lines).
#include <string>
#include <vector>

#include "platform/gdi/dc.h"

namespace {

// Lays out text in a rectangle and draws it, or only measures it. DrawText splits the string into
// paragraphs, takes out the "&" marks, wraps at spaces if asked, and then places each line by the
// format flags. Measure supplies the widths for wrapping and alignment and also does the drawing,
// so both treat tabs alike. Line height and tab width are read from the DC once, when Measure is
// built, so the selected font must not change until the last line is drawn.
struct Glyphs {
    std::string text;   // what is drawn, prefixes taken out and tabs kept
    int underline = -1; // index into text of the character marked with "&"
};

struct Line {
    Glyphs glyphs;
    int width = 0;
};

class Measure {
public:
    Measure(HDC hdc, UINT format) : hdc_(hdc) {
        // Zeroed first, so if the metrics cannot be read the height is 0 and the tab width falls
        // back to 1.
        TEXTMETRIC tm{};
        GetTextMetrics(hdc, &tm);
        height_ = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
        // With DT_TABSTOP the second byte of the format holds the tab width in average characters;
        // 0 there means the usual 8.
        const int tabChars = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
        // At least 1, because the tab arithmetic divides by it.
        tab_ = std::max(1, tm.tmAveCharWidth * (tabChars > 0 ? tabChars : 8));
        expandTabs_ = (format & DT_EXPANDTABS) != 0;
    }
    int height() const { return height_; }
    // Width of text starting at x = 0, with tabs going to the next stop.
    int width(const std::string& s) const {
        int x = 0;
        std::size_t runStart = 0;
        // The loop runs one step past the last character, so the end of the string closes the
        // final run just as a tab does.
        for (std::size_t i = 0; i <= s.size(); ++i) {
            if (i < s.size() && !(expandTabs_ && s[i] == '\t')) continue;
            x += extent(s.data() + runStart, static_cast<int>(i - runStart));
            // A tab always moves on: with stops every 64 pixels, x = 10 goes to 64 and x = 64 goes
            // to 128.
            if (i < s.size()) x = (x / tab_ + 1) * tab_;
            runStart = i + 1;
        }
        return x;
    }
    // Draws the line at (x, baseline-less top y) with tabs expanded; returns nothing.
    void draw(const Line& line, int x, int y) const {
        // Walks the runs exactly as width() does. The two must stay in step, or aligned text and
        // underlines would drift from the measured positions.
        const std::string& s = line.glyphs.text;
        int pen = 0;
        std::size_t runStart = 0;
        for (std::size_t i = 0; i <= s.size(); ++i) {
            if (i < s.size() && !(expandTabs_ && s[i] == '\t')) continue;
            const int n = static_cast<int>(i - runStart);
            if (n > 0) TextOut(hdc_, x + pen, y, s.data() + runStart, n);
            pen += extent(s.data() + runStart, n);
            if (i < s.size()) pen = (pen / tab_ + 1) * tab_;
            runStart = i + 1;
        }
        if (line.glyphs.underline >= 0) underline(line, x, y);
    }

private:
    int extent(const char* s, int n) const {
        SIZE size{0, 0};
        if (n > 0) GetTextExtentPoint(hdc_, s, n, &size);
        return size.cx;
    }
    void underline(const Line& line, int x, int y) const {
        const std::string& s = line.glyphs.text;
        const auto at = static_cast<std::size_t>(line.glyphs.underline);
        // Measured with tabs expanded, so the mark lands under the character where draw() put it.
        const int left = x + width(s.substr(0, at));
        const int right = left + extent(s.data() + at, 1);
        TEXTMETRIC tm{};
        GetTextMetrics(hdc_, &tm);
        // The baseline lies tmAscent below the top of the line and the mark one pixel lower: top
        // 10 with ascent 12 gives row 23.
        const int row = y + tm.tmAscent + 1;
        HPEN pen = CreatePen(PS_SOLID, 0, GetTextColor(hdc_));
        HGDIOBJ old = SelectObject(hdc_, pen);
        const UINT align = SetTextAlign(hdc_, GetTextAlign(hdc_) & ~TA_UPDATECP);
        MoveTo(hdc_, left, row);
        LineTo(hdc_, right, row);
        SetTextAlign(hdc_, align);
        // The pen has to be out of the DC before it is deleted.
        SelectObject(hdc_, old);
        DeleteObject(pen);
    }
    HDC hdc_;
    int height_ = 0;
    int tab_ = 64;
    bool expandTabs_ = false;
};

Glyphs takePrefixes(const std::string& raw, bool prefixes) {
    Glyphs g;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // "&File" becomes "File" with index 0 marked, and "A && B" becomes "A & B" with no mark.
        // An "&" at the very end has nothing to mark and is kept as text. If several characters
        // are marked, the first one counts.
        if (prefixes && raw[i] == '&' && i + 1 < raw.size()) {
            ++i;
            if (raw[i] != '&' && g.underline < 0) g.underline = static_cast<int>(g.text.size());
        }
        g.text += raw[i];
    }
    return g;
}

// Breaks one paragraph into lines that fit `limit` at spaces; a word longer than the limit
// stays whole on its own line.
void wrap(const Glyphs& para, const Measure& m, int limit, std::vector<Line>& out) {
    const std::string& s = para.text;
    std::size_t lineStart = 0;
    while (true) {
        std::size_t end = s.size();
        // Measured from the start of this line, so tab stops count from there and not from the
        // start of the paragraph.
        if (m.width(s.substr(lineStart)) > limit) {
            std::size_t fit = std::string::npos;
            for (std::size_t i = lineStart; i < s.size(); ++i) {
                if (s[i] != ' ') continue;
                // Ends the search at the first space whose text is too wide; fit then holds the
                // last space that still fitted.
                if (m.width(s.substr(lineStart, i - lineStart)) > limit) break;
                fit = i;
            }
            if (fit != std::string::npos && fit > lineStart) {
                end = fit;
            } else {
                // No earlier break fits, so the line runs on to the next space, or to the end of
                // the paragraph if there is none.
                const std::size_t space = s.find(' ', lineStart);
                if (space != std::string::npos) end = space;
            }
        }
        Line line;
        line.glyphs.text = s.substr(lineStart, end - lineStart);
        // Turns the paragraph index into a line index; the line without the marked character keeps
        // -1. In "Save as" with index 5 marked, wrapping after "Save" starts the next line at 5
        // and gives index 0.
        const int u = para.underline - static_cast<int>(lineStart);
        if (para.underline >= 0 && u >= 0 && u < static_cast<int>(line.glyphs.text.size()))
            line.glyphs.underline = u;
        line.width = m.width(line.glyphs.text);
        out.push_back(line);
        if (end >= s.size()) return;
        lineStart = end;
        // The spaces at a break belong to neither line. Skipping them also moves the loop forward,
        // and if only spaces remain no empty line is added.
        while (lineStart < s.size() && s[lineStart] == ' ')
            ++lineStart;
        if (lineStart >= s.size()) return;
    }
}

std::vector<Line> splitLines(const std::string& raw, UINT format, const Measure& m, int limit) {
    const bool prefixes = !(format & DT_NOPREFIX);
    std::vector<Line> lines;
    std::vector<std::string> paragraphs;
    // Line breaks are not looked for here, so CR and LF stay in the text of the single line.
    if (format & DT_SINGLELINE) {
        paragraphs.push_back(raw);
    } else {
        std::size_t start = 0;
        // Running to the end inclusive also stores the last paragraph. "a\n" therefore gives "a"
        // and an empty line, and an empty string gives one empty line.
        for (std::size_t i = 0; i <= raw.size(); ++i) {
            if (i < raw.size() && raw[i] != '\n' && raw[i] != '\r') continue;
            paragraphs.push_back(raw.substr(start, i - start));
            // CR followed by LF is one break, so the LF is skipped; either one alone also breaks.
            if (i + 1 < raw.size() && raw[i] == '\r' && raw[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    for (const std::string& p : paragraphs) {
        const Glyphs g = takePrefixes(p, prefixes);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            wrap(g, m, limit, lines);
        } else {
            Line line;
            line.glyphs = g;
            line.width = m.width(g.text);
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace

int DrawText(HDC hdc, const char* text, int count, RECT* rect, UINT format) {
    if (!text || !rect) return 0;
    const std::string raw =
        count < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(count));
    const Measure m(hdc, format);
    const int limit = rect->right - rect->left;
    const std::vector<Line> lines = splitLines(raw, format, m, limit);
    const int total = m.height() * static_cast<int>(lines.size());
    // Returns before any DC state is changed or anything is drawn. Only the right and bottom edges
    // are rewritten; the given width still served as the wrapping limit.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    // Vertical placement applies to single lines only. In a rectangle 30 high, a line of 16 starts
    // (30 - 16) / 2 = 7 pixels down.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - total) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - total;
    }
    // The clip and alignment set below last only until RestoreDC, so the caller gets its own
    // settings back.
    const int saved = SaveDC(hdc);
    if (!(format & DT_NOCLIP))
        IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
    // Each x and y computed below is the top left corner of a line, so any alignment the caller
    // had set must not shift it again.
    SetTextAlign(hdc, TA_LEFT | TA_TOP);
    for (const Line& l : lines) {
        int x = rect->left;
        // A line wider than the rectangle gives a negative difference, so it sticks out on both
        // sides when centred and on the left when right-aligned.
        if (format & DT_CENTER)
            x = rect->left + (limit - l.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - l.width;
        m.draw(l, x, y);
        y += m.height();
    }
    RestoreDC(hdc, saved);
    return total;
}

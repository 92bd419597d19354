// The CGM interpreter: each element of a clear-text or binary CGM becomes an element code
// (class x 100 + id) with a list of 16-bit integer parameters, and the elements that draw or
// set attributes are written as metafile records. Real numbers, VDC types other than 16-bit
// integers and text are not interpreted.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "pictures/metafile_reader.h"
#include "platform/gdi/dc.h"

namespace {

namespace fn = metafile::fn;
using Params = std::vector<std::int16_t>;

// Longer parameter lists are cut here; the rest of the element is skipped.
constexpr std::size_t kMaxParams = 5120;
// Colour tables beyond this many entries are not built.
constexpr std::size_t kMaxColourTable = 32768;

// Both readers arrive at these codes: the binary one works them out from the header bits, the
// clear-text one takes them from kKeywords, so a value changed here must change there too. Codes
// not listed fall through element() without effect.
enum Element : int {
    kEndMetafile = 2,
    kEndPicture = 5,
    kMetafileVersion = 101,
    kColourValueExtent = 110,
    kVdcExtent = 206,
    kBackgroundColour = 207,
    kPolyline = 401,
    kPolygon = 407,
    kRectangle = 411,
    kCircle = 412,
    kArcCentre = 415,
    kArcCentreClose = 416,
    kEllipse = 417,
    kEllipticalArc = 418,
    kEllipticalArcClose = 419,
    kLineWidth = 503,
    kLineColour = 504,
    kInteriorStyle = 522,
    kFillColour = 523,
    kEdgeWidth = 528,
    kEdgeColour = 529,
    kEdgeVisibility = 530,
    kColourTable = 534,
};

struct Pen {
    std::int16_t width = 0;
    COLORREF colour = 0;
};

// The attributes, and the metafile objects made from them.
class Interpreter {
public:
    // The mapping mode has to be anisotropic for the later window origin and extent records to
    // scale the picture freely. The pens and brush are made at once so that a shape arriving
    // before any attribute element has valid slots to select.
    Interpreter(metafile::Writer& out, CgmExtent* extent) : out_(out), extent_(extent) {
        out_.record(fn::kSetMapMode, {MM_ANISOTROPIC});
        makeLinePen();
        makeArea();
    }

    enum class Outcome { Continue, Success, Failure };

    // Runs one complete element. A parameter list too short for its shape or attribute changes no
    // setting and draws nothing, and play goes on; only a wrong version gives Failure.
    Outcome element(int code, const Params& p) {
        switch (code) {
        case kEndMetafile:
        case kEndPicture:
            // The end of a picture counts as the end of play, so elements after the first picture
            // are not reached.
            return Outcome::Success;
        case kMetafileVersion:
            return p.size() == 1 && p[0] == 1 ? Outcome::Continue : Outcome::Failure;
        case kColourValueExtent:
            // The list holds three minima and then three maxima. The maxima alone are kept, as the
            // divisors in scaled().
            if (p.size() >= 6)
                for (int i = 0; i < 3; ++i)
                    maxima_[i] = p[3 + i];
            break;
        case kVdcExtent:
            vdcExtent(p);
            break;
        case kBackgroundColour:
            // The background is not painted; it becomes entry 0 of the next colour table that is
            // built.
            if (p.size() >= 3) background_ = direct(p, 0);
            break;
        case kPolyline:
            points(fn::kPolyline, p, linePen_);
            break;
        case kPolygon:
            points(fn::kPolygon, p, areaPen_);
            break;
        case kRectangle:
            // Metafile records hold their arguments last first, so the corners 10 20 30 40 are
            // written as 40 30 20 10.
            if (p.size() >= 4) area(fn::kRectangle, {p[3], p[2], p[1], p[0]});
            break;
        case kCircle:
            // Centre and radius: 100 50 20 gives the box 80, 30, 120, 70. The sums are made as int
            // and limited to 16 bits only in box().
            if (p.size() >= 3) area(fn::kEllipse, box(p[0] - p[2], p[1] - p[2], p[0] + p[2], p[1] + p[2]));
            break;
        case kArcCentre:
        case kArcCentreClose:
            arcCentre(code == kArcCentre, p);
            break;
        case kEllipse:
            if (p.size() >= 6) area(fn::kEllipse, ellipseBox(p));
            break;
        case kEllipticalArc:
        case kEllipticalArcClose:
            ellipticalArc(code == kEllipticalArc, p);
            break;
        case kLineWidth:
            if (!p.empty()) line_.width = p[0];
            makeLinePen();
            break;
        case kLineColour:
            line_.colour = colour(p, 0, line_.colour);
            makeLinePen();
            break;
        case kInteriorStyle:
            // Style 1 fills areas; every other style selects the null brush through makeArea().
            if (!p.empty()) solid_ = p[0] == 1;
            makeArea();
            break;
        case kFillColour:
            fill_ = colour(p, 0, fill_);
            makeArea();
            break;
        case kEdgeWidth:
            if (!p.empty()) edge_.width = p[0];
            makeArea();
            break;
        case kEdgeColour:
            edge_.colour = colour(p, 0, edge_.colour);
            makeArea();
            break;
        case kEdgeVisibility:
            if (!p.empty()) edgeVisible_ = p[0] == 1;
            makeArea();
            break;
        case kColourTable:
            colourTable(p);
            break;
        default:
            break;
        }
        return Outcome::Continue;
    }

private:
    static Params box(int left, int top, int right, int bottom) {
        return {clamp16(bottom), clamp16(right), clamp16(top), clamp16(left)};
    }
    static std::int16_t clamp16(long v) {
        // Saturates, because a wrapped coordinate would land on the opposite side of the picture.
        return static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767));
    }

    // A component scaled by 255 / its extent maximum; a maximum of 0 counts as 255.
    int scaled(int value, int component) const {
        // With a maximum of 63 the value 31 becomes 31 * 255 / 63 = 125. The clamp keeps a
        // component beyond its extent from spilling into the neighbouring byte of the RGB value.
        const int maximum = maxima_[component] == 0 ? 255 : maxima_[component];
        return std::clamp(value * 255 / maximum, 0, 255);
    }
    // Reads three values from i on without a check, so the caller must have made sure that they
    // exist.
    COLORREF direct(const Params& p, std::size_t i) const {
        return RGB(scaled(p[i], 0), scaled(p[i + 1], 1), scaled(p[i + 2], 2));
    }
    // Three values are a direct colour, one an index into the colour table (out of the table:
    // the colour stays as it was).
    COLORREF colour(const Params& p, std::size_t i, COLORREF unchanged) const {
        // The number of values decides the meaning. An empty list or two values fit neither form
        // and also leave the colour as it was.
        if (p.size() >= i + 3) return direct(p, i);
        if (p.size() == i + 1 && p[i] >= 0 && static_cast<std::size_t>(p[i]) < table_.size())
            return table_[static_cast<std::size_t>(p[i])];
        return unchanged;
    }

    // Builds the table anew from a start index and colour triples. The list 1, 255 0 0, 0 255 0
    // has two triples and gives three entries: background, red, green. Entries below the start
    // index are black except entry 0, and a start index of 0 overwrites the background there.
    void colourTable(const Params& p) {
        if (p.empty() || p[0] < 0) return;
        const std::size_t start = static_cast<std::size_t>(p[0]);
        const std::size_t triples = (p.size() - 1) / 3;
        const std::size_t size = std::min(kMaxColourTable, std::max<std::size_t>(1, start + triples));
        table_.assign(size, 0);
        table_[0] = background_;
        for (std::size_t k = 0; k < triples && start + k < size; ++k)
            table_[start + k] = direct(p, 1 + 3 * k);
    }

    void vdcExtent(const Params& p) {
        if (p.size() < 4) return;
        // The caller gets the corners as read, even when the extent is zero and no window is
        // recorded.
        if (extent_) *extent_ = CgmExtent{true, p[0], p[1], p[2], p[3]};
        // Height is first y minus second y, which turns the upward axis over. For the corners 0 0
        // and 1000 500 the width is 1000 and the height -500; with the origin at y = 500, that row
        // lies at the top and y = 0 at the bottom.
        const long width = long(p[2]) - p[0], height = long(p[1]) - p[3];
        // A zero extent would leave nothing to scale the picture by.
        if (width == 0 || height == 0) return;
        // Both window records take y before x, as their arguments are stored in reverse.
        out_.record(fn::kSetWindowOrg, {p[3], p[0]});
        out_.record(fn::kSetWindowExt, {clamp16(height), clamp16(width)});
    }

    int pen(const Pen& pen) {
        // The record holds the style, the width as a point whose y is 0, and the colour as its low
        // and high words. The returned slot is what select() needs.
        return out_.createObject(fn::kCreatePenIndirect,
                                 {PS_SOLID, pen.width, 0, static_cast<std::int16_t>(pen.colour & 0xFFFF),
                                  static_cast<std::int16_t>(pen.colour >> 16)});
    }
    // A metafile pen cannot be altered, so each change of width or colour replaces it. The slot
    // may differ afterwards, which is why every shape selects its objects again before drawing.
    void makeLinePen() {
        if (linePen_ >= 0) out_.deleteObject(linePen_);
        linePen_ = pen(line_);
    }
    // The pen of areas is the edge pen when edges are visible, else a pen in the fill colour;
    // the brush is the fill colour for a solid interior, else the null brush.
    void makeArea() {
        if (areaPen_ >= 0) out_.deleteObject(areaPen_);
        if (brush_ >= 0) out_.deleteObject(brush_);
        areaPen_ = pen(edgeVisible_ ? edge_ : Pen{0, fill_});
        brush_ = out_.createObject(fn::kCreateBrushIndirect,
                                   {static_cast<std::int16_t>(solid_ ? BS_SOLID : BS_NULL),
                                    static_cast<std::int16_t>(fill_ & 0xFFFF),
                                    static_cast<std::int16_t>(fill_ >> 16), 0});
    }
    void select(int slot) { out_.record(fn::kSelectObject, {static_cast<std::int16_t>(slot)}); }

    void points(WORD function, const Params& p, int penSlot) {
        // An odd value at the end belongs to no point and is dropped; fewer than two points draw
        // nothing.
        const std::size_t n = p.size() / 2;
        if (n < 2) return;
        select(penSlot);
        if (function == fn::kPolygon) select(brush_);
        // Unlike the box records, this one keeps reading order: the count, then x and y of each
        // point. kMaxParams limits the count to 2560, well within 16 bits.
        Params record{static_cast<std::int16_t>(n)};
        record.insert(record.end(), p.begin(), p.begin() + static_cast<std::ptrdiff_t>(2 * n));
        out_.record(function, record);
    }
    void area(WORD function, const Params& params) {
        select(areaPen_);
        select(brush_);
        out_.record(function, params);
    }
    // Arc from the start to the end point in the box, or a pie with the area settings.
    void arc(bool open, const Params& boxParams, long sx, long sy, long ex, long ey) {
        // End point, start point and then the box, each y before x: the arguments of Arc and Pie
        // in reverse.
        Params record{clamp16(ey), clamp16(ex), clamp16(sy), clamp16(sx)};
        record.insert(record.end(), boxParams.begin(), boxParams.end());
        if (open) {
            select(linePen_);
            out_.record(fn::kArc, record);
        } else {
            area(fn::kPie, record);
        }
    }
    void arcCentre(bool open, const Params& p) {
        if (p.size() < 7) return;
        // Parameters are the centre, the start and end vectors and the radius. The vectors count
        // from the centre, and GDI uses just the direction of the resulting points: centre 100 100
        // with vector 1 0 gives the point 101 100, whatever the radius.
        const long cx = p[0], cy = p[1], r = p[6];
        arc(open, box(cx - r, cy - r, cx + r, cy + r), cx + p[2], cy + p[3], cx + p[4], cy + p[5]);
    }
    // The box from (x of the first conjugate point, y of the second) to its mirror image
    // through the centre.
    static Params ellipseBox(const Params& p) {
        // With centre 100 100, first point 40 100 and second point 100 70, x is 40 and y is 70,
        // and the mirrored corner is 160, 130.
        const long cx = p[0], cy = p[1], x = p[2], y = p[5];
        return box(x, y, 2 * cx - x, 2 * cy - y);
    }
    void ellipticalArc(bool open, const Params& p) {
        // The six values of an ellipse come first, followed by the start and end vectors from the
        // centre.
        if (p.size() < 10) return;
        const long cx = p[0], cy = p[1];
        arc(open, ellipseBox(p), cx + p[6], cy + p[7], cx + p[8], cy + p[9]);
    }

    metafile::Writer& out_;
    CgmExtent* extent_;
    Pen line_, edge_;
    COLORREF fill_ = 0;
    bool solid_ = false;
    bool edgeVisible_ = true;
    // Until an extent element arrives, components from 0 to 255 pass through scaled() unchanged.
    std::array<int, 3> maxima_{255, 255, 255};
    COLORREF background_ = RGB(255, 255, 255);
    std::vector<COLORREF> table_;
    // Writer slots; -1 means not made yet, so there is nothing to delete.
    int linePen_ = -1, areaPen_ = -1, brush_ = -1;
};

using Outcome = Interpreter::Outcome;

// --- Clear text ---

struct Keyword {
    const char* word;
    int element;   // 0: a parameter
    int parameter; // for parameters; -1 no meaning
};
// Order matters, since lookUp() takes the first match: LINE must stand before LINEWIDTH and ARCCTR
// before ARCCTRCLOSE, or the short words would find the longer elements.
constexpr Keyword kKeywords[] = {
    {"ON", 0, 1},          {"OFF", 0, 0},          {"SOLID", 0, 1},
    {"HOLLOW", 0, 0},      {"ENDMF", 2, 0},        {"ENDPIC", 5, 0},
    {"MFVERSION", 101, 0}, {"VDCEXT", 206, 0},     {"BACKCOLR", 207, 0},
    {"LINE", 401, 0},      {"POLYGON", 407, 0},    {"RECT", 411, 0},
    {"CIRCLE", 412, 0},    {"ARCCTR", 415, 0},     {"ARCCTRCLOSE", 416, 0},
    {"ELLIPSE", 417, 0},   {"ELLIPARC", 418, 0},   {"ELLIPARCCLOSE", 419, 0},
    {"LINEWIDTH", 503, 0}, {"LINECOLOR", 504, 0},  {"INTSTYLE", 522, 0},
    {"FILLCOLR", 523, 0},  {"EDGEWIDTH", 528, 0},  {"EDGECOLR", 529, 0},
    {"EDGEVIS", 530, 0},   {"COLRTABLE", 534, 0},  {"x", 0, -1},
};

// The first keyword the word is a prefix of; null for unknown words.
const Keyword* lookUp(const std::string& word) {
    // Comparing over the word's length accepts abbreviations, so LINEC finds LINECOLOR. A word
    // longer than the keyword fails at the keyword's terminating null.
    for (const Keyword& k : kKeywords)
        if (std::strncmp(k.word, word.c_str(), word.size()) == 0) return &k;
    return nullptr;
}

// Gathers a code and parameters until a terminator, then hands them to the interpreter. A file
// that runs out before an end element gives false, though the records written so far stay in the
// writer.
bool clearText(const std::vector<BYTE>& file, Interpreter& in) {
    int code = 0;
    Params params;
    bool negate = false;
    auto add = [&](long v) {
        if (params.size() < kMaxParams) params.push_back(static_cast<std::int16_t>(std::clamp<long>(v, -32768, 32767)));
    };
    const std::size_t n = file.size();
    for (std::size_t i = 0; i < n;) {
        const char c = static_cast<char>(file[i]);
        if (c == ';' || c == '/') {
            const Outcome o = in.element(code, params);
            if (o != Outcome::Continue) return o == Outcome::Success;
            // Without this reset, a statement with an unknown keyword would repeat the previous
            // element. Code 0 does nothing.
            code = 0;
            params.clear();
            negate = false;
            ++i;
        } else if (c == '"' || c == '%' || c == '\'') {
            // Skips quoted text and % comments up to the same character again. If none follows, i
            // ends up past n and the loop stops.
            std::size_t close = i + 1;
            while (close < n && file[close] != file[i])
                ++close;
            i = close + 1;
        } else if (c == '-') {
            negate = true;
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            long v = 0;
            while (i < n && std::isdigit(file[i])) {
                // The cap stops long digit strings from overflowing; add() then limits the value
                // to 16 bits.
                v = std::min<long>(v * 10 + (file[i] - '0'), 1000000);
                ++i;
            }
            add(negate ? -v : v);
            negate = false;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            std::string word;
            // No keyword is this long, so a longer word matches none.
            while (i < n && std::isalpha(file[i])) {
                if (word.size() < 32) word += static_cast<char>(std::toupper(file[i]));
                ++i;
            }
            if (const Keyword* k = lookUp(word)) {
                // An element word sets the code, while words such as ON or SOLID add their number
                // to the list as if it had been written in digits.
                if (k->element != 0)
                    code = k->element;
                else if (k->parameter >= 0)
                    add(k->parameter);
            }
        } else {
            ++i; // a separator
        }
    }
    return false;
}

// --- Binary ---

bool binary(const std::vector<BYTE>& file, Interpreter& in) {
    const std::size_t n = file.size();
    std::size_t at = 0;
    // Words are stored high byte first. The caller must ensure that i + 1 lies inside the file.
    auto u16 = [&](std::size_t i) { return static_cast<WORD>((file[i] << 8) | file[i + 1]); };
    Params params;
    while (at + 2 <= n) {
        const WORD head = u16(at);
        at += 2;
        // Four bits of class, seven of id, five of length: 0x4028 is class 4, id 1, so code 401,
        // with 8 parameter bytes.
        const int code = (head >> 12) * 100 + ((head >> 5) & 0x7F);
        std::size_t length = head & 0x1F;
        params.clear();
        auto take = [&](std::size_t bytes) {
            // Parameters that would run past the file are not there.
            const std::size_t end = std::min(n, at + bytes);
            for (std::size_t i = at; i + 1 < end && params.size() < kMaxParams; i += 2)
                params.push_back(static_cast<std::int16_t>(u16(i)));
            // Elements are padded to even length: 5 bytes give two values and advance by 6. The
            // position moves by the full length even when the list is full, so the next header is
            // still found.
            at = std::min(n, at + bytes + (bytes & 1));
        };
        // Length 31 marks the long form, where the data comes in partitions with their own length
        // words. The top bit says that another follows: 0x8064 is 100 bytes and more to come. All
        // partitions join one parameter list.
        if (length == 31) {
            bool more = true;
            while (more && at + 2 <= n) {
                const WORD partition = u16(at);
                at += 2;
                more = (partition & 0x8000) != 0;
                take(partition & 0x7FFF);
            }
        } else {
            take(length);
        }
        const Outcome o = in.element(code, params);
        if (o != Outcome::Continue) return o == Outcome::Success;
    }
    return false;
}

bool isClearText(const std::vector<BYTE>& file) {
    static const char kStart[] = "BEGMF";
    if (file.size() < 5) return false;
    for (int i = 0; i < 5; ++i)
        if (std::toupper(file[static_cast<std::size_t>(i)]) != kStart[i]) return false;
    return true;
}

} // namespace

bool PlayCgm(const std::vector<BYTE>& file, metafile::Writer& out, CgmExtent* extent) {
    Interpreter in(out, extent);
    return isClearText(file) ? clearText(file, in) : binary(file, in);
}

HMETAFILE ReadCgmFile(const std::vector<BYTE>& file) {
    metafile::Writer out;
    // The result is not consulted, so a file that breaks off still yields a metafile of the
    // records written until then.
    PlayCgm(file, out, nullptr);
    return out.finish();
}

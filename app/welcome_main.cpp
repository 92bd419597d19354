// Builds the sample document "Willkommen" that a first start shows: a title, body text that
// flows through two chained boxes from page 1 to page 2 and around a picture, shapes with fills
// and colours, and a master page with a page-number field, on white paper. It is made with the
// program's own code at build time, so it always matches the file format.
//   quillset-welcome OUT.DTP
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/document.h"
#include "document/pages.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "pictures/bitmap_object.h"
#include "pictures/dib.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/global_memory.h"
#include "platform/kernel/paths.h"
#include "platform/user/application.h"
#include "shapes/shape_handlers.h"
#include "shell/save_commands.h"
#include "shell/subsystem_calls.h"
#include "text/chains.h"
#include "text/storage.h"
#include "document/text_box_object.h"
#include "text/text_box_tool.h"
#include "text/text_state.h"

namespace {

// Document units are 1/100 mm from the type area's top left corner.
constexpr LONG kColumnWidth = 17000;

const char* const kTitle = "Willkommen bei Quillset";

// Kept as UTF-8 in the source; textBox converts it to ANSI. Each "\r\n" ends a paragraph, while
// the breaks between the string pieces add nothing to the text.
const char* const kBody =
    "Quillset setzt Seiten: Textkästen, deren Text von Kasten zu Kasten und von Seite zu Seite "
    "fließt, gezeichnete Formen, Bilder und Stammseiten. Dieser Text steht in zwei verketteten "
    "Kästen, einem auf jeder Seite, und läuft um das Bild rechts herum.\r\n"
    "Schreiben Sie einfach los: Ein Klick mit dem Textwerkzeug in einen Kasten setzt die "
    "Schreibmarke. Was nicht mehr in den ersten Kasten passt, fließt in den nächsten weiter, "
    "auch auf die folgende Seite. Unter „Format“ und „Schrift“ finden Sie Schriftarten, "
    "Größen, Absätze und Tabulatoren; die Silbentrennung folgt den deutschen Regeln.\r\n"
    "Die Werkzeugleiste (Menü „Optionen“, Alt+Umschalt+W) wählt die Werkzeuge: Rechtecke, "
    "Ellipsen, Linien mit Pfeilen, "
    "Tortenstücke und linierte Flächen. Farben, Linienbreiten und Füllmuster stehen im Menü "
    "„Farbe“ und in den Bildmenüs. Ein gezeichnetes Objekt lässt sich verschieben, in der Größe "
    "ändern, drehen, gruppieren und mit „Objekte“ so einstellen, dass Text um es herumläuft.\r\n"
    "Bilder kommen mit „Bild einfügen...“ in das Dokument, aus BMP-, PCX-, GIF-, TGA-, IFF- "
    "und TIFF-Dateien. Auf einem Bild kann man malen, es filtern, drehen und in andere "
    "Farbtiefen umwandeln.\r\n"
    "Stammseiten tragen, was auf vielen Seiten gleich ist: Die Seitennummer unten auf jeder "
    "Seite dieses Dokuments steht auf der Stammseite und zeigt auf jeder Seite ihre eigene "
    "Nummer.\r\n"
    "Gesichert wird seitenweise im eigenen Format „DTP“: Nur die geänderten Seiten werden "
    "neu geschrieben, und der Text aller Kästen steht vorne in der Datei, so dass jeder "
    "Editor ihn lesen kann. Gedruckt wird auf jeden Drucker oder in eine PDF-Datei, mit "
    "Seitenbereichen, Bandseiten für Plakate, Passmarken und Farbauszügen.\r\n"
    "Diese Datei ist Ihre eigene Kopie: Ändern und sichern Sie sie, so viel Sie möchten. "
    "Ein neues Dokument beginnen Sie mit „Datei“ und „Neu“. Viel Freude beim Gestalten!";

// Builds a complete style for one box. The face name is cut to LF_FACESIZE - 1 characters, because
// snprintf reserves the last place for the terminating null.
text::CharStyle styleOf(const char* face, double points, bool bold, COLORREF colour) {
    text::CharStyle s;
    s.font.lfHeight = static_cast<std::int16_t>(text::HeightFromPoints(points));
    s.font.lfWeight = bold ? FW_BOLD : 0; // as the program stores styles: 0 or bold
    s.font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    s.red = GetRValue(colour);
    s.green = GetGValue(colour);
    s.blue = GetBValue(colour);
    std::snprintf(s.font.lfFaceName, LF_FACESIZE, "%s", face);
    return s;
}

// Relies on CreateObject appending to the chain of the current page: right after a successful
// call, the last record is the new object.
BYTE* lastRecord() {
    return ChainLast(Doc().currentPage.objects);
}

// A text box holding `utf8` in one style; `mode` 2 keeps its height fixed (a flow box).
BYTE* textBox(const RECT& bounds, const char* utf8, const text::CharStyle& style, int mode) {
    // Mode and format are shared settings that the new box picks up, so they must be set before
    // CreateObject. They stay set afterwards, which is why every call sets both again.
    CurrentTextBoxDefaults().mode = mode;
    text::CurrentCharFormat() = style; // a new box starts with the current format
    if (!CreateObject(obj::kTextBox, bounds, 0, 0)) return nullptr;
    BYTE* box = lastRecord();
    // The text goes in after the box exists, through the same replace function as an edit, and has
    // to be ANSI by then.
    text::ReplaceSelection(obj::dataHandle(box), codepage::ansiFromUtf8(utf8).c_str(), 0,
                           text::kReplaceQuiet);
    return box;
}

// Sets just the colour and line width in the shared drawing attributes; the others keep the values
// they had. Returns the new record, or null if it could not be created.
BYTE* shape(std::int16_t type, const RECT& bounds, COLORREF colour, BYTE lineWidth) {
    DrawingAttributes& a = CurrentDrawingAttributes();
    a.firstColor = colour;
    a.lineWidth = lineWidth;
    if (!CreateObject(type, bounds, 0, 0)) return nullptr;
    return lastRecord();
}

// A small landscape drawn pixel by pixel: sky, sun, hills and a meadow.
HGLOBAL landscape(int width, int height) {
    // 24 bits per pixel means three bytes per pixel and no palette to fill.
    HGLOBAL dib = DibCreate(width, height, 24);
    dib::Layout layout{};
    if (!dib || !DibLayout(dib, &layout)) return 0;
    BYTE* base = static_cast<BYTE*>(GlobalLock(dib));
    // Positions are fractions of the size. At 360 by 240 the sun is centred at x 259.2, y 72 with
    // radius 31.2, so it ends near y 103, above the highest hill at 129.6.
    const double sunX = width * 0.72, sunY = height * 0.30, sunR = height * 0.13;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom up: with height 240, y 0 goes to stored row 239. The step is
        // rowBytes rather than 3 * width, because DIB rows are padded to a multiple of four bytes.
        BYTE* row = base + layout.bitsOffset + static_cast<std::size_t>(height - 1 - y) * layout.rowBytes;
        for (int x = 0; x < width; ++x) {
            // The far ridge makes 1.5 waves across the width, between 0.54 and 0.70 of the height;
            // the near edge makes 2.3, between 0.73 and 0.83. The two lines therefore never cross.
            const double hill = height * (0.62 + 0.08 * std::sin(x * 6.2832 / width * 1.5));
            const double near = height * (0.78 + 0.05 * std::cos(x * 6.2832 / width * 2.3));
            int r, g, b;
            // Tested from front to back. A meadow pixel also lies below the far ridge, so the
            // meadow must come first or the hills would cover it.
            if (y > near) {
                // The remainder adds 0 to 6 to the green, which gives the meadow faint stripes
                // seven rows apart.
                r = 70, g = 150 + (y % 7), b = 60;
            } else if (y > hill) {
                r = 110, g = 170, b = 90;
            } else if (std::hypot(x - sunX, y - sunY) < sunR) {
                r = 255, g = 210, b = 60;
            } else {
                // The sky brightens downwards: at y 120 of 240, t is 0.5 and the colour is 145,
                // 190, 235. Since t stays below 1, no channel can exceed 255.
                const double t = static_cast<double>(y) / height;
                r = static_cast<int>(90 + 110 * t), g = static_cast<int>(150 + 80 * t), b = 235;
            }
            // DIB pixels are stored as blue, green, red.
            row[3 * x] = static_cast<BYTE>(b);
            row[3 * x + 1] = static_cast<BYTE>(g);
            row[3 * x + 2] = static_cast<BYTE>(r);
        }
    }
    GlobalUnlock(dib);
    return dib;
}

// Leaves the old page before entering the new one. Since lastRecord and the chain walks look only
// at the current page, this must come before anything is created on page `n`.
void goToPage(LONG n) {
    LeavePage(0);
    EnterPage(n, 0);
}

// Builds the master page, page 1 and page 2, and links the two body boxes last, because each needs
// the other's id. Returns false when a text box, the picture or a link lookup that it checks
// fails; main then saves nothing.
bool build() {
    DocumentRecord& d = Doc();
    d.paperColor = {255, 255, 255};
    d.docFlags |= doc::kDocumentFormat;

    // The master page: the page number at the foot of every page.
    goToPage(-1);
    // The field is centred: 7500 to 9500 has its middle at 8500, half of kColumnWidth. The text "-
    // 1 -" is only its starting content.
    BYTE* field = textBox(RECT{7500, 25600, 9500, 26300}, "- 1 -",
                          styleOf("Arial", 10, false, RGB(90, 90, 90)), 0);
    if (!field) return false;
    // This flag, together with the style on the next line, makes the plain text box a page-number
    // field. It is OR-ed in so that the box keeps its other flags.
    obj::setFlagsA(field, obj::flagsA(field) | obj::kField);
    obj::setStyle(field, 2); // "- %ld -"

    // Page 1: the title, the picture the text runs around, the first body box.
    goToPage(1);
    if (!textBox(RECT{0, 0, kColumnWidth, 1600}, kTitle,
                 styleOf("Arial", 28, true, RGB(20, 60, 130)), 1))
        return false;
    // A filled rectangle 100 units high, so a rule 1 mm thick across the whole column, with line
    // width 0.
    shape(obj::kFilledRect, RECT{0, 1800, kColumnWidth, 1900}, RGB(20, 60, 130), 0);
    // PlacePicture returns an object id rather than a record, and 0 means failure. That is why the
    // loop below searches the page for the matching record.
    const LONG picture = PlacePicture(landscape(360, 240), POINT{10000, 2600});
    if (!picture) return false;
    for (BYTE* r = ChainFirst(d.currentPage.objects); r; r = ChainNext(r))
        if (obj::isRecord(r) && obj::id(r) == picture) {
            // 7000 wide and 4667 high keeps the 3:2 shape of the 360 by 240 pixels.
            obj::setBounds(r, RECT{10000, 2600, kColumnWidth, 7267});
            // Text avoids the picture: both marks, as "Text umfließt Objekt" sets them.
            obj::setFlagsA(r, obj::flagsA(r) | obj::kRunAroundVariant);
            obj::setFlagsB(r, obj::flagsB(r) | obj::kTextInteracts);
        }
    // The box spans the full column and overlaps the picture on its right, so the run-around marks
    // set above shape its lines. Mode 2 keeps the height at 13900, leaving the rest of the text to
    // flow on to page 2.
    BYTE* first = textBox(RECT{0, 2600, kColumnWidth, 16500}, kBody,
                          styleOf("Times New Roman", 15, false, RGB(0, 0, 0)), 2);
    if (!first) return false;
    // The id is kept because the record pointer belongs to page 1, and the code changes page
    // before it links the boxes.
    const LONG firstId = obj::id(first);
    // Three shapes 4500 wide with gaps of 1750 fill the column exactly: 3 * 4500 + 2 * 1750 =
    // 17000.
    shape(obj::kFilledEllipse, RECT{0, 17500, 4500, 22000}, RGB(220, 60, 50), 3);
    shape(obj::kFilledRoundRect, RECT{6250, 17500, 10750, 22000}, RGB(250, 190, 40), 3);
    shape(obj::kFilledRect, RECT{12500, 17500, 17000, 22000}, RGB(40, 140, 90), 3);
    textBox(RECT{0, 22500, kColumnWidth, 23500},
            "Formen mit Füllung und Farbe: Ellipse, abgerundetes Rechteck, Rechteck",
            styleOf("Arial", 10, false, RGB(90, 90, 90)), 1);
    ToggleMasterLink(-1);

    // Page 2: the second box of the chain, where the text continues.
    goToPage(2);
    // Created empty, since its text arrives from the first box. Face, size and colour match that
    // box, so the body looks the same on both pages.
    BYTE* second = textBox(RECT{0, 0, kColumnWidth, 12000}, "",
                           styleOf("Times New Roman", 15, false, RGB(0, 0, 0)), 2);
    if (!second) return false;
    const LONG secondId = obj::id(second);
    shape(obj::kFilledRect, RECT{0, 12500, kColumnWidth, 12600}, RGB(20, 60, 130), 0);
    ToggleMasterLink(-1);

    // The chain: page 1's box flows into page 2's.
    goToPage(1);
    text::LinkedBox a, b;
    // Both boxes are looked up afresh by id, though only page 1 is current. `a` and `b` then give
    // the records to be linked.
    if (!text::FindLinkedBox(firstId, true, 1, a) || !text::FindLinkedBox(secondId, true, 1, b))
        return false;
    text::TextBoxRecord box;
    // Read, change one field, write back: the rest of the box record is preserved. `box` is reused
    // for the second box, so it must be read again before its own link is set.
    text::GetBoxRecord(obj::dataHandle(a.record), &box);
    box.nextBox = secondId;
    text::SetBoxRecord(obj::dataHandle(a.record), box);
    text::GetBoxRecord(obj::dataHandle(b.record), &box);
    // The chain is linked in both directions: the first box names its successor and the second its
    // predecessor.
    box.prevBox = firstId;
    text::SetBoxRecord(obj::dataHandle(b.record), box);
    // Looked up once more, so that the flow starts from a record found after both box records were
    // rewritten.
    text::FindLinkedBox(firstId, true, 1, a);
    // Needs both links in place, because the overflow of the first box moves along them into the
    // second.
    text::FlowOverflow(a.record, 1);
    goToPage(1);
    // Comes last, once the text has flowed and page 1 is current again, which is also the state in
    // which the document is saved.
    RefreshPageFields(false);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: quillset-welcome AUS.DTP\n");
        return 2;
    }
    // Must precede platform::initialise, because Qt reads the variable when the application
    // starts. The offscreen platform needs no display, and the final 1 replaces a value already
    // set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifdef QUILLSET_SOURCE_DATA_DIR
    kernel::setBuiltInDataFolder(QUILLSET_SOURCE_DATA_DIR);
#endif
    if (!platform::initialise(argc, argv)) {
        std::fprintf(stderr, "quillset-welcome: Qt kann nicht gestartet werden.\n");
        return 1;
    }
    // The shape handlers and the text engine are set up before a document is opened and objects
    // are created in it.
    RegisterShapeHandlers();
    text::InstallTextEngine();
    OpenDocumentForBatch("");
    const bool built = build();
    // A failed build skips the save and counts as 1, so no half-made document is written.
    const int saved = built ? SaveDocument(argv[1], false) : 1;
    // Runs before the results are examined, so success and failure both shut the platform down.
    platform::shutdown();
    if (!built || saved != 0) {
        std::fprintf(stderr, "quillset-welcome: %s kann nicht geschrieben werden.\n", argv[1]);
        return 1;
    }
    return 0;
}

// The program's own compiled resources: the string table, "MainAcc", the date names, the ruler
// menu, the cursors and the document icon.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/user/resources.h"
#include "platform/user/vkeys.h"

namespace {

// Loads the program's resources through the platform's resource calls, with 0 as the module, and
// compares them with fixed tables. Strings come from LoadString, whose returned length sets the
// size of the result, so an absent id gives an empty string. Accelerators are copied into a vector
// and searched there. Other resources are found, loaded and locked as raw blocks, then split into
// names or handed to the menu, cursor and icon readers. A block is unlocked and freed once its
// bytes have been copied or decoded.
std::string loadString(UINT id) {
    // Has to stay larger than the longest text in the tables below, or the comparison would see a
    // string that was cut off.
    char buffer[600];
    int length = LoadString(0, id, buffer, sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(length));
}

struct StringCase {
    UINT id;
    // Compared byte for byte, so umlauts are written as single-byte escapes rather than as UTF-8.
    const char* text; // ANSI bytes
};

TEST(ProgramStrings, TrickyTextsStandExactly) {
    // A hex escape swallows all hex digits after it, so a literal is split where an umlaut comes
    // before a letter from a to f, as in "N\xE4" "chstes". Placeholders belong to the compared
    // text: a %ld turned into %i fails here. Texts 700 and 701 are lists parted by '+', a leading
    // text and then pairs of label and pattern.
    const StringCase cases[] = {
        {1, "Quillset"},
        {2, "Quillset - (Ohne Namen)"},
        {7, "N\xE4"
            "chstes...\tStrg F6"},
        {11, "Die Datei %s wurde ver\xE4ndert!\n\rSollen die \xC4nderungen gesichert werden?"},
        {14, "Nicht genug Platz auf Laufwerk %c: zum sichern!"},
        {40, "Das Dokument %s existiert bereits.\n\rSoll das Dokument \xFC"
             "berschrieben werden ?"},
        {44, "Nicht genug freier Hauptspeicher!\n\rUm eine Bitmap mit %li x %li Pixel mit %i "
             "Bits/Pixel zu verarbeiten\n\rwerden %ld kByte ben\xF6tigt. \nDer gr\xF6\xDF"
             "te "
             "zusammenh\xE4ngende Speicherbereich ist nur %ld kByte gro\xDF."},
        {48, "Das Bild ist mit %ix%i Pixel sehr gro\xDF. \nEs kann Speicherplatz-Probleme geben, "
             "die zu einer Instablit\xE4t des Systems f\xFChren k\xF6nnen. \nEs wird empfohlen das "
             "Bild auf %ldx%ld zu verkleinern."},
        {51, "Zum Verketten mu\xDF auf einen zweiten unverketteten Textkasten geklickt werden!"},
        {56, "Der aktuelle Standartdrucker kann das Papierformat nicht verarbeiten!"},
        {61, "Rechtschreibung \xFC"
             "berpr\xFC"
             "ft in %ld Worten.\n\r %ld W\xF6rter neu ins "
             "W\xF6rterbuch aufgenommen."},
        {101, "Winkel: %i\xB0"},
        {102, "RGB: (%i,%i,%i)%%"},
        {105, "Pie: %i\xB0...%i\xB0 = %i%%"},
        {106, "Abs: %ld  Spl: %ld"},
        {108, "%.2f x %.2f  %s"},
        {117, "flie\xDFt Seite: %ld"},
        {400, "Syntax-Fehler"},
        {405, "Zu viele Parameter"},
        {501, "Textstelle ersetzen mit [%s] ?"},
        {601, "Soll die aktuelle Seite %ld gel\xF6scht werden?\n\r(Der Inhalt der Seite geht "
              "dabei verloren!)"},
        {700, "Bild einf\xFCgen+Bilder+*.tif;*.tiff;*.bmp;*.rle;*.dib;*.pcx;*.gif;*.tga;*.iff;"
              "*.png;*.jpg;*.jpeg;*.webp;+TIF+*.tif;*.tiff+BMP+*.bmp+RLE+*.rle+DIB+*.dib+PCX+*.pcx"
              "+GIF+*.gif+TGA+*.tga+IFF+*.iff+PNG+*.png+JPEG+*.jpg;*.jpeg+WebP+*.webp"
              "+Alle Dateien+*+"},
        {701, "Dokument \xF6"
              "ffnen+Quill Dokument+*.DTP;*.TXT+Ansi Text+*.*+OEM Text+*.*+"},
        {904, "Gelb"},
        {905, "Quill 4.farb "},
        {1012, "Bitmap: %ix%i %i Color"},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(loadString(c.id), c.text);
    }
}

TEST(ProgramStrings, EveryMessageIdOfTheProgramIsThere) {
    // Ids 400 and 405 carry the same words as errors 0 and 5 of quilltool's calc. A message added
    // to the program needs its id here, and must not take one of the free ids checked below.
    const UINT ids[] = {
        1,   2,   7,   10,  11,  12,  13,  14,  15,   16,   18,   20,   30,   40,  42,  43,
        44,  45,  47,  48,  49,  51,  53,  54,  55,   56,   57,   58,   60,   61,  70,  80,
        81,  82,  101, 102, 103, 105, 106, 108, 109,  110,  111,  115,  116,  117, 118, 119,
        120, 400, 401, 402, 403, 404, 405, 500, 501,  600,  601,  700,  701,  702, 703, 705,
        706, 707, 708, 901, 902, 903, 904, 905, 1000, 1001, 1010, 1011, 1012,
    };
    // An absent id loads as an empty string, so being non-empty is enough to prove that the text
    // is there.
    for (UINT id : ids)
        EXPECT_FALSE(loadString(id).empty()) << id;
    // Ids between them stay free; a message for a wrong id shows nothing.
    for (UINT id : {0u, 3u, 17u, 46u, 104u, 406u, 900u, 1002u})
        EXPECT_EQ(loadString(id), "") << id;
}

// The first copy call, without a buffer, only returns the number of entries; the second fills a
// vector of that size.
std::vector<ACCEL> mainAccelerators() {
    HACCEL table = LoadAccelerators(0, "MainAcc");
    int count = CopyAcceleratorTable(table, nullptr, 0);
    std::vector<ACCEL> entries(static_cast<std::size_t>(count));
    CopyAcceleratorTable(table, entries.data(), count);
    return entries;
}

// Returns the command of the first matching entry, or -1 when the combination is not in the table.
int commandFor(const std::vector<ACCEL>& entries, BYTE modifiers, WORD key) {
    for (const ACCEL& a : entries) {
        // The flags must be equal, not merely contained: an entry for Ctrl does not answer for
        // Ctrl+Shift, and an entry with a further flag set is not found at all. FVIRTKEY is added
        // here so that the cases name just the modifiers.
        if (a.fVirt == (FVIRTKEY | modifiers) && a.key == key) return a.cmd;
    }
    return -1;
}

// Short names keep the key table readable. They are constants, so a combination such as C | S fits
// a BYTE inside braces without a cast.
constexpr BYTE S = FSHIFT;
constexpr BYTE C = FCONTROL;
constexpr BYTE A = FALT;

struct KeyCase {
    BYTE modifiers;
    WORD key;
    int command; // -1: no entry
};

TEST(ProgramAccelerators, KeysGiveTheirCommands) {
    const std::vector<ACCEL> entries = mainAccelerators();
    ASSERT_FALSE(entries.empty());
    // Letters and digits stand as characters because their virtual-key codes equal the ASCII codes
    // of the capitals and digits. Some keys give one command under several modifiers, as VK_LEFT
    // does for 12000, while Alt with the same key gives 1302.
    const KeyCase cases[] = {
        {0, VK_LEFT, 12000},
        {S, VK_LEFT, 12000},
        {C, VK_LEFT, 12000},
        {C | S, VK_LEFT, 12000},
        {C | S, VK_RIGHT, 12001},
        {S, VK_DOWN, 12003},
        {0, VK_HOME, 12004},
        {S, VK_HOME, 12004},
        {C, VK_HOME, 406},
        {A, VK_HOME, 1303},
        {0, VK_NEXT, 12007},
        {C, 'O', 101},
        {A, 'N', 1012},
        {A | S, 'W', 504},
        {A | S, 'S', 1304},
        {A, 'S', 14003},
        {C, 'S', 102},
        {0, VK_F10, 111},
        {C | S, 'L', 1104},
        {C | S, 'B', 1107},
        {C | S, 'T', 1121},
        {A, '9', 1000},
        {A, '1', 1008},
        {C, 'U', 1108},
        {C | S, 'U', 1111},
        {A, VK_F2, 1103},
        {A, VK_BACK, 200},
        {S, VK_DELETE, 201},
        {C, VK_INSERT, 202},
        {S, VK_INSERT, 203},
        {0, VK_DELETE, 204},
        {C, VK_DELETE, 222},
        {0, VK_ESCAPE, 416},
        {C, 'V', 210},
        {C, VK_SPACE, 220},
        {C, VK_TAB, 221},
        {A, 'Z', 409},
        {C, 'Z', 502},
        {A, VK_LEFT, 1302},
        {A, VK_RIGHT, 1301},
        {0, VK_F1, 800},
        {0, VK_F6, 405},
        {C, VK_F6, 508},
        {A, VK_F12, 260},
        {A, VK_F3, 249},
        {C, '4', 216},
        {C | A, 'R', 530},
        {C | A, 'W', 534},
        {A, 'D', 14000},
        {A, 'I', 14005},
        {A, 'H', 14010},
        {0, VK_PAUSE, 258},
        // Keys that carry no command
        {0, VK_F8, -1},
        {S, VK_PRIOR, -1},
        {C, 'Q', -1},
        {A, VK_F4, -1},
    };
    for (const KeyCase& c : cases) {
        // The cast to int makes the modifiers print as a number; a BYTE would print as a
        // character.
        SCOPED_TRACE(testing::Message() << "modifiers " << int(c.modifiers) << " key " << c.key);
        EXPECT_EQ(commandFor(entries, c.modifiers, c.key), c.command);
    }
}

TEST(ProgramAccelerators, EveryKeyIsUsedOnceAndAllAreVirtualKeys) {
    // Flags and key together identify an entry. A second entry with the same pair could never be
    // reached by a search that stops at the first match, as commandFor() does.
    std::set<std::pair<BYTE, WORD>> seen;
    for (const ACCEL& a : mainAccelerators()) {
        EXPECT_TRUE(a.fVirt & FVIRTKEY) << a.cmd;
        EXPECT_TRUE(seen.insert({a.fVirt, a.key}).second)
            << "key " << a.key << " with flags " << int(a.fVirt) << " is given twice";
    }
    // The number of distinct combinations in the table; it has to change along with any
    // accelerator added or removed.
    EXPECT_EQ(seen.size(), 112u);
}

TEST(ProgramCustomResources, DateNamesLieInTheirOrder) {
    HRSRC tim = FindResource(0, "TIM", "PRIVSTR");
    // Stops the test before a missing resource is loaded and read.
    ASSERT_NE(tim, 0);
    HGLOBAL block = LoadResource(0, tim);
    const char* p = static_cast<const char*>(LockResource(block));
    const char* end = p + SizeofResource(0, tim);
    std::vector<std::string> names;
    while (p < end) {
        // The names lie one after the other, each ended by a zero byte. The constructor reads up
        // to that byte and the step below skips it: "M\xE4rz" moves p on by 4 + 1.
        names.emplace_back(p);
        p += names.back().size() + 1;
    }
    // The names are copies by now, so the block can go; p and end are only compared afterwards,
    // not read through.
    UnlockResource(block);
    FreeResource(block);
    // 12 months, 12 short months, 7 weekdays and 7 short weekdays make 38. The groups start at 0,
    // 12, 24 and 31, so the short form of month m lies at 12 + m, and weekdays begin with Sunday.
    ASSERT_EQ(names.size(), 38u);
    EXPECT_EQ(p, end); // the last name ends the resource
    EXPECT_EQ(names[0], "Januar");
    EXPECT_EQ(names[2], "M\xE4rz");
    EXPECT_EQ(names[11], "Dezember");
    EXPECT_EQ(names[12], "Jan");
    EXPECT_EQ(names[14], "M\xE4r");
    EXPECT_EQ(names[23], "Dez");
    EXPECT_EQ(names[24], "Sonntag");
    EXPECT_EQ(names[26], "Dienstag");
    EXPECT_EQ(names[30], "Sonnabend");
    EXPECT_EQ(names[31], "So");
    EXPECT_EQ(names[37], "Sa");
}

TEST(ProgramMenus, RulerPopupsHoldTheirCommands) {
    HRSRC mass = FindResource(0, "MASS", RT_MENU);
    ASSERT_NE(mass, 0);
    HGLOBAL block = LoadResource(0, mass);
    std::vector<MenuTemplateItem> items;
    // The size goes along with the pointer because the locked block does not tell its own length.
    ASSERT_TRUE(DecodeMenuTemplate(LockResource(block), SizeofResource(0, mass), items));
    UnlockResource(block);
    FreeResource(block);
    // Popups at depth 0, their items at depth 1.
    std::vector<std::vector<MenuTemplateItem>> popups;
    // Folds the flat item list into one vector per popup. It relies on a depth 0 item coming
    // first, since back() needs a popup to exist.
    for (const MenuTemplateItem& item : items) {
        if (item.depth == 0)
            popups.emplace_back();
        else
            popups.back().push_back(item);
    }
    ASSERT_EQ(popups.size(), 2u);
    // Separators count as items, as popups[0][4] shows, so adding one shifts the indexes used
    // below.
    ASSERT_EQ(popups[0].size(), 13u);
    EXPECT_EQ(popups[0][0].id, 505);
    // The tab parts the label from the key shown beside it, so it is part of the text.
    EXPECT_EQ(popups[0][0].text, "Lineal horizontal\tStrg X");
    EXPECT_EQ(popups[0][4].flags, menu_template::kSeparator);
    EXPECT_EQ(popups[0][9].id, 904);
    EXPECT_EQ(popups[0][9].text, "Zoll\t\"");
    EXPECT_EQ(popups[0][12].id, 907);
    const std::vector<MenuTemplateItem>& tabs = popups[1];
    ASSERT_EQ(tabs.size(), 11u);
    EXPECT_EQ(tabs[1].id, 18202);
    EXPECT_EQ(tabs[8].id, 18207);
    EXPECT_EQ(tabs[8].text, "[\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7\xB7]_");
    EXPECT_EQ(tabs[10].text, "L\xF6schen");
}

// Copies the bytes so that they outlive the block. The resource must exist; both callers assert
// that first.
std::vector<BYTE> bytesOf(HRSRC resource) {
    HGLOBAL block = LoadResource(0, resource);
    const auto* p = static_cast<const BYTE*>(LockResource(block));
    std::vector<BYTE> out(p, p + SizeofResource(0, resource));
    UnlockResource(block);
    FreeResource(block);
    return out;
}

// True when the cursor pixel draws something (black, white or inverted), not the screen.
bool covers(const CursorPicture& c, int x, int y) {
    // The masks hold one bit per pixel, the leftmost in the highest bit, with width / 8 bytes to a
    // row. In a 32-pixel cursor (10, 3) lies in byte 3 * 4 + 1 = 13 under bit 0x80 >> 2 = 0x20.
    int at = y * (c.width / 8) + x / 8;
    BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
    // Only AND 1 with XOR 0 leaves the screen as it is. AND 0 paints black or white, and AND 1
    // with XOR 1 inverts.
    return !(c.andMask[at] & bit) || (c.xorMask[at] & bit);
}

TEST(ProgramPictures, CursorsAreWholeAndPointWithTheirShape) {
    const char* names[] = {"kreuz",  "lupe",   "zeige",  "curn",   "curs",
                           "curo",   "curw",   "r10cur", "r11cur", "r12cur",
                           "r13cur", "r14cur", "r15cur", "r16cur", "r17cur"};
    std::set<std::vector<BYTE>> distinct;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        HRSRC resource = FindResource(0, name, RT_CURSOR);
        ASSERT_NE(resource, 0);
        std::vector<BYTE> data = bytesOf(resource);
        CursorPicture cursor;
        ASSERT_TRUE(ReadCursorPicture(data.data(), static_cast<DWORD>(data.size()), cursor));
        EXPECT_EQ(cursor.width, 32);
        EXPECT_EQ(cursor.height, 32);
        // Whole resources are compared, so a byte-identical copy under a second name makes the set
        // smaller than the name list.
        distinct.insert(data);
        // The pointing cursors press with a drawn pixel; the magnifier points with its lens.
        if (std::string(name) != "lupe") {
            // A hot spot on a see-through pixel would click beside the visible shape.
            EXPECT_TRUE(covers(cursor, cursor.hotX, cursor.hotY));
        }
    }
    EXPECT_EQ(distinct.size(), std::size(names)); // the busy frames differ from each other
}

TEST(ProgramPictures, DocumentIconHasShapeAndTransparentSurround) {
    HRSRC ed1 = FindResource(0, "ed1", RT_ICON);
    ASSERT_NE(ed1, 0);
    std::vector<BYTE> data = bytesOf(ed1);
    IconPicture icon;
    ASSERT_TRUE(ReadIconPicture(data.data(), static_cast<DWORD>(data.size()), icon));
    EXPECT_EQ(icon.width, 32);
    EXPECT_EQ(icon.height, 32);
    // Each pixel takes four bytes with alpha last, so byte 3 is the alpha of pixel (0, 0).
    EXPECT_EQ(icon.pixels[3], 0); // the top left corner is transparent
    int opaque = 0;
    // Adds 1 for each fully opaque pixel; partly transparent ones do not count.
    for (int i = 0; i < 32 * 32; ++i)
        opaque += icon.pixels[i * 4 + 3] == 255;
    // 1024 / 3 is 341 in whole numbers, so at least 342 pixels must be opaque, which an empty or
    // nearly empty picture would miss.
    EXPECT_GT(opaque, 32 * 32 / 3);
}

} // namespace

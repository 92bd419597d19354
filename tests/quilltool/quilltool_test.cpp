// quilltool's subcommands on real files: results, refusals, and that a failed run leaves no
// output behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/compression/pkware.h"
#include "tests/compression/external_tools.h"

namespace {

using samples::Bytes;
namespace fs = std::filesystem;

// Runs the quilltool program on files in a temporary directory and checks its exit status, its
// printed text and the files it leaves. A test puts its inputs there, calls run(), then reads
// `printed` and the output file, so `printed` must be checked or copied before the next run
// replaces it. Expected bytes come from the pkware library, from small BMP helpers that build and
// read pixel files, or from another program when one is installed. Comparing directory listings
// before and after a run is how leftover files are noticed.
class Quilltool : public ::testing::Test {
protected:
    // Runs quilltool with the arguments; what it printed lands in `printed`.
    int run(std::vector<std::string> arguments) {
        // The list is taken by value, so putting the program in front does not change the caller's
        // table entry.
        arguments.insert(arguments.begin(), QUILLTOOL_PROGRAM);
        const fs::path log = dir_ / "printed";
        const int status = external::run(arguments, &log);
        // An unreadable log counts as empty output, so `printed` never keeps the text of the run
        // before.
        const auto bytes = external::readFile(log).value_or(Bytes{});
        printed = std::string(bytes.begin(), bytes.end());
        // The log lies in the directory under test; left there it would show up in filesInDir()
        // and break the listings the tests compare.
        fs::remove(log);
        return status;
    }
    // Returns the full name so that the call can stand directly in an argument list. A failed
    // write is recorded, but the test goes on.
    std::string put(const std::string& name, const Bytes& data) {
        EXPECT_TRUE(external::writeFile(dir_ / name, data));
        return (dir_ / name).string();
    }
    // Builds the name without creating anything, so it serves for outputs and for inputs meant to
    // be missing.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<std::string> filesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.path()))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives no fixed order; sorting makes two listings comparable with
        // ==.
        std::sort(names.begin(), names.end());
        return names;
    }

    // googletest builds a new fixture object for each test, so each test has its own TempDir
    // object.
    external::TempDir dir_;
    std::string printed;
};

// The file `pack` has to write: the length in three bytes, lowest first, then the imploded stream.
// A length of 30000 (0x7530) gives 30 75 00. Bits from 24 upwards are lost here, so data must stay
// below 16 MiB.
Bytes packedForm(const Bytes& data) {
    Bytes packed = {static_cast<std::uint8_t>(data.size()),
                    static_cast<std::uint8_t>(data.size() >> 8),
                    static_cast<std::uint8_t>(data.size() >> 16)};
    const Bytes stream = pkware::implodeBytes(data, pkware::kBinary, 4096);
    packed.insert(packed.end(), stream.begin(), stream.end());
    return packed;
}

// The packed file is compared byte for byte with packedForm(), so a changed header or compression
// setting fails here even if unpack still reverses it.
TEST_F(Quilltool, PackWritesTheLengthAndStreamAndUnpackRestoresTheFile) {
    // Text shrinks and goes through BlockPack; noise and the empty file do not shrink and are
    // packed all the same.
    for (const auto& sample :
         {samples::Sample{"text", samples::germanText(100000)},
          samples::Sample{"records", samples::records(30000)},
          samples::Sample{"noise", samples::noise(20000)}, samples::Sample{"empty", {}}}) {
        const std::string in = put("in", sample.data);
        ASSERT_EQ(run({"pack", in, path("packed")}), 0) << sample.name << ": " << printed;
        EXPECT_TRUE(external::readFile(path("packed")) == packedForm(sample.data)) << sample.name;
        ASSERT_EQ(run({"unpack", path("packed"), path("out")}), 0)
            << sample.name << ": " << printed;
        // An empty optional equals no Bytes value, not even an empty one, so the "empty" sample
        // passes only if the output file can really be read.
        EXPECT_TRUE(external::readFile(path("out")) == sample.data) << sample.name;
        EXPECT_EQ(filesInDir(), (std::vector<std::string>{"in", "out", "packed"})) << sample.name;
    }
}

// The first case passes no options and so fixes the defaults: binary type with a 4096-byte
// dictionary.
TEST_F(Quilltool, ImplodeAndExplodeHandleEverySetting) {
    const Bytes text = samples::germanText(40000);
    const std::string in = put("in", text);
    struct Case {
        std::vector<std::string> options;
        unsigned type;
        unsigned dictSize;
    } cases[] = {
        {{}, pkware::kBinary, 4096},
        {{"--dict", "1024"}, pkware::kBinary, 1024},
        {{"--ascii"}, pkware::kAscii, 4096},
        {{"--dict", "2048", "--ascii"}, pkware::kAscii, 2048},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"implode"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.insert(arguments.end(), {in, path("stream")});
        ASSERT_EQ(run(arguments), 0) << printed;
        // implode writes the bare stream, without the three length bytes that pack puts in front.
        EXPECT_TRUE(external::readFile(path("stream")) ==
                    pkware::implodeBytes(text, c.type, c.dictSize));
        // explode is told neither type nor dictionary size; it has to find both in the stream
        // itself.
        ASSERT_EQ(run({"explode", path("stream"), path("out")}), 0) << printed;
        EXPECT_TRUE(external::readFile(path("out")) == text);
    }
}

// A second decoder guards against a mistake that implode and explode might share, which a round
// trip through quilltool alone would not show.
TEST_F(Quilltool, ItsBinaryStreamsDecodeWithDynamite) {
    const auto dynamite = external::findProgram("dynamite");
    if (!dynamite) GTEST_SKIP() << "dynamite not installed (Debian package dynamite)";
    const Bytes data = samples::records(50000);
    const std::string in = put("in", data);
    for (const char* dictSize : {"1024", "2048", "4096"}) {
        ASSERT_EQ(run({"implode", "--dict", dictSize, in, path("stream")}), 0) << printed;
        EXPECT_EQ(external::run({dynamite->string(), path("stream"), path("out")}), 0) << dictSize;
        EXPECT_TRUE(external::readFile(path("out")) == data) << dictSize;
    }
}

// Every failure: status 1, a message naming quilltool, and neither OUT nor a temporary file.
TEST_F(Quilltool, FailuresReportAndLeaveNoOutput) {
    const Bytes data = samples::germanText(20000);
    const Bytes packed = packedForm(data);
    // The length bytes stay intact and the stream loses its last 40 bytes, so the fault shows only
    // while decoding.
    Bytes truncated(packed.begin(), packed.end() - 40);
    Bytes wrongLength = packed;
    // Flipping the lowest bit moves the stated length by one while the stream stays whole: a
    // length of 20000 has the low byte 0x20, which becomes 0x21, so the header claims 20001.
    wrongLength[0] ^= 1;
    const std::string missing = path("missing");
    struct Case {
        const char* name;
        // The put() calls run while the table is being built, so the input files exist before the
        // first case starts. "too short" has two bytes, one fewer than the length field needs.
        std::vector<std::string> arguments;
    } cases[] = {
        {"truncated", {"unpack", put("truncated", truncated), path("out")}},
        {"wrong length", {"unpack", put("wrong-length", wrongLength), path("out")}},
        {"too short", {"unpack", put("short", {1, 0}), path("out")}},
        {"not a stream", {"explode", put("text", data), path("out")}},
        {"missing input", {"pack", missing, path("out")}},
        {"bad dictionary", {"implode", "--dict", "8192", put("text", data), path("out")}},
        {"unknown option", {"implode", "--fast", put("text", data), path("out")}},
        {"no output named", {"pack", put("text", data)}},
        {"unknown subcommand", {"squash", put("text", data), path("out")}},
    };
    for (const auto& c : cases) {
        // Taken afresh for each case, with the inputs already in place; any difference afterwards
        // is something the failed run left or removed.
        const auto before = filesInDir();
        EXPECT_EQ(run(c.arguments), 1) << c.name;
        EXPECT_NE(printed.find("quilltool"), std::string::npos) << c.name << ": " << printed;
        EXPECT_EQ(filesInDir(), before) << c.name;
    }
}

// The old file must survive a failed run, so the tool may not empty OUT before the input has been
// decoded.
TEST_F(Quilltool, FailureKeepsAnExistingOutputFile) {
    const Bytes previous = {'k', 'e', 'e', 'p'};
    put("out", previous);
    EXPECT_EQ(run({"explode", put("garbage", samples::noise(500)), path("out")}), 1);
    EXPECT_TRUE(external::readFile(path("out")) == previous);
}

TEST_F(Quilltool, PackRefusesFilesTooLongForTheLengthField) {
    const std::string big = path("big");
    { std::ofstream(big, std::ios::binary); }
    // resize_file needs an existing file, hence the empty one made just above. 0x1000000 is
    // 16777216, one more than three length bytes can hold (0xFFFFFF).
    fs::resize_file(big, 0x1000000); // 16 MiB, sparse
    EXPECT_EQ(run({"pack", big, path("out")}), 1);
    EXPECT_NE(printed.find("24-Bit"), std::string::npos) << printed;
    EXPECT_FALSE(fs::exists(path("out")));
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"big"}));
}

// Formulas take a decimal comma and semicolons between parameters, while results print with a
// point. "-5+2" shows that a leading minus is not taken for an option. zukwert(100;5;2) gives 205,
// which fits 100 * 1.05 + 100.
TEST_F(Quilltool, CalcPrintsTheResultOrTheErrorAndItsMessage) {
    const struct {
        const char* formula;
        int status;
        const char* printed;
    } cases[] = {
        {"12,5 * 4", 0, "50\n"},
        {"-5+2", 0, "-3\n"},
        {"LOG10(1000)", 0, "3\n"},
        {"zukwert(100;5;2)", 0, "205\n"},
        {"1/3", 0, "0.33333333333333\n"},
        {"", 0, "0\n"},
        {"2 \xC3\x97 3", 1, "Fehler 0: Syntax-Fehler\n"}, // a "×" is no operator
        {"5/0", 1, "Fehler 1: Division durch Null\n"},
        {"(1+2", 1, "Fehler 2: Falsche Klammerung\n"},
        {"2**3", 1, "Fehler 3: Mehrere Operatoren in Folge\n"},
        {"sqr(-1)", 1, "Fehler 4: Illegaler Wertebereich\n"},
        {"sin(1;2)", 1, "Fehler 5: Zu viele Parameter\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run({"calc", c.formula}), c.status) << c.formula;
        EXPECT_EQ(printed, c.printed) << c.formula;
    }
    // Leaving the formula out is an error, unlike the empty formula in the table, which gives 0
    // and status 0.
    EXPECT_EQ(run({"calc"}), 1);
}

// ---- bitmap ----------------------------------------------------------------------------------

// A 24-bit BMP file of w x h pixels, colour(x, y) as (r, g, b), rows bottom-up and padded.
struct Rgb {
    // Plain ints let the expected colours be computed without casts. bmpFile() keeps only the low
    // byte, so values must lie in 0..255 to come back equal.
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
Bytes bmpFile(int w, int h, Rgb (*colour)(int x, int y)) {
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and become 16, 7
    // pixels take 21 and become 24.
    const int row = (3 * w + 3) / 4 * 4;
    // 54 is the 14-byte file header plus the 40-byte info header; a 5 x 3 picture gives 54 + 16 *
    // 3 = 102 bytes.
    const std::uint32_t size = 54 + static_cast<std::uint32_t>(row * h);
    // Starting from zeros covers the row padding and the header fields not set below, among them
    // the compression field, where 0 means uncompressed.
    Bytes f(size, 0);
    // Writes the lowest byte first, as BMP wants it, whatever the byte order of the machine.
    auto u32 = [&f](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            f[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    f[0] = 'B';
    f[1] = 'M';
    u32(2, size);
    u32(10, 54);
    u32(14, 40);
    u32(18, static_cast<std::uint32_t>(w));
    // A positive height says that the rows are stored bottom-up, which the pixel loop below
    // follows.
    u32(22, static_cast<std::uint32_t>(h));
    // Planes and bits per pixel are 16-bit fields; their high bytes stay zero from the fill.
    f[26] = 1;
    f[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            // The bottom row comes first in the file: in a 5 x 3 picture pixel (1, 1) starts at 54
            // + 1 * 16 + 3 = 73, and pixel (0, 0) at 54 + 2 * 16 = 86.
            const std::size_t at = 54 + static_cast<std::size_t>((h - 1 - y) * row + 3 * x);
            f[at] = static_cast<std::uint8_t>(c.b);
            f[at + 1] = static_cast<std::uint8_t>(c.g);
            f[at + 2] = static_cast<std::uint8_t>(c.r);
        }
    return f;
}

// The pixels of a 24-bit BMP file as quilltool writes it (bits at the stated offset).
std::vector<Rgb> bmpPixels(const Bytes& f, int* w, int* h) {
    auto u32 = [&f](std::size_t at) {
        return static_cast<std::uint32_t>(f[at] | f[at + 1] << 8 | f[at + 2] << 16 |
                                          f[at + 3] << 24);
    };
    std::vector<Rgb> out;
    // On anything but a 24-bit file *w and *h stay untouched, so the zeros the caller starts with
    // fail its size check before a pixel is looked up.
    if (f.size() < 54 || f[28] != 24) return out;
    *w = static_cast<int>(u32(18));
    *h = static_cast<int>(u32(22));
    const std::size_t bits = u32(10);
    const int row = (3 * *w + 3) / 4 * 4;
    for (int y = 0; y < *h; ++y)
        for (int x = 0; x < *w; ++x) {
            const std::size_t at = bits + static_cast<std::size_t>((*h - 1 - y) * row + 3 * x);
            // The file holds blue, green, red. Pixels are collected from the top row down, so (x,
            // y) ends up at index y * w + x.
            out.push_back(Rgb{f[at + 2], f[at + 1], f[at]});
        }
    return out;
}

// Red depends on x alone and green on y alone, so each position has its own colour and a misplaced
// pixel shows. For x up to 4 and y up to 2 the values stay at 200 or below and fit a byte.
Rgb sample(int x, int y) {
    return Rgb{x * 50, y * 100, 10 + x + y};
}

TEST_F(Quilltool, BitmapAppliesTheMenuOperations) {
    // Unequal sides reveal a rotation that forgets to swap them, and a width of 5 makes row
    // padding necessary.
    constexpr int w = 5, h = 3;
    const std::string in = put("in.bmp", bmpFile(w, h, sample));
    struct Case {
        std::vector<std::string> operation;
        int width, height;
        // Takes a position in the result and returns the colour it must have there. The 4 and 2 in
        // the lambdas are w - 1 and h - 1, so they change along with the size.
        Rgb (*expected)(int x, int y);
    };
    const Case cases[] = {
        {{"mirror"}, w, h, [](int x, int y) { return sample(4 - x, y); }},
        {{"flip"}, w, h, [](int x, int y) { return sample(x, 2 - y); }},
        {{"invert"}, w, h,
         [](int x, int y) {
             const Rgb c = sample(x, y);
             return Rgb{255 - c.r, 255 - c.g, 255 - c.b};
         }},
        // sample(1, 1) is (50, 100, 12).
        {{"replace", "50,100,12", "1,2,3"}, w, h,
         [](int x, int y) { return x == 1 && y == 1 ? Rgb{1, 2, 3} : sample(x, y); }},
        // Two levels: 128 and above become 255.
        {{"posterize", "2"}, w, h,
         [](int x, int y) {
             // Red reaches 255 from x = 3 (150) and green at y = 2 (200); blue is at most 16 here
             // and so falls to 0 throughout.
             const Rgb c = sample(x, y);
             return Rgb{c.r >= 128 ? 255 : 0, c.g >= 128 ? 255 : 0, 0};
         }},
        // Clockwise: the picture's left column becomes its top row, read from the bottom.
        {{"rotate", "900"}, h, w, [](int x, int y) { return sample(y, 2 - x); }},
        {{"scale", "10", "3"}, 10, 3, [](int x, int y) { return sample(x / 2, y); }},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"bitmap"};
        arguments.insert(arguments.end(), c.operation.begin(), c.operation.end());
        arguments.push_back(in);
        arguments.push_back(path("out.bmp"));
        ASSERT_EQ(run(arguments), 0) << c.operation[0] << ": " << printed;
        int ow = 0, oh = 0;
        const std::vector<Rgb> got =
            bmpPixels(external::readFile(path("out.bmp")).value_or(Bytes{}), &ow, &oh);
        // The sizes are asserted before the loop because y * ow + x is a valid index into `got`
        // only when they are right.
        ASSERT_EQ(ow, c.width) << c.operation[0];
        ASSERT_EQ(oh, c.height) << c.operation[0];
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x)
                EXPECT_TRUE(got[static_cast<std::size_t>(y * ow + x)] == c.expected(x, y))
                    << c.operation[0] << " at " << x << "," << y;
    }
}

TEST_F(Quilltool, BitmapRefusesWhatTheMenuRefuses) {
    const std::string in = put("in.bmp", bmpFile(4, 2, sample));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    } cases[] = {
        {"strength 4", {"bitmap", "sharpen", "4", in, path("out.bmp")}},
        {"no window", {"bitmap", "blur", in, path("out.bmp")}},
        {"contour by 6", {"bitmap", "contour", "6", in, path("out.bmp")}},
        {"bad colour", {"bitmap", "replace", "1,2", "3,4,5", in, path("out.bmp")}},
        {"unknown operation", {"bitmap", "swirl", in, path("out.bmp")}},
    };
    for (const auto& c : cases) {
        const auto before = filesInDir();
        EXPECT_EQ(run(c.arguments), 1) << c.name;
        EXPECT_NE(printed.find("quilltool"), std::string::npos) << c.name << ": " << printed;
        EXPECT_EQ(filesInDir(), before) << c.name;
    }
    // A filter of a monochrome picture is refused as the menu grays it.
    ASSERT_EQ(run({"bitmap", "depth", "1", in, path("mono.bmp")}), 0) << printed;
    // The ASSERT on the depth run matters: without mono.bmp this run could fail merely for its
    // missing input.
    EXPECT_EQ(run({"bitmap", "relief", path("mono.bmp"), path("out.bmp")}), 1);
    EXPECT_FALSE(fs::exists(path("out.bmp")));
}

// ImageMagick's -flop, -flip, -negate and -rotate 90 give the same pixels as ours.
TEST_F(Quilltool, BitmapAgreesWithImageMagick) {
    const auto convert = external::findProgram("convert");
    if (!convert) GTEST_SKIP() << "ImageMagick is not installed (Debian package imagemagick)";
    // A width of 7 needs padding, and the uneven colour steps make swapped channels or shifted
    // pixels visible; pixel (1, 1) is (48, 96, 13).
    const std::string in = put("in.bmp", bmpFile(7, 5, [](int x, int y) {
        return Rgb{(x * 37 + y * 11) % 256, (x * 5 + y * 91) % 256, (x * y * 13) % 256};
    }));
    struct Case {
        std::vector<std::string> ours;
        std::string theirs;
    } cases[] = {{{"mirror"}, "-flop"},
                 {{"flip"}, "-flip"},
                 {{"invert"}, "-negate"},
                 {{"rotate", "900"}, "-rotate"}};
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"bitmap"};
        arguments.insert(arguments.end(), c.ours.begin(), c.ours.end());
        arguments.push_back(in);
        arguments.push_back(path("ours.bmp"));
        ASSERT_EQ(run(arguments), 0) << printed;
        std::vector<std::string> im = {convert->string(), in, c.theirs};
        // ImageMagick counts in degrees and wants the angle as a separate argument; our 900 is the
        // same turn in tenths of a degree.
        if (c.theirs == "-rotate") im.push_back("90");
        im.push_back(path("theirs.ppm"));
        ASSERT_EQ(external::run(im), 0) << c.theirs;
        // Our result goes through convert as well, so both sides are PPM files and differences in
        // BMP headers do not count.
        ASSERT_EQ(external::run({convert->string(), path("ours.bmp"), path("ours.ppm")}), 0);
        // Two unreadable files would compare equal as empty optionals; the status checks on both
        // convert runs stand in front of that.
        EXPECT_TRUE(external::readFile(path("ours.ppm")) == external::readFile(path("theirs.ppm")))
            << c.theirs;
    }
}

TEST_F(Quilltool, HelpListsEverySubcommand) {
    ASSERT_EQ(run({"--help"}), 0);
    // Copied because the help runs in the loop replace `printed`.
    const std::string overview = printed;
    for (const char* name : {"pack", "unpack", "implode", "explode", "calc"}) {
        // The two spaces before the name keep "pack" from being found inside the "unpack" entry.
        EXPECT_NE(overview.find(std::string("  ") + name + " "), std::string::npos) << name;
        EXPECT_EQ(run({name, "--help"}), 0) << name;
        // rfind from position 0 can match only at the very start, so this tests that the text
        // begins with the usage line.
        EXPECT_EQ(printed.rfind(std::string("Aufruf: quilltool ") + name, 0), 0u) << printed;
    }
    EXPECT_EQ(run({}), 1);
}

TEST_F(Quilltool, DictionaryAndSpellListTheWordsTheListDoesNotHold) {
    // UTF-8 word list: Straße and Öl leave the code page's letters as they are; "geht's" and
    // "-los" are no words of the spell check; "haus" is "Haus" once more.
    const std::string list = "Haus\nRad-Weg\nStra\xC3\x9F" "e\n\xC3\x96l\ngeht's\n-los\nhaus\n";
    const std::string wordList = put("words.txt", Bytes(list.begin(), list.end()));
    ASSERT_EQ(run({"dictionary", wordList, path("QUILL4.WB")}), 0);
    // Seven lines less "geht's", "-los" and the repeated "haus" leave four words.
    EXPECT_EQ(printed, "4 Wörter\n");
    const Bytes store = external::readFile(path("QUILL4.WB")).value_or(Bytes{});
    // Guards the access to byte 3992 that follows.
    ASSERT_GE(store.size(), 4000u);
    EXPECT_EQ(store[3992], 4) << "entry count";

    // ANSI text. Not looked up: Ein, und, ein, der, die (three letters). Found: Haus, Radweg
    // (the hyphen does not count), \xD6l and \xF6l (case does not count). Unknown: Hauss,
    // STRASSE (\xDF has no capital, so it is not STRA\xDF" "E), Xy.
    const std::string text =
        "Ein Haus und ein Hauss, der Radweg, die STRASSE? \xD6l \xF6l Xy.\x1A Zzzzz";
    // "Zzzzz" is in no list and yet not expected below: spell must stop at \x1A, the DOS
    // end-of-file character.
    const std::string file = put("text.txt", Bytes(text.begin(), text.end()));
    ASSERT_EQ(run({"spell", "--dictionary", path("QUILL4.WB"), file}), 0);
    // Unknown words come in text order. Xy shows that two-letter words are looked up, unlike those
    // of three letters.
    EXPECT_EQ(printed, "Hauss\nSTRASSE\nXy\n");
    ASSERT_EQ(run({"spell", "--dictionary", path("QUILL4.WB"), "--suggest", file}), 0);
    // With --suggest each word is followed by a tab and its suggestion; the tab stays when there
    // is none.
    EXPECT_EQ(printed, "Hauss\tHaus\nSTRASSE\t\nXy\t\n");

    // A damaged dictionary is refused.
    Bytes cut = store;
    // A single missing byte has to be enough for refusal, though the rest of the store is
    // unchanged.
    cut.resize(cut.size() - 1);
    const std::string damaged = put("cut.WB", cut);
    EXPECT_EQ(run({"spell", "--dictionary", damaged, file}), 1);
}

} // namespace

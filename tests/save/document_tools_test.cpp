// quilltool info, check and resave, run as programs on documents the program wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document/document.h"
#include "document/file_format_inspect.h"
#include "document/page_file.h"
#include "foundation/blocks.h"
#include "platform/kernel/global_memory.h"

// POSIX leaves this declaration to the program. run() passes it to posix_spawn, so the tools
// inherit the test's own environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace fileformat;

// Reads in binary mode, so CR LF and zero bytes arrive unchanged. A file that cannot be opened
// gives an empty string and no failure, so comparing two absent files would report them as equal.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The record starts zeroed, so fields not set here, such as the group id, are read back as 0. The
// colour 0x00FF8040 is the decimal 16744512 that the info test looks for. A failing ASSERT_TRUE
// leaves only this helper; the calling test runs on.
void addRecord(PageRecord& p, std::int16_t type, LONG id, const RECT& b, HGLOBAL payload) {
    BYTE r[obj::kSize]{};
    obj::setId(r, id);
    obj::setType(r, type);
    obj::setBounds(r, b);
    obj::setColor(r, 0x00FF8040);
    obj::setDataHandle(r, payload);
    ASSERT_TRUE(ChainAppend(p.objects, r, obj::kSize));
}

// Builds one 8-byte item per point, x before y, each a 32-bit value. ChainAppend updates the
// handle it is given, starting from 0 for a chain that does not exist yet; an empty list therefore
// returns 0.
HGLOBAL pointChain(std::initializer_list<std::pair<LONG, LONG>> points) {
    HGLOBAL chain = 0;
    for (auto [x, y] : points) {
        BYTE item[8];
        bytes::putI32(item, x);
        bytes::putI32(item + 4, y);
        ChainAppend(chain, item, 8);
    }
    return chain;
}

// Each test gets a folder of its own, writes a sample document into it with the program's own
// writer, and then starts the built programs as child processes. The results of a run are its exit
// code and the texts in `out` and `err`, which the next run replaces.
class DocumentTools : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quillset-tools-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The page records hold chain handles, which the vector's destructor knows nothing about,
        // so they are released here.
        for (PageRecord& p : pages_)
            FreePageContents(p);
        // With an error code argument remove_all reports trouble through it and does not throw out
        // of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Runs a program; its standard output and error land in `out` and `err`.
    int run(std::vector<std::string> arguments) {
        // Both files are truncated at each start, so the texts never mix two runs. They stay in
        // the test's folder under these names until teardown.
        const std::string outFile = dir_ + "/stdout", errFile = dir_ + "/stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // The pointers refer into the strings of `arguments`, which is why that vector is taken by
        // value and must stay unchanged until the spawn. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        // posix_spawn does not search PATH, so the first argument must be a path to the program.
        int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        int status = 0;
        waitpid(child, &status, 0);
        out = contents(outFile);
        err = contents(errFile);
        // A child ended by a signal gives -1, which no exit code can equal. The damage test relies
        // on this when it accepts 0 and 1 alone.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Three pages: a rectangle and a line, an empty page, a polygon; the second page stores
    // nothing but guides.
    std::string writeSample(const char* name) {
        // Call this once per test: a second call would find the three pages still filled and
        // append the same records to their chains again.
        pages_.resize(3);
        pages_[0].number = 1;
        addRecord(pages_[0], obj::kRectangle, 1, RECT{100, 200, 3000, 4000}, 0);
        // The bounds run from the line's start to its end and are not put in order: right and
        // bottom are smaller than left and top, and info must print them just so.
        addRecord(pages_[0], obj::kLine, 2, RECT{5000, 5000, 1000, 1000},
                  pointChain({{5000, 5000}, {1000, 1000}}));
        pages_[1].number = 2;
        // Number 3 is left out on purpose of the tests: positions in the index (0, 1, 2) and page
        // numbers (1, 2, 4) differ, and the export test asks for the absent page 3.
        pages_[2].number = 4;
        addRecord(pages_[2], obj::kPolygon, 3, RECT{0, 0, 10, 10},
                  pointChain({{0, 0}, {10, 0}, {10, 10}}));
        // Two 32-bit values, low byte first: 0x7FFFFFFF is 2147483647 and 0x000003E8 is 1000, the
        // pair info prints as [[2147483647,1000]].
        BYTE guide[8] = {0xFF, 0xFF, 0xFF, 0x7F, 0xE8, 0x03, 0, 0};
        HGLOBAL guides = 0;
        ChainAppend(guides, guide, 8);
        FileWriteRequest r;
        r.targetPath = dir_ + "/" + name;
        r.guides = guides;
        r.noPacking = true; // one changed byte then breaks a chain, not a packed stream
        // Each plan gets a copy of the record, while pages_ keeps the one that TearDown releases.
        // pages_ must therefore stay filled until the file is written.
        for (PageRecord& p : pages_) {
            PagePlan plan;
            plan.number = p.number;
            plan.page = p;
            r.pages.push_back(plan);
        }
        DocumentRecord info;
        // This is the id of the last object added, not the one after it.
        info.nextObjectId = 3;
        info.zoomX = 300;
        info.fileFlags = doc::kStoreUnpacked;
        info.docFlags = doc::kDocumentFormat;
        info.pageMode = doc::kSinglePages;
        info.pageRect = RECT{0, 0, 21000, 29700};
        info.marginRect = RECT{2500, 2500, 18500, 27200};
        // EXPECT and not ASSERT, so that the guide block is released and a path returned even when
        // writing fails.
        EXPECT_EQ(WriteDocumentFile(r, info), FileWriteResult::Saved);
        FreeBlock(guides);
        return r.targetPath;
    }
    // The "pages" part of what info describes.
    static std::string pagesOf(const std::string& json) {
        // Cuts off the information part in front, so that comparisons concern the pages alone.
        // Without the key the result is empty.
        std::size_t at = json.find("\"pages\":");
        return at == std::string::npos ? std::string() : json.substr(at);
    }

    // The folder made by SetUp; every file a test or a child writes lies below it.
    std::string dir_;
    // Standard output and standard error of the latest run.
    std::string out, err;
    // The sample's pages, kept after writing because they own the chains that TearDown frees.
    std::vector<PageRecord> pages_;
};

TEST_F(DocumentTools, InfoDescribesTheFileAndCheckFindsNothingWrong) {
    std::string file = writeSample("probe.dtp");
    ASSERT_EQ(run({QUILLTOOL_PROGRAM, "info", file}), 0) << err;
    EXPECT_TRUE(err.empty()) << err;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.substr(0, 9), "{\"info\":{");
    // The fragments cover an index entry, a line's record with its points, the polygon's points,
    // and the whole of page 2. Type 407 is the line. Page 2 has no objects, yet it shows the
    // document's guides like the other pages.
    for (const char* expected :
         {"\"nextObjectId\":3", "{\"number\":4,\"textStart\":0,\"textEnd\":0,\"section\":",
          "\"id\":2,\"groupId\":0,\"type\":407,\"bounds\":[5000,5000,1000,1000]",
          "\"color\":16744512", "\"points\":[[5000,5000],[1000,1000]]",
          "\"points\":[[0,0],[10,0],[10,10]]", "\"guides\":[[2147483647,1000]]",
          "{\"number\":2,\"masterLinks\":[],\"guides\":[[2147483647,1000]],\"objects\":[]}"})
        EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;

    // The checker reports on standard output, so that text is shown when the exit code is wrong.
    // The comparison is exact: path, verdict and one line end.
    ASSERT_EQ(run({QUILLTOOL_PROGRAM, "check", file}), 0) << out;
    EXPECT_EQ(out, file + ": keine Fehler gefunden\n");
}

TEST_F(DocumentTools, DamageIsListedAfterWhatCouldBeRead) {
    std::string file = writeSample("broken.dtp");
    // The index gives each page's section offset, so damage can be aimed at one page. Entry 1 is
    // page 2, entry 2 is page 4.
    std::vector<IndexEntry> index;
    ASSERT_TRUE(ReadPageIndex(file, index));
    std::string bytesNow = contents(file);
    // Page 2's section length runs into the index.
    bytes::putI32(reinterpret_cast<BYTE*>(bytesNow.data()) + index[1].sectionOffset, 900);
    std::ofstream(file, std::ios::binary) << bytesNow;

    // Exit code 1 does not mean that nothing was printed: info still describes the readable pages
    // on standard output and names the damage on standard error. check puts the same message on
    // standard output.
    ASSERT_EQ(run({QUILLTOOL_PROGRAM, "info", file}), 1);
    EXPECT_NE(out.find("\"id\":3,"), std::string::npos) << "the later page is still described";
    EXPECT_NE(err.find("page 2: its section length 900 does not fit the file"), std::string::npos)
        << err;
    ASSERT_EQ(run({QUILLTOOL_PROGRAM, "check", file}), 1);
    EXPECT_EQ(out, file + ": page 2: its section length 900 does not fit the file\n");
    EXPECT_EQ(run({QUILLTOOL_PROGRAM, "check", dir_ + "/missing.dtp"}), 1);
}

TEST_F(DocumentTools, ResaveWritesEveryPageAgainAndKeepsWhatCanBeRead) {
    std::string file = writeSample("in.dtp");
    std::string copy = dir_ + "/out.dtp";
    ASSERT_EQ(run({QUILLTOOL_PROGRAM, "resave", file, copy}), 0) << err;
    FileInspection before, after;
    ASSERT_TRUE(InspectDocumentFile(file, before));
    ASSERT_TRUE(InspectDocumentFile(copy, after));
    // Three comparisons, from loose to strict: no problems, the same description of the pages, the
    // same bytes. When the last one fails, the second tells whether the content or just the
    // storage changed.
    EXPECT_TRUE(after.problems.empty());
    EXPECT_EQ(pagesOf(after.json), pagesOf(before.json));
    EXPECT_EQ(contents(copy), contents(file)) << "the same pages give the same bytes";

    // A page that cannot be read is left out; the others are kept.
    std::vector<IndexEntry> index;
    ASSERT_TRUE(ReadPageIndex(file, index));
    std::string bytesNow = contents(file);
    // 4 bytes of section length and 6 more lead to the first item's length word. XOR with a value
    // other than 0 is certain to change the byte, and the sample is stored unpacked, so the damage
    // hits the chain directly.
    bytesNow[index[0].sectionOffset + 4 + 6] ^= 0x55;
    std::ofstream(file, std::ios::binary) << bytesNow;
    // The run fails but still writes the copy, replacing the one from the first run. The remaining
    // pages keep their numbers 2 and 4 and are not counted anew.
    ASSERT_EQ(run({QUILLTOOL_PROGRAM, "resave", file, copy}), 1);
    EXPECT_NE(err.find("Seite 1 kann nicht gelesen werden"), std::string::npos) << err;
    std::vector<IndexEntry> repaired;
    ASSERT_TRUE(ReadPageIndex(copy, repaired));
    ASSERT_EQ(repaired.size(), 2u);
    EXPECT_EQ(repaired[0].page, 2);
    EXPECT_EQ(repaired[1].page, 4);

    // run() truncates this very file for the child's output before the child starts, so the tool
    // is given an empty file to read.
    EXPECT_EQ(run({QUILLTOOL_PROGRAM, "resave", dir_ + "/stdout", copy}), 1) << "not a document";
}

TEST_F(DocumentTools, ExportRendersEveryStoredPageOfADocument) {
    std::string file = writeSample("export.dtp");
    std::string pngs = dir_ + "/png";
    fs::create_directories(pngs);
    ASSERT_EQ(run({QUILLSET_PROGRAM, "--export-png", pngs, file}), 0) << err;
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(pngs))
        written.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before comparing. They
    // carry page numbers, not positions: the third picture is page-004.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"page-001.png", "page-002.png", "page-004.png"}));
    // The first page holds a rectangle and a line, the second nothing.
    EXPECT_NE(contents(pngs + "/page-001.png"), contents(pngs + "/page-002.png"));

    ASSERT_EQ(run({QUILLSET_PROGRAM, "--export-png", pngs, "--page", "3", file}), 1);
    EXPECT_NE(err.find("Die Seite 3 gibt es nicht."), std::string::npos) << err;
}

} // namespace

namespace {

// One damaged variant of the sample: what was done to it, and the bytes.
struct Variant {
    std::string name;
    std::string bytes;
};

// Works on its own copy, so the good document stays intact for the next variant. A position with
// fewer than four bytes left changes nothing.
std::string withI32(std::string b, std::size_t at, LONG v) {
    if (at + 4 <= b.size()) bytes::putI32(reinterpret_cast<BYTE*>(b.data()) + at, v);
    return b;
}

// Finds the first match. A miss is recorded as a failure and gives 0, so that the caller does not
// compute with npos.
std::size_t findBytes(const std::string& hay, const std::string& needle) {
    std::size_t at = hay.find(needle);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos ? 0 : at;
}

// The four bytes as the file stores them, low byte first: 1000 becomes E8 03 00 00. Used to build
// search patterns.
std::string le32(LONG v) {
    std::string s(4, '\0');
    bytes::putI32(reinterpret_cast<BYTE*>(s.data()), v);
    return s;
}

// The pages' objects and links: guide lines belong to the document and are written with every
// page that is saved, so a page stored without them gets them on resaving.
std::string withoutGuides(std::string json) {
    // Removes the key, its list of number pairs and the comma after it; an empty list matches too.
    // For page 2, "masterLinks":[],"guides":[[2147483647,1000]],"objects":[] becomes
    // "masterLinks":[],"objects":[].
    return std::regex_replace(json, std::regex(R"("guides":\[(\[[-0-9]+,[-0-9]+\],?)*\],)"), "");
}

} // namespace

// Every damaged variant of a valid document is either refused with a message or read with a
// message naming what was left out; nothing crashes (the programs run with the sanitizers);
// a file resaved without a message has exactly the original's objects, and a file the checker
// finds nothing wrong with is resaved without a message.
TEST_F(DocumentTools, EveryDamagedFileIsRefusedOrReadWithAMessageAndNeverCrashes) {
    const std::string file = writeSample("sample.dtp");
    const std::string good = contents(file);
    std::vector<IndexEntry> index;
    ASSERT_TRUE(ReadPageIndex(file, index));
    const std::size_t size = good.size();
    // The file ends with two 32-bit words: at size - 8 the distance from the end back to the
    // index, at size - 4 the file's size.
    const std::size_t indexAt = size - bytes::getU32(reinterpret_cast<const BYTE*>(good.data()) +
                                                     size - 8);
    // The line's second point (5000, 5000 then 1000, 1000), found in page 1's section.
    const std::string secondPoint = le32(8) + le32(1000) + le32(1000);
    // The pattern begins with the item's length word 8, so this is the position of that word and
    // not of the coordinates. The first point's length word lies 12 bytes before it: 4 for the
    // word and 8 for the point.
    const std::size_t pointAt = findBytes(good, secondPoint);
    // The polygon's record: its type word follows its id (3) and group (0).
    const std::size_t polygonType = findBytes(good, le32(3) + le32(0) + std::string("\x98\x01", 2)) + 8;
    // The guide block's one item.
    const std::size_t guideItem = findBytes(good, le32(8) + std::string("\xFF\xFF\xFF\x7F", 4));

    std::vector<Variant> variants;
    // Cuts at every section boundary and inside each section, index, block and tail.
    for (const IndexEntry& e : index)
        for (std::size_t at : {std::size_t{e.sectionOffset}, std::size_t{e.sectionOffset} + 4,
                               std::size_t{e.sectionOffset} + 9, std::size_t{e.sectionOffset} + 40})
            variants.push_back({"cut at " + std::to_string(at), good.substr(0, at)});
    // A cut makes other bytes the last eight, so the reader takes whatever stands there for the
    // distance and size words. The information block begins 169 bytes before the end.
    for (std::size_t at : {indexAt, indexAt + 10, size - 169, size - 13, size - 1})
        variants.push_back({"cut at " + std::to_string(at), good.substr(0, at)});
    variants.push_back({"tail distance 0", withI32(good, size - 8, 0)});
    variants.push_back({"stored size one more", withI32(good, size - 4, LONG(size) + 1)});
    variants.push_back({"stored size one less", withI32(good, size - 4, LONG(size) - 1)});
    variants.push_back({"a point of 3 bytes", withI32(good, pointAt, 3)});
    // The first point claims 64 KiB: walking the line's chain would leave its block.
    variants.push_back({"a point running past its chain", withI32(good, pointAt - 12, 0x10000)});
    // The type takes 16 bits but withI32 writes 32, so the upper half is taken from the file and
    // put back unchanged. The type goes from 408 (0x0198) to 407 (0x0197), while the payload still
    // has three points.
    variants.push_back({"the polygon's type made a line",
                        withI32(good, polygonType, (LONG(obj::kLine) & 0xFFFF) |
                                                       (bytes::getI32(reinterpret_cast<const BYTE*>(
                                                            good.data()) + polygonType) &
                                                        ~0xFFFF))});
    variants.push_back({"the polygon's type made a bitmap",
                        withI32(good, polygonType, (LONG(obj::kBitmap) & 0xFFFF) |
                                                       (bytes::getI32(reinterpret_cast<const BYTE*>(
                                                            good.data()) + polygonType) &
                                                        ~0xFFFF))});
    variants.push_back({"a guide item of 4 bytes", withI32(good, guideItem, 4)});
    variants.push_back({"an index item of 4 bytes", withI32(good, indexAt + 6, 4)});
    // 10 bytes lead past the first item's length word, 20 past that item and 4 past the next
    // length word, so the 1 lands at the start of page 2's entry.
    variants.push_back({"texts overlapping", withI32(good, indexAt + 10 + 20 + 4, 1)});
    variants.push_back({"a section length of 0 for page 4",
                        withI32(good, index[2].sectionOffset, 0)});
    // The information block's printable area at the end of the 32-bit range.
    variants.push_back({"printable area at INT_MIN", withI32(good, size - 169 + 124, INT_MIN)});
    // Seven positions at the eighths of the file; a size of 800 would give 100, 200 and so on up
    // to 700. Multiplying before dividing keeps them evenly spread.
    for (std::size_t step = 1; step < 8; ++step) {
        std::string b = good;
        b[size * step / 8] = static_cast<char>(b[size * step / 8] ^ 0x5A);
        variants.push_back({"byte " + std::to_string(size * step / 8) + " changed", b});
    }

    const std::string damaged = dir_ + "/damaged.DTP";
    const std::string copy = dir_ + "/copy.dtp";
    for (const Variant& v : variants) {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the first program starts.
        std::ofstream(damaged, std::ios::binary | std::ios::trunc) << v.bytes;
        const int checked = run({QUILLTOOL_PROGRAM, "check", damaged});
        ASSERT_TRUE(checked == 0 || checked == 1) << v.name << ": check crashed";
        // Taken now, because the next run replaces `out`.
        const bool clean = out == damaged + ": keine Fehler gefunden\n";
        FileInspection asStored;
        ASSERT_TRUE(InspectDocumentFile(damaged, asStored)) << v.name;
        // Without this a copy left by the variant before could pass for the result of this one.
        fs::remove(copy);
        const int resaved = run({QUILLSET_PROGRAM, "--resave", damaged, copy});
        ASSERT_TRUE(resaved == 0 || resaved == 1) << v.name << ": resave crashed\n" << err;
        // Together with the check under `resaved == 0` this demands that both programs agree: no
        // findings exactly when resaving is silent.
        if (clean) {
            EXPECT_EQ(resaved, 0) << v.name << ": check found nothing, but resaving said\n"
                                  << err;
        }
        if (resaved == 0) {
            FileInspection after;
            ASSERT_TRUE(InspectDocumentFile(copy, after)) << v.name;
            EXPECT_EQ(withoutGuides(pagesOf(after.json)), withoutGuides(pagesOf(asStored.json)))
                << v.name << ": resaved without a message but changed";
            // The text after << is evaluated only when the expectation fails, so front() is not
            // called on the empty list of a clean file.
            EXPECT_TRUE(clean) << v.name << ": resaved without a message, but check says\n"
                               << asStored.problems.front();
        } else {
            EXPECT_NE(err.find("quillset: "), std::string::npos) << v.name << ": no message";
        }
        // Every page is painted.
        const std::string pictures = dir_ + "/png";
        // Starts each export with an empty folder, without pictures from the previous variant.
        fs::remove_all(pictures);
        fs::create_directory(pictures);
        const int exported = run({QUILLSET_PROGRAM, "--export-png", pictures, damaged});
        ASSERT_TRUE(exported == 0 || exported == 1) << v.name << ": export crashed\n" << err;
        // Both commands have to read every page, so one that cannot be read must show in both exit
        // codes.
        EXPECT_EQ(exported, resaved) << v.name << ": export and resave disagree\n" << err;
    }
}

// A file marked read-only is not replaced by resaving onto it, although its folder would allow
// the new file to be renamed over it.
TEST_F(DocumentTools, ResavingOntoAWriteProtectedFileLeavesIt) {
    const std::string file = writeSample("quelle.dtp");
    const std::string target = dir_ + "/fest.dtp";
    // Three bytes that are no document, so any write to the target would show in the comparison
    // below.
    std::ofstream(target, std::ios::binary) << "alt";
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    EXPECT_EQ(run({QUILLSET_PROGRAM, "--resave", file, target}), 1);
    EXPECT_NE(err.find("Die Datei " + target + " ist schreibgeschützt."), std::string::npos) << err;
    EXPECT_EQ(contents(target), "alt");
    chmod(target.c_str(), 0644);
}

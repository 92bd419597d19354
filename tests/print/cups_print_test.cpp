// Printing to a real CUPS queue: the test runs a scheduler of its own (configuration, spool,
// logs and socket in a temporary folder, the system's scheduler untouched), adds a cups-pdf
// queue writing into that folder, prints a document through the program's print command onto
// a Qt printer of that queue and reads the PDF that arrives.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "document/document.h"
#include "document/page_file.h"
#include "document/records.h"
#include "foundation/blocks.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/harness/harness.h"
#include "platform/user/messages.h"
#include "platform/user/win_ini.h"
#include "print/print_job_dialog.h"
#include "print/separation.h"
#include "shell/document_windows.h"
#include "shell/print_commands.h"
#include "shell_fixture.h"
#include "text/storage.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kBackend = "/usr/lib/cups/backend/cups-pdf";
constexpr const char* kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
// The backend reads its settings only from this folder, from a file named after the part of
// the device URI behind "cups-pdf:/"; the test's file carries the test's process id.
constexpr const char* kBackendConfigFolder = "/etc/cups";
constexpr const char* kInstancePrefix = "quillset-test-";
constexpr auto kJobTimeout = std::chrono::seconds(30);

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

bool haveProgram(const char* name) {
    return run(std::string("command -v ") + name + " > /dev/null 2>&1");
}

// Polls `ready` until it holds or the time is up.
template <typename F> bool waitFor(F ready, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (!ready()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// Backend settings left behind by a test run that died: their process no longer exists.
void removeStaleBackendConfigs() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(kBackendConfigFolder, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = std::string("cups-pdf-") + kInstancePrefix;
        if (name.rfind(prefix, 0) != 0) continue;
        const int pid = std::atoi(name.c_str() + prefix.size());
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) fs::remove(entry.path(), ec);
    }
}

// A confined scheduler may read and write only the system's own folders.
bool cupsdConfined() {
    const std::string profiles = contents("/sys/kernel/security/apparmor/profiles");
    return profiles.find("/usr/sbin/cupsd (enforce)") != std::string::npos;
}

// What keeps the test from running here, or empty.
std::string missingPrerequisite() {
    if (geteuid() != 0) return "the cups-pdf backend runs only under a scheduler started as root";
    if (access(kCupsd, X_OK) != 0) return "cupsd is not installed (Debian package cups)";
    if (!haveProgram("lpadmin") || !haveProgram("lpstat"))
        return "lpadmin and lpstat are not installed (Debian package cups-client)";
    if (access(kBackend, F_OK) != 0 || access(kPpd, R_OK) != 0)
        return "the cups-pdf backend is not installed (Debian package printer-driver-cups-pdf)";
    if (cupsdConfined())
        return "AppArmor confines cupsd to the system's folders (aa-complain usr.sbin.cupsd)";
    if (!haveProgram("pdftotext") || !haveProgram("pdfinfo") || !haveProgram("pdftocairo"))
        return "pdftotext, pdfinfo and pdftocairo are not installed (Debian package poppler-utils)";
    return {};
}

// A scheduler of the test's own: everything it writes lies in `root_`, it listens only on a
// socket there, and it dies with the test process.
class CupsServer {
public:
    bool start(std::string& error) {
        char pattern[] = "/tmp/quillset-cups-XXXXXX";
        if (!mkdtemp(pattern)) {
            error = "no temporary folder";
            return false;
        }
        root_ = pattern;
        instance_ = kInstancePrefix + std::to_string(getpid());
        backendConfig_ = fs::path(kBackendConfigFolder) / ("cups-pdf-" + instance_ + ".conf");
        // The scheduler's filters run as user lp: they need to reach the spool and temp files.
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
        for (const char* d : {"conf", "spool", "cache", "state", "log", "out", "pdf-spool"})
            fs::create_directories(root_ / d);
        fs::create_directories(root_ / "tmp");
        fs::permissions(root_ / "tmp", fs::perms::all | fs::perms::sticky_bit);
        writeConfiguration();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string conf = (root_ / "conf/cupsd.conf").string();
            const std::string files = (root_ / "conf/cups-files.conf").string();
            const std::string log = (root_ / "log/cupsd.out").string();
            if (!freopen(log.c_str(), "w", stdout) || !freopen(log.c_str(), "a", stderr))
                _exit(126);
            execl(kCupsd, kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid_ < 0) {
            error = "cupsd cannot be started";
            return false;
        }
        setenv("CUPS_SERVER", socket().c_str(), 1);
        // lpstat -r ends with 0 either way; only its answer tells.
        const auto answers = [] { return run("lpstat -r 2>&1 | grep -qx 'scheduler is running'"); };
        if (!waitFor(answers, std::chrono::seconds(10))) {
            error = "cupsd did not answer: " + contents(root_ / "log/cupsd.out") +
                    contents(root_ / "log/error_log");
            return false;
        }
        return true;
    }

    bool addQueue(const std::string& queue) {
        // The backend takes PostScript; made by Ghostscript (the filter's default) the text
        // becomes Type 3 glyphs without their characters, made by pdftocairo it stays text.
        return run("lpadmin -p " + queue + " -E -v cups-pdf:/" + instance_ + " -P " + kPpd +
                   " -o pdftops-renderer-default=pdftocairo > " +
                   (root_ / "log/lpadmin.out").string() + " 2>&1");
    }

    // True when the queue has no job left to do.
    bool idle(const std::string& queue) const {
        const fs::path list = root_ / "log/jobs.txt";
        return run("lpstat -o " + queue + " > " + list.string() + " 2>&1") &&
               contents(list).empty();
    }

    void clearOutput() {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root_ / "out", ec))
            fs::remove(entry.path(), ec);
    }

    // The PDF the backend wrote, or empty.
    fs::path output() const {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root_ / "out", ec))
            if (entry.path().extension() == ".pdf") return entry.path();
        return {};
    }

    std::string log() const {
        return contents(root_ / "log/lpadmin.out") + contents(root_ / "log/error_log");
    }
    const fs::path& folder() const { return root_; }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            const bool ended = waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; },
                                       std::chrono::seconds(5));
            if (!ended) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
            pid_ = 0;
        }
        unsetenv("CUPS_SERVER");
        std::error_code ec;
        if (!backendConfig_.empty()) fs::remove(backendConfig_, ec);
        if (!root_.empty()) fs::remove_all(root_, ec);
        root_.clear();
    }

private:
    std::string socket() const { return (root_ / "cups.sock").string(); }

    // "Key value" lines; the values are paths below the test's folder.
    std::string inFolder(std::initializer_list<std::pair<const char*, const char*>> lines) const {
        std::string text;
        for (const auto& [key, path] : lines)
            text += std::string(key) + " " + (root_ / path).string() + "\n";
        return text;
    }

    void writeConfiguration() {
        write(root_ / "conf/cupsd.conf", "LogLevel debug\nListen " + socket() +
                                             "\nBrowsing Off\nBrowseLocalProtocols none\n"
                                             "DefaultAuthType None\nWebInterface No\n"
                                             "<Policy default>\n  <Limit All>\n"
                                             "    Order allow,deny\n    Allow all\n"
                                             "  </Limit>\n</Policy>\n");
        write(root_ / "conf/cups-files.conf", inFolder({{"ServerRoot", "conf"},
                                                        {"RequestRoot", "spool"},
                                                        {"CacheDir", "cache"},
                                                        {"StateDir", "state"},
                                                        {"TempDir", "tmp"},
                                                        {"Printcap", "printcap"},
                                                        {"AccessLog", "log/access_log"},
                                                        {"ErrorLog", "log/error_log"},
                                                        {"PageLog", "log/page_log"}}));
        write(
            backendConfig_,
            inFolder(
                {{"Out", "out"}, {"AnonDirName", "out"}, {"Spool", "pdf-spool"}, {"Log", "log"}}));
    }

    fs::path root_;
    fs::path backendConfig_;
    std::string instance_;
    pid_t pid_ = 0;
};

BYTE* onlyTextBox() {
    BYTE* found = nullptr;
    for (BYTE* item = ChainFirst(Doc().currentPage.objects); item; item = ChainNext(item))
        if (obj::isRecord(item) && obj::type(item) == obj::kTextBox) {
            if (found) return nullptr;
            found = item;
        }
    return found;
}

std::string withoutSpaces(std::string text) {
    text.erase(
        std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }),
        text.end());
    return text;
}

// The value of a "Name: value" line of pdfinfo.
std::string field(const std::string& facts, const std::string& name) {
    const size_t at = facts.find("\n" + name);
    if (at == std::string::npos) return {};
    const size_t start = facts.find_first_not_of(' ', at + 1 + name.size());
    return facts.substr(start, facts.find('\n', start) - start);
}

// The longest vertical run of dark pixels in any column.
int longestDarkColumn(const QImage& image) {
    int longest = 0;
    for (int x = 0; x < image.width(); ++x) {
        int run = 0;
        for (int y = 0; y < image.height(); ++y) {
            run = qGray(image.pixel(x, y)) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// One scheduler serves every test of the suite: the CUPS library keeps the first server it
// was pointed at for the life of the process.
class CupsPrint : public ShellTest {
protected:
    static void SetUpTestSuite() {
        missing_ = missingPrerequisite();
        if (!missing_.empty()) return;
        removeStaleBackendConfigs();
        server_ = new CupsServer;
        if (!server_->start(startError_)) startError_ += "\n" + server_->log();
    }
    static void TearDownTestSuite() {
        if (server_) server_->stop();
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!missing_.empty()) GTEST_SKIP() << "No CUPS print path here: " << missing_;
        ShellTest::SetUp();
        ASSERT_TRUE(startError_.empty()) << startError_;
        cups().clearOutput();
    }
    void TearDown() override {
        if (missing_.empty()) ShellTest::TearDown();
    }
    CupsServer& cups() { return *server_; }

    // The PDF of the queue's job once the job is done; empty (with a failure) when none came.
    fs::path arrivedPdf(const std::string& queue) {
        fs::path pdf;
        const bool arrived = waitFor(
            [&] {
                pdf = cups().output();
                return !pdf.empty() && cups().idle(queue);
            },
            kJobTimeout);
        if (!arrived) ADD_FAILURE() << "no PDF from the queue; scheduler log:\n" << cups().log();
        return arrived ? pdf : fs::path();
    }
    std::string pdfText(const fs::path& pdf) {
        const fs::path text = cups().folder() / "text.txt";
        if (!run("pdftotext '" + pdf.string() + "' '" + text.string() + "'")) return {};
        return contents(text);
    }
    // One A4 sheet holding the rectangle of 90 x 60 mm.
    void expectOneA4SheetWithTheRectangle(const fs::path& pdf) {
        const fs::path info = cups().folder() / "info.txt";
        ASSERT_TRUE(run("pdfinfo '" + pdf.string() + "' > '" + info.string() + "'"));
        const std::string facts = contents(info);
        EXPECT_EQ(field(facts, "Pages:"), "1") << facts;
        EXPECT_NE(facts.find("(A4)"), std::string::npos) << facts;
        // The rectangle's 60 mm high sides: a dark run far taller than any line of text.
        const fs::path stem = cups().folder() / "sheet";
        ASSERT_TRUE(run("pdftoppm -r 50 -gray -singlefile -png '" + pdf.string() + "' '" +
                        stem.string() + "'"));
        EXPECT_GE(longestDarkColumn(QImage(QString::fromStdString(stem.string() + ".png"))) * 25.4 /
                      50,
                  55.0);
    }

    static inline CupsServer* server_ = nullptr;
    static inline std::string missing_;
    static inline std::string startError_;
};

TEST_F(CupsPrint, APrintedPageArrivesAsPdfWithItsTextOnItsPaper) {
    const std::string queue = "Quillset_Test";
    ASSERT_TRUE(cups().addQueue(queue)) << cups().log();
    HWND view = startWithNewDocument();
    ASSERT_NE(view, 0);
    CreateObject(obj::kTextBox, RECT{2000, 2000, 16000, 8000}, 0, 0);
    BYTE* box = onlyTextBox();
    ASSERT_NE(box, nullptr);
    ASSERT_NE(obj::dataHandle(box), 0);
    text::ReplaceSelection(obj::dataHandle(box), "Warteschlangenprobe", 0, text::kReplaceQuiet);
    CreateObject(obj::kRectangle, RECT{3000, 10000, 12000, 16000}, 0, 0);

    // The queue is the default printer; the dialog prints the current page with OK. Should the
    // queue's paper differ from the document's, the document is printed as it is.
    WriteProfileString("windows", "device", (queue + ",CUPS,CUPS:").c_str());
    PrintState() = PrintSettings{};
    Separation() = SeparationSettings{};
    harness::answerMessageBoxes({IDNO});
    harness::onDialog("MYPRINTDL", [](HWND d) { harness::clickDialogItem(d, IDOK); });
    SendMessage(view, WM_COMMAND, printcmd::kPrint, 0);
    runUntilIdle();
    EXPECT_EQ(harness::pendingDialogScripts(), 0);

    const fs::path pdf = arrivedPdf(queue);
    ASSERT_FALSE(pdf.empty());
    EXPECT_NE(withoutSpaces(pdfText(pdf)).find("Warteschlangenprobe"), std::string::npos)
        << pdfText(pdf);
    expectOneA4SheetWithTheRectangle(pdf);
}

TEST_F(CupsPrint, AJobWithoutASheetSendsNothingToTheQueue) {
    const std::string queue = "Quillset_Empty";
    ASSERT_TRUE(cups().addQueue(queue)) << cups().log();
    HWND view = startWithNewDocument();
    ASSERT_NE(view, 0);
    // An empty page prints no band page.
    WriteProfileString("windows", "device", (queue + ",CUPS,CUPS:").c_str());
    PrintState() = PrintSettings{};
    Separation() = SeparationSettings{};
    harness::answerMessageBoxes({IDNO});
    harness::onDialog("MYPRINTDL", [](HWND d) { harness::clickDialogItem(d, IDOK); });
    const size_t beeps = harness::beeps().size();
    SendMessage(view, WM_COMMAND, printcmd::kPrint, 0);
    runUntilIdle();
    EXPECT_EQ(harness::pendingDialogScripts(), 0);
    EXPECT_EQ(harness::beeps().size(), beeps + 1);
    // A job is handed to the scheduler when its painter closes, before the command returns:
    // the queue's list of every job it was given is the proof.
    const fs::path list = cups().folder() / "all-jobs.txt";
    ASSERT_TRUE(run("lpstat -W all -o " + queue + " > '" + list.string() + "' 2>&1"));
    EXPECT_EQ(contents(list), "");
}

// A saved document with the rectangle on page 1, as --print-to reads it.
std::string writeDocument(const fs::path& folder) {
    PageRecord page;
    page.number = 1;
    BYTE r[obj::kSize]{};
    obj::setId(r, 1);
    obj::setType(r, obj::kRectangle);
    obj::setBounds(r, RECT{3000, 10000, 12000, 16000});
    ChainAppend(page.objects, r, obj::kSize);
    FileWriteRequest request;
    request.targetPath = (folder / "rectangle.dtp").string();
    request.noPacking = true;
    PagePlan plan;
    plan.number = 1;
    plan.page = page;
    request.pages.push_back(plan);
    DocumentRecord info;
    info.nextObjectId = 2;
    info.zoomX = info.zoomY = 300;
    info.fileFlags = doc::kStoreUnpacked;
    info.docFlags = doc::kDocumentFormat;
    info.pageMode = doc::kSinglePages;
    info.paperCode = 9;
    info.pageRect = RECT{0, 0, 21000, 29700};
    info.marginRect = RECT{2500, 2500, 18500, 27200};
    info.printRect = RECT{0, 0, 21000, 29700};
    info.bandLimits = {1, 1};
    const bool saved = WriteDocumentFile(request, info) == FileWriteResult::Saved;
    FreePageContents(page);
    return saved ? request.targetPath : std::string();
}

TEST_F(CupsPrint, PrintToSendsADocumentToTheQueueWithoutWindows) {
    const std::string queue = "Quillset_Batch";
    ASSERT_TRUE(cups().addQueue(queue)) << cups().log();
    const std::string file = writeDocument(folder());
    ASSERT_FALSE(file.empty());
    const std::string program = std::string("QUILLSET_CONFIG_DIR='") + configFolder() + "' '" +
                                QUILLSET_PROGRAM + "' --print-to ";
    const std::string err = folder() + "/stderr";
    ASSERT_TRUE(run(program + queue + " '" + file + "' 2> '" + err + "'")) << contents(err);
    const fs::path pdf = arrivedPdf(queue);
    ASSERT_FALSE(pdf.empty());
    expectOneA4SheetWithTheRectangle(pdf);

    EXPECT_FALSE(run(program + "Keine_Warteschlange '" + file + "' 2> '" + err + "'"));
    EXPECT_NE(contents(err).find("gibt es nicht"), std::string::npos) << contents(err);
}

} // namespace

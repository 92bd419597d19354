// Byte compatibility with independent implementations: Debian's dynamite decoder (binary
// coding only) and the npm package node-pkware, in both directions.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/compression/pkware.h"
#include "tests/compression/external_tools.h"

namespace {

using samples::Bytes;
namespace fs = std::filesystem;

constexpr unsigned kDictSizes[] = {1024, 2048, 4096};

std::string label(const samples::Sample& sample, unsigned type, unsigned dictSize) {
    return sample.name + (type == pkware::kAscii ? ", ASCII, " : ", binary, ") +
           std::to_string(dictSize);
}

TEST(DynamiteInterop, DecodesOurBinaryStreams) {
    const auto dynamite = external::findProgram("dynamite");
    if (!dynamite) GTEST_SKIP() << "dynamite not installed (Debian package dynamite)";
    external::TempDir dir;
    for (const auto& sample : samples::standardSamples(true)) {
        for (unsigned dictSize : kDictSizes) {
            const auto stream = pkware::implodeBytes(sample.data, pkware::kBinary, dictSize);
            ASSERT_TRUE(external::writeFile(dir / "stream", stream));
            // The output path is reused, so the previous result has to go: a run that wrote
            // nothing could otherwise pass with the older file.
            fs::remove(dir / "out");
            EXPECT_EQ(external::run(
                          {dynamite->string(), (dir / "stream").string(), (dir / "out").string()}),
                      0)
                << label(sample, pkware::kBinary, dictSize);
            // A missing file reads as nothing and compares unequal to the data, so it fails here
            // even when the sample is empty.
            EXPECT_TRUE(external::readFile(dir / "out") == sample.data)
                << label(sample, pkware::kBinary, dictSize);
        }
    }
}

// node-pkware's whole-buffer calls take time that grows with the square of the size, so these
// tests keep to the small samples.
class NodePkwareInterop : public ::testing::Test {
protected:
    // Both tools are looked up before each test; a skip here keeps the body from running, so the
    // tests may dereference node_ and package_.
    void SetUp() override {
        node_ = external::findProgram("node");
        if (!node_) GTEST_SKIP() << "node not installed; the node-pkware comparisons need it";
        package_ = external::nodePkwareDir();
        if (!package_)
            GTEST_SKIP() << "node-pkware not found: run tools/fetch-test-tools BUILD_DIR or set "
                            "QUILLSET_NODE_PKWARE to the package folder";
    }

    // One line of the batch file: the operation and its arguments, separated by tabs.
    struct Job {
        std::string line;
    };

    // Runs all jobs in one node process.
    void runJobs(const std::vector<Job>& jobs, bool failuresExpected = false) {
        std::string lines;
        for (const auto& job : jobs)
            lines += job.line + "\n";
        ASSERT_TRUE(external::writeFile(dir_ / "jobs", Bytes(lines.begin(), lines.end())));
        const fs::path log = dir_ / "log";
        const int status = external::run({node_->string(), external::nodeBatchScript().string(),
                                          package_->string(), (dir_ / "jobs").string()},
                                         &log);
        const auto logged = external::readFile(log).value_or(Bytes{});
        // A fatal assertion leaves only this helper, not the calling test, which goes on to
        // compare whatever files exist.
        ASSERT_NE(status, -1) << "node did not run";
        // The exit status counts only when every job should succeed; a caller that expects some
        // failures has to judge each output file itself.
        if (!failuresExpected) {
            EXPECT_EQ(status, 0) << std::string(logged.begin(), logged.end());
        }
    }

    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    std::optional<fs::path> node_;
    std::optional<fs::path> package_;
    // googletest builds a new fixture object for each test, so every test starts with an empty
    // folder and file names can repeat between tests.
    external::TempDir dir_;
};

TEST_F(NodePkwareInterop, ExplodesOurStreams) {
    const auto list = samples::standardSamples(false);
    struct Case {
        fs::path output;
        std::string label;
        // Points into the sample list, which must outlive the cases and stay unchanged.
        const Bytes* expected;
    };
    std::vector<Case> cases;
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (unsigned type : {pkware::kBinary, pkware::kAscii}) {
            for (unsigned dictSize : kDictSizes) {
                // Index, type and size make the name unique: all files exist side by side until
                // the batch has run, unlike in the dynamite test.
                const std::string name =
                    std::to_string(i) + "-" + std::to_string(type) + "-" + std::to_string(dictSize);
                ASSERT_TRUE(external::writeFile(
                    dir_ / (name + ".pk"), pkware::implodeBytes(list[i].data, type, dictSize)));
                jobs.push_back({"explode\t" + file(name + ".pk") + "\t" + file(name + ".out")});
                cases.push_back(
                    {dir_ / (name + ".out"), label(list[i], type, dictSize), &list[i].data});
            }
        }
    }
    // No output exists until this call, so the comparisons need a second loop over the cases.
    runJobs(jobs);
    for (const auto& c : cases)
        EXPECT_TRUE(external::readFile(c.output) == *c.expected) << c.label;
}

// node-pkware 5.1 cuts its own streams short for some inputs (single bytes, incompressible
// data): its own explode rejects those, and so does dynamite. Every stream that node-pkware can
// read back itself must decode with ours to the same data, and ours must never accept one of
// the others as whole unless it yields exactly the data.
TEST_F(NodePkwareInterop, OurExplodeReadsItsStreams) {
    const auto list = samples::standardSamples(false);
    // stream is what node-pkware packed; selfCheck is what it unpacked from that same stream.
    struct Case {
        fs::path stream, selfCheck;
        std::string label;
        const samples::Sample* sample;
    };
    std::vector<Case> cases;
    std::vector<Job> jobs;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // One input file per sample serves all six combinations of coding and dictionary size.
        ASSERT_TRUE(external::writeFile(dir_ / (std::to_string(i) + ".in"), list[i].data));
        for (unsigned type : {pkware::kBinary, pkware::kAscii}) {
            for (unsigned dictSize : kDictSizes) {
                const std::string name =
                    std::to_string(i) + "-" + std::to_string(type) + "-" + std::to_string(dictSize);
                const std::string coding = type == pkware::kAscii ? "ascii" : "binary";
                jobs.push_back({"implode\t" + coding + "\t" + std::to_string(dictSize) + "\t" +
                                file(std::to_string(i) + ".in") + "\t" + file(name + ".pk")});
                // Reads the .pk file of the job pushed just before, so the order of the two
                // matters.
                jobs.push_back({"explode\t" + file(name + ".pk") + "\t" + file(name + ".self")});
                cases.push_back({dir_ / (name + ".pk"), dir_ / (name + ".self"),
                                 label(list[i], type, dictSize), &list[i]});
            }
        }
    }
    runJobs(jobs, /*failuresExpected=*/true);
    for (const auto& c : cases) {
        const auto stream = external::readFile(c.stream);
        ASSERT_TRUE(stream.has_value()) << c.label;
        // False when the file is missing as well as when its data differ.
        const bool nodeReadsItBack = external::readFile(c.selfCheck) == c.sample->data;
        const std::string& name = c.sample->name;
        // These samples have to work in node-pkware itself; without this check a package that
        // fails everywhere would leave the test with little to compare.
        if (name == "text" || name == "run" || name == "records") {
            EXPECT_TRUE(nodeReadsItBack) << "node-pkware failed on typical data: " << c.label;
        }
        Bytes output;
        const unsigned status = pkware::explodeBytes(*stream, output);
        if (nodeReadsItBack) {
            EXPECT_EQ(status, pkware::kOk) << c.label;
        }
        // Checked apart from nodeReadsItBack: for a stream node-pkware can't read, any failure
        // status passes, but success must come with the exact data.
        if (status == pkware::kOk) {
            EXPECT_TRUE(output == c.sample->data) << c.label;
        }
    }
}

} // namespace

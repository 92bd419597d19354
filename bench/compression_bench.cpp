// Implode and explode throughput on German text and binary data, in MB/s of uncompressed data.
//
//   bench_compression [benchmark options]    runs the benchmarks
//   bench_compression --write-samples DIR    writes the data as DIR/german.txt and DIR/binary.bin
//                                            (for side-by-side runs of other implementations)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/bench_samples.h"
#include "platform/compression/pkware.h"

namespace {

struct Sample {
    const char* name;
    bench::Bytes data;
};

// Built on the first call and kept until the program ends, so the pointers handed to the
// registered benchmarks stay valid. The list must not grow after that.
const std::vector<Sample>& benchSamples() {
    static const std::vector<Sample> list = {
        {"german", bench::germanText(bench::kSampleSize)},
        {"binary", bench::binaryData(bench::kSampleSize)},
    };
    return list;
}

void implodeBenchmark(benchmark::State& state, const Sample* sample, unsigned type,
                      unsigned dictSize) {
    std::size_t packed = 0;
    for (auto _ : state) {
        const auto stream = pkware::implodeBytes(sample->data, type, dictSize);
        packed = stream.size();
        // Makes the result count as used, so the compiler cannot drop the packing.
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample->data.size()));
    // Packed size as a share of the input, from the last pass: 1000000 of 4000000 bytes gives 25.
    state.counters["packed_percent"] = 100.0 * static_cast<double>(packed) / sample->data.size();
}

void explodeBenchmark(benchmark::State& state, const Sample* sample, unsigned type,
                      unsigned dictSize) {
    // Packed once outside the loop, so only exploding and the comparison below are timed.
    const auto stream = pkware::implodeBytes(sample->data, type, dictSize);
    bench::Bytes output;
    output.reserve(sample->data.size());
    for (auto _ : state) {
        // output is reused from pass to pass and compared whole, so explodeBytes has to replace
        // its contents, not append. SkipWithError does not leave the loop by itself, hence the
        // break.
        if (pkware::explodeBytes(stream, output) != pkware::kOk || output != sample->data) {
            state.SkipWithError("explode did not restore the data");
            break;
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample->data.size()));
}

void registerBenchmarks() {
    // A reference is needed: &sample goes into the benchmark and has to point at the lasting list
    // entry. Two samples, two types and two directions give eight benchmarks, such as
    // implode/german/ascii/4096.
    for (const auto& sample : benchSamples()) {
        for (unsigned type : {pkware::kBinary, pkware::kAscii}) {
            const std::string setting = std::string(sample.name) +
                                        (type == pkware::kAscii ? "/ascii/4096" : "/binary/4096");
            benchmark::RegisterBenchmark(("implode/" + setting).c_str(), implodeBenchmark, &sample,
                                         type, 4096u)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("explode/" + setting).c_str(), explodeBenchmark, &sample,
                                         type, 4096u)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

bool writeSample(const std::string& path, const bench::Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments, as it would report this option as
    // unknown.
    if (argc == 3 && std::strcmp(argv[1], "--write-samples") == 0) {
        std::string source;
        const auto text = bench::germanText(bench::kSampleSize, &source);
        const std::string dir = argv[2];
        if (!writeSample(dir + "/german.txt", text) ||
            !writeSample(dir + "/binary.bin", bench::binaryData(bench::kSampleSize))) {
            std::fprintf(stderr, "bench_compression: cannot write into %s\n", argv[2]);
            return 1;
        }
        std::printf("words from %s\n", source.c_str());
        return 0;
    }
    registerBenchmarks();
    // Initialize takes its own options out of argv, so whatever is left is unknown and ends the
    // run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

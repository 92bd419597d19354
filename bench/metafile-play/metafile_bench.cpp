// Playing every WMF of a folder into a 1000-pixel-wide picture, in process: the files are read
// once, then each run reads the bytes into a metafile and plays it into a fresh memory bitmap
// as `quilltool metafile` does. Prints the best time of a run over all files, in milliseconds.
//   bench_metafile FOLDER [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gdi/metafile.h"
#include "platform/user/application.h"

namespace {

constexpr int kWidth = 1000;

void play(const std::vector<BYTE>& file) {
    HMETAFILE mf = metafile::FromFileBytes(file);
    if (mf == 0) return;
    metafile::PlayIntoBitmap(mf, kWidth, metafile::HeightForWidth(mf, kWidth, 16000));
    DeleteMetaFile(mf);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_metafile FOLDER [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
    std::vector<std::vector<BYTE>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(argv[1]))
        if (e.path().extension() == ".wmf") {
            std::ifstream in(e.path(), std::ios::binary);
            files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    if (!platform::initialise(qtArgc, argv)) return 1;
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& f : files)
            play(f);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    std::printf("%zu files in process: %.2f ms (best of %d runs)\n", files.size(), best, runs);
    return 0;
}

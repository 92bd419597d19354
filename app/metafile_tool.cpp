// quilltool-metafile, run by `quilltool metafile`: a vector picture file read as "Metafile
// einfügen..." reads it, played into a PNG or written as the WMF the reader made. It is a
// program of its own because the player draws through the platform's graphics, which need Qt,
// and quilltool itself is built before the resources and stays without Qt.
#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/quilltool_files.h"
#include "pictures/metafile_reader.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/bytes.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/application.h"

namespace quilltool {
namespace {

constexpr int kDefaultWidth = 1000;
constexpr int kMaxWidth = 16000;

bool endsWith(const std::string& s, const std::string& tail) {
    if (s.size() < tail.size()) return false;
    return std::equal(tail.rbegin(), tail.rend(), s.rbegin(),
                      [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

bool writePng(HMETAFILE mf, int width, const std::string& path) {
    const int height = metafile::HeightForWidth(mf, width, kMaxWidth);
    std::vector<BYTE> rows;
    if (!metafile::PlayIntoBitmap(mf, width, height, &rows)) return false;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // The rows are blue, green, red a pixel, top row first: a picture Qt takes as it is.
    const QImage image(rows.data(), width, height, static_cast<qsizetype>(rowBytes),
                       QImage::Format_BGR888);
    const std::string temporary = path + ".part";
    // Light compression: the picture is written once and read by tools, not kept small.
    if (!image.save(QString::fromStdString(temporary), "PNG", 80)) return false;
    if (std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

bool writeWmf(HMETAFILE mf, const std::string& path) {
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(mf));
    const std::vector<BYTE> bytes(p, p + bytes::getU32(p + 6) * 2);
    GlobalUnlock(mf);
    return writeOutput(path, bytes);
}

} // namespace

int runMetafileTool(const Arguments& arguments) {
    static constexpr std::string_view kValues[] = {"--width"};
    ParsedArguments parsed;
    if (!parseArguments("metafile", arguments, {}, kValues, parsed)) return 1;
    int width = kDefaultWidth;
    for (const auto& [name, value] : parsed.options) {
        if (name != "--width") continue;
        width = std::atoi(std::string(value).c_str());
        if (width < 1 || width > kMaxWidth)
            return fail("metafile: --width muss von 1 bis " + std::to_string(kMaxWidth) + " reichen");
    }
    if (!inputSize(parsed.input)) return 1;
    const bool png = endsWith(parsed.output, ".png");
    if (!png && !endsWith(parsed.output, ".wmf"))
        return fail("metafile: AUS muss auf .png oder .wmf enden");
    // The player draws through the platform's graphics, which need Qt (offscreen).
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "quilltool";
    char* argv[] = {name, nullptr};
    if (!platform::initialise(argc, argv)) return fail("Qt kann nicht gestartet werden");
    HMETAFILE mf = ReadMetafileFile(parsed.input.c_str());
    if (mf == 0)
        return fail("Bild " + parsed.input + " konnte nicht geladen werden!\n(Unbekanntes Format)");
    const bool written = png ? writePng(mf, width, parsed.output) : writeWmf(mf, parsed.output);
    DeleteMetaFile(mf);
    if (!written) return fail(parsed.output + " kann nicht geschrieben werden");
    return 0;
}

} // namespace quilltool

int main(int argc, char** argv) {
    quilltool::Arguments arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return quilltool::runMetafileTool(arguments);
}

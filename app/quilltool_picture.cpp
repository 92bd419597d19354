// picture: a picture file read as the import command reads it, written as a BMP file.
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "app/quilltool_files.h"
#include "pictures/bmp_writer.h"
#include "pictures/photos/photo_reader.h"
#include "pictures/readers/raster_file.h"
#include "platform/kernel/global_memory.h"

namespace quilltool {
namespace {

// Message 18 as the program shows it, its line break made a plain one.
std::string unreadableText(const std::string& path) {
    return "Bild " + path + " konnte nicht geladen werden!\n(Unbekanntes Format)";
}

// Writes beside the target under a fixed ".part" name, replacing a leftover of that name, and
// renames only after both the write and the close succeeded. On a failure past the open the
// partial file is removed and an existing target stays as it was.
bool writeBmp(HGLOBAL picture, const std::string& path) {
    const std::string temporary = path + ".part";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return false;
    const bool written = WriteBmpFile(picture, fd) == 1;
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

} // namespace

int runPicture(const Arguments& arguments) {
    ParsedArguments parsed;
    if (!parseArguments("picture", arguments, {}, {}, parsed)) return 1;
    pictures::UsePhotoReader();
    // One WORD carries either a status code or the handle of the picture, so both codes must be
    // ruled out before it is used as a handle.
    const WORD result = ReadRasterFile(parsed.input.c_str());
    if (result == kRasterNotAPicture) {
        // inputSize is called for its message: a missing file gets its own reason, and only a
        // regular file is reported as not being a picture.
        if (!inputSize(parsed.input)) return 1;
        return fail(parsed.input + " ist keine Bilddatei (das Programm würde sie als Text einfügen)");
    }
    if (result == kRasterUnreadable) return fail(unreadableText(parsed.input));
    const HGLOBAL picture = result;
    // The outcome is kept so that the picture is freed on success and failure alike.
    const bool written = writeBmp(picture, parsed.output);
    GlobalFree(picture);
    if (!written) return fail(parsed.output + " kann nicht geschrieben werden");
    return 0;
}

} // namespace quilltool

// Pages rendered offscreen through the view's painter: paper, frame, shadow and objects of one
// page in single-page layout with 10 px of grey around it, without guides or marks.
#pragma once

#include <string>

#include <QImage>

#include "platform/kernel/wintypes.h"

constexpr int kExportGap = 10;
constexpr int kMinExportPercent = 25;
constexpr int kMaxExportPercent = 800;

// The page of the current document at `percent`; a null image when the page has no paper or the
// bitmap cannot be made. The document's view state is left as it was.
QImage RenderPageImage(LONG pageNumber, int percent);

struct PngExport {
    std::string folder;
    LONG onlyPage = 0; // 0: every ordinary page
    int percent = 100;
};
// Writes page-%03d.png for each page into the folder; false with a message in `error`.
bool ExportPagesAsPng(const PngExport& request, std::string& error);

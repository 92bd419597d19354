// A look at a document file from outside the program: every structural rule of the format is
// checked on the file's bytes, and everything that can be read is described as JSON (the
// information block, the page index and every page with its master links, guide lines and
// object records). Used by `quilltool info` and `quilltool check`.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"

struct FileInspection {
    std::string json;                  // one JSON object: "info", "index", "pages"
    std::vector<std::string> problems; // what breaks a rule, one sentence each
};

FileInspection InspectDocumentBytes(const std::vector<BYTE>& file);
// False when the file cannot be read at all (`problems` then says why).
bool InspectDocumentFile(const std::string& path, FileInspection& out);

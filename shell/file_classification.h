// What a file given to the open commands is: nothing (a new document), unreadable, empty,
// plain text, or a document file recognised by its trailer.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

enum class FileKind {
    NoPath,     // an empty path: a new document
    Unreadable, // cannot be opened (missing, not a regular file, no permission, path too long)
    Empty,      // zero bytes
    Text,       // 1 to 168 bytes, or longer without the trailer identification
    Document,   // ends in the 13-byte tail that starts with "kQd7" and a zero byte
};

// The shortest document file: a 156-byte information block and the 13-byte tail.
constexpr long kMinimumDocumentSize = 169;
// The longest path a document record holds (with its terminating zero).
constexpr std::size_t kMaxDocumentPath = 260;

FileKind ClassifyFile(const std::string& path);

// The opening mode for a file of that kind: the requested mode for a new or document file, 0
// for an unreadable one, 3000 for an empty file named *.DTP (any case) and 3015 for other empty
// ones, 3016 for text (and 0 when a document file was asked for with 3011).
UINT SettleOpeningMode(FileKind kind, const std::string& path, UINT requestedMode);

// The extension of the last path component, upper case ANSI ("" without one).
std::string UpperExtension(const std::string& path);

// Writing a DIB block as a BMP file: the 14-byte file header, then the block as it lies in
// memory, its whole allocated length (its slack bytes are zero).
#pragma once

#include "platform/kernel/wintypes.h"

// `fd` is a file open for writing at the position where the file starts. 1 on success, 0 when
// the block is unusable or a write fails.
int WriteBmpFile(HGLOBAL block, int fd);

// The clipboard: global blocks under standard and registered formats. Within the program the
// blocks are kept as they were given; for other programs the text is offered as UTF-8 plain
// text with LF line ends and the registered formats as private MIME types, converted when the
// clipboard is closed and when it is read after another program has set it.
#pragma once

#include "platform/kernel/wintypes.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;

// Registered formats get ids from 0xC000 on; the same name (any case) gives the same id.
UINT RegisterClipboardFormat(const char* name);
// Only one window at a time has the clipboard open; FALSE while another has it.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Frees the blocks held so far; the clipboard must be open.
BOOL EmptyClipboard();
// The clipboard takes the block (it frees it when emptied); returns it, 0 when not open.
HGLOBAL SetClipboardData(UINT format, HGLOBAL block);
// The clipboard's block of the format, which stays the clipboard's; 0 when absent or not open.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

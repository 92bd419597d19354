/*
 * Loads format and caption from the string table, fills the caller's arguments into the format and
 * shows the result in a message box.
 */
#include "text/text_messages.h"

#include <cstdarg>
#include <string>

#include "platform/dialogs/messagebox.h"
#include "platform/user/resources.h"
#include "platform/user/wsprintf.h"

namespace text {

int ShowStringMessage(HWND owner, UINT textId, UINT style, ...) {
    constexpr UINT kCaptionString = 1;
    // Zeroed, so a string that is not found shows as empty.
    char format[512] = {};
    char caption[130] = {};
    LoadString(0, textId, format, sizeof format);
    LoadString(0, kCaptionString, caption, sizeof caption);
    std::va_list args;
    va_start(args, style);
    const std::string message = FormatWsprintfV(format, args);
    va_end(args);
    return MessageBox(owner, message.c_str(), caption, style);
}

} // namespace text

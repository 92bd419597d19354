/*
 * Formats string-table texts and shows them in a message box. Each percent conversion passes
 * through three steps: readConversion parses it, convert turns the argument into bare characters,
 * and pad brings these to the width. ShowMessage ends by selecting the document view it found at
 * the start, since Doc() is shared by the whole program.
 */
#include "shell/show_message.h"

#include <cstdio>
#include <vector>

#include "document/document.h"
#include "platform/dialogs/messagebox.h"
#include "platform/kernel/codepage.h"
#include "platform/user/resources.h"
#include "platform/user/update.h"
#include "platform/user/window.h"
#include "shell/shell_state.h"

namespace {

constexpr std::size_t kMaxFormatted = 1024;
constexpr int kMaxCaption = 128;
constexpr int kMaxText = 512;

struct Conversion {
    bool leftAlign = false;
    bool zeroPad = false;
    int width = 0;
    // -1 means that no precision was given, which keeps %s apart from %.0s, where 0 cuts the text
    // to nothing.
    int precision = -1;
    bool isLong = false;
    char type = 0;
};

// Reads a conversion after '%'; returns the position after it.
const char* readConversion(const char* p, Conversion& conv) {
    // Flags may come in any order, and # is skipped. A zero is a flag only before the width
    // starts: %05d gives zeroPad and width 5, %10d gives width 10.
    for (;; ++p) {
        if (*p == '-')
            conv.leftAlign = true;
        else if (*p == '0')
            conv.zeroPad = true;
        else if (*p != '#')
            break;
    }
    while (*p >= '0' && *p <= '9')
        conv.width = conv.width * 10 + (*p++ - '0');
    if (*p == '.') {
        conv.precision = 0;
        for (++p; *p >= '0' && *p <= '9'; ++p)
            conv.precision = conv.precision * 10 + (*p - '0');
    }
    if (*p == 'l' || *p == 'L') {
        conv.isLong = true;
        ++p;
    }
    conv.type = *p;
    // At the terminating zero the position stays put, so a format ending in a lone % stops the
    // caller's loop instead of running past the end.
    return *p ? p + 1 : p;
}

// Without the long prefix the classic arguments are 16-bit words.
long wordValue(long n, char type) {
    // The same word reads differently by type: 40000 stays 40000 for u but becomes -25536 for d.
    bool isUnsigned = type == 'u' || type == 'x' || type == 'X' || type == 'c';
    return isUnsigned ? static_cast<std::uint16_t>(n) : static_cast<std::int16_t>(n);
}

std::string convert(const Conversion& conv, const MessageArg* arg) {
    long n = arg ? arg->number : 0;
    if (!conv.isLong) n = wordValue(n, conv.type);
    char buffer[32];
    switch (conv.type) {
    case 'd':
    case 'i':
        std::snprintf(buffer, sizeof buffer, "%ld", n);
        return buffer;
    case 'u':
        std::snprintf(buffer, sizeof buffer, "%lu",
                      conv.isLong ? static_cast<unsigned long>(static_cast<std::uint32_t>(n))
                                  : static_cast<unsigned long>(n));
        return buffer;
    case 'x':
    case 'X':
        std::snprintf(buffer, sizeof buffer, conv.type == 'x' ? "%lx" : "%lX",
                      static_cast<unsigned long>(static_cast<std::uint32_t>(n)));
        return buffer;
    case 'c':
        return std::string(1, static_cast<char>(n & 0xFF));
    case 's': {
        std::string text = arg && arg->text ? arg->text : "";
        if (conv.precision >= 0 && text.size() > static_cast<std::size_t>(conv.precision))
            text.resize(static_cast<std::size_t>(conv.precision));
        return text;
    }
    default:
        return {};
    }
}

std::string pad(std::string value, const Conversion& conv) {
    if (conv.width <= 0 || value.size() >= static_cast<std::size_t>(conv.width)) return value;
    std::size_t fill = static_cast<std::size_t>(conv.width) - value.size();
    if (conv.leftAlign) return value + std::string(fill, ' ');
    // Zeros go between sign and digits: -42 with %06d has a fill of 3 and becomes -00042. Text is
    // filled with spaces.
    if (conv.zeroPad && conv.type != 's') {
        std::size_t sign = !value.empty() && value[0] == '-' ? 1 : 0;
        return value.substr(0, sign) + std::string(fill, '0') + value.substr(sign);
    }
    return std::string(fill, ' ') + value;
}

} // namespace

std::string FormatMessageText(const char* format, std::initializer_list<MessageArg> args) {
    std::string out;
    const MessageArg* next = args.begin();
    // The limit is tested before each step, so one conversion can overshoot it; the resize after
    // the loop cuts the excess.
    for (const char* p = format ? format : ""; *p && out.size() < kMaxFormatted;) {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        Conversion conv;
        p = readConversion(p + 1, conv);
        if (conv.type == '%') {
            out.push_back('%');
            continue;
        }
        // Arguments are used up in order, also by an unknown type, which produces no characters of
        // its own.
        const MessageArg* arg = next != args.end() ? next++ : nullptr;
        out += pad(convert(conv, arg), conv);
    }
    if (out.size() > kMaxFormatted) out.resize(kMaxFormatted);
    return out;
}

int ShowMessage(UINT textId, UINT captionId, UINT style, std::initializer_list<MessageArg> args) {
    char text[kMaxText + 1];
    if (LoadString(Shell().instance, textId, text, sizeof text) == 0) return 0;
    char caption[kMaxCaption + 1] = "";
    if (captionId != 0) LoadString(Shell().instance, captionId, caption, sizeof caption);

    std::string formatted = FormatMessageText(text, args);
    // Remembered before the box opens, because the box runs its own message loop, in which the
    // current document can change or its window can go.
    HWND view = CurrentDocumentView();
    HWND owner = view && IsWindow(Doc().frameWindow) ? Doc().frameWindow : 0;
    int answer = MessageBox(owner, formatted.c_str(), caption, style);
    UpdateAllWindows();
    // This has to follow the repainting, since painting a document view selects that document.
    if (view && IsWindow(view)) SelectDocument(view);
    return answer;
}

void UpdateAllWindows() {
    // The handles are collected first because painting runs window procedures that may reorder or
    // destroy windows; walking the live chain could then skip or repeat some.
    std::vector<HWND> windows;
    for (HWND w = GetTopWindow(0); w; w = GetNextWindow(w, GW_HWNDNEXT))
        windows.push_back(w);
    for (HWND w : windows)
        if (IsWindow(w)) UpdateWindow(w);
}

std::string DisplayPath(const char* path) {
    return codepage::ansiFromUtf8(path ? path : "");
}

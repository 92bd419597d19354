/*
 * Checks a dialog's number fields in list order and stops at the first bad one. Each field's text
 * is read, parsed as a whole number and compared with the field's limits. On failure the user sees
 * the message and the focus moves, but the caller must keep the dialog open itself.
 */
#include "foundation/number_fields.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/user/controls.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"
#include "platform/user/window.h"

namespace {

constexpr UINT kCaption = 1;       // "Quill"
constexpr UINT kBadNumber = 1090;  // the field, its lowest and highest value

void report(HWND dialog, const NumberField& f) {
    char format[256] = {}, caption[64] = {}, text[400] = {};
    LoadString(0, kBadNumber, format, sizeof format);
    LoadString(0, kCaption, caption, sizeof caption);
    std::snprintf(text, sizeof text, format, f.name, static_cast<long>(f.lowest),
                  static_cast<long>(f.highest));
    MessageBox(dialog, text, caption, MB_OK | MB_ICONEXCLAMATION);
    HWND field = GetDlgItem(dialog, f.id);
    SetFocus(field);
    // The low word is the start and the high word the end, so the whole text is selected.
    SendMessage(field, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
}

} // namespace

bool ParseWholeNumber(const char* text, LONG* value) {
    if (!text) return false;
    char* end = nullptr;
    // strtol does not clear errno on success, so an old ERANGE would reject a good number.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    while (*end == ' ')
        ++end;
    // A 64-bit long can hold more than a LONG, hence the limits; -2147483648 is refused too.
    if (*end != '\0' || v < -2147483647L || v > 2147483647L) return false;
    *value = static_cast<LONG>(v);
    return true;
}

bool CheckNumberFields(HWND dialog, const NumberField* fields, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const NumberField& f = fields[i];
        HWND field = GetDlgItem(dialog, f.id);
        if (!field || !IsWindowEnabled(field)) continue;
        char text[64] = {};
        GetWindowText(field, text, sizeof text);
        LONG v = 0;
        if (!ParseWholeNumber(text, &v) || v < f.lowest || v > f.highest) {
            report(dialog, f);
            return false;
        }
    }
    return true;
}

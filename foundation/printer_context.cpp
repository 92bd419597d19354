/*
 * Finds the default printer and opens a device context for it. The profile entry is read by
 * DefaultPrinterDevice, split by ParseDeviceEntry and handed to CreateDC.
 */
#include "foundation/printer_context.h"

#include "platform/gdi/dc.h"
#include "platform/user/win_ini.h"

namespace {

std::string trimmed(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t");
    // A string of blanks gives an empty part, which the caller treats as missing.
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

} // namespace

bool ParseDeviceEntry(const std::string& entry, PrinterDevice& out) {
    std::size_t first = entry.find(',');
    if (first == std::string::npos) return false;
    std::size_t second = entry.find(',', first + 1);
    PrinterDevice d;
    d.device = trimmed(entry.substr(0, first));
    // Without a second comma the driver is the whole rest and the port stays empty: "Laser, drv"
    // gives "Laser" and "drv".
    d.driver = trimmed(entry.substr(first + 1, second == std::string::npos ? std::string::npos
                                                                           : second - first - 1));
    if (second != std::string::npos) d.port = trimmed(entry.substr(second + 1));
    if (d.device.empty() || d.driver.empty()) return false;
    out = std::move(d);
    return true;
}

bool DefaultPrinterDevice(PrinterDevice& out) {
    char entry[512] = {};
    // A missing entry reads as empty text, which has no comma and so fails to parse.
    GetProfileString("windows", "device", "", entry, sizeof entry);
    return ParseDeviceEntry(entry, out);
}

HDC CreateDefaultPrinterContext() {
    PrinterDevice d;
    if (!DefaultPrinterDevice(d)) return 0;
    // CreateDC wants the driver before the device, the reverse of the order in the entry.
    return CreateDC(d.driver.c_str(), d.device.c_str(), d.port.c_str(), nullptr);
}

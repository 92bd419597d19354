// The default printer as the Windows profile names it: [windows] "device" holds the device
// name, the driver and the port separated by commas.
#pragma once

#include <string>

#include "platform/kernel/wintypes.h"

struct PrinterDevice {
    std::string device;
    std::string driver;
    std::string port;
};

// Splits a "device" entry; blanks around the parts are dropped. False (and `out` unchanged)
// when the device name or the driver is missing.
bool ParseDeviceEntry(const std::string& entry, PrinterDevice& out);
// The default printer from [windows] "device"; false when none is set.
bool DefaultPrinterDevice(PrinterDevice& out);
// A printer context for the default printer (its own paper and resolution); 0 when none is
// set or the printer does not exist. The caller deletes it with DeleteDC.
HDC CreateDefaultPrinterContext();

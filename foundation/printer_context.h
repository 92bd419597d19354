// The default printer as the Windows profile names it: [windows] "device" holds the device
// name, the driver and the port separated by commas.
#pragma once

#include <string>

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

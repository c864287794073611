// The gyusb-tool commands that talk to receivers: listing them, and flashing
// a firmware file into one with the editor's boot loader sequence.
#pragma once

#include "usb_link.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Prints one line per receiver: its path, friendly name and firmware version,
// separated by tabs; "-" for what a receiver did not answer.
void ListReceivers(std::ostream& out);

// Flashes the HEX file args[0] into the receiver named by "--receiver PATH",
// or into the only receiver attached. Progress goes to `err` as one updated
// line; success prints the receiver's new version on `out`. Every failure is
// a ToolError, and the file is checked before any receiver is touched.
void FlashFirmwareFile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The path of the receiver `wanted` names, or of the only receiver attached.
// A ToolError when there is none, when `wanted` is not attached, or when
// several are and none was named.
std::string ChooseReceiverPath(const std::optional<std::string>& wanted);

// The next status report with `code` within about a second; others are dropped.
std::optional<ReportBytes> WaitForStatusAnswer(UsbLink& link, unsigned char code);

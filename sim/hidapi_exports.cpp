// The hidapi calls of the editor, answered by the simulated receivers.
// Signatures come from the system header so that callers link unchanged.
#include "simulator.h"

#include <hidapi/hidapi.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>

using gysim::Simulator;

namespace {

constexpr int kPollSliceMs = 1;
constexpr unsigned short kHardwareRelease = 0x0100; // the stick's USB device release, 1.00
constexpr unsigned short kVendorUsagePage = 0xFF00;
// Holds the error text for calls that have no handle to keep it in. hid_open_path sets it, and
// hid_error returns it when given a null handle.
std::wstring g_lastError;

wchar_t* DuplicateWide(const std::wstring& text) {
  // The extra zeroed element is the terminator. The copy comes from calloc because
  // hid_free_enumeration releases it with free.
  auto* copy = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
  if (copy != nullptr) std::wmemcpy(copy, text.c_str(), text.size());
  return copy;
}

hid_device_info* MakeInfo(const gysim::ReceiverConfig& c) {
  auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
  if (info == nullptr) return nullptr;
  info->path = strdup(c.path.c_str());
  info->vendor_id = c.vendorId;
  info->product_id = c.productId;
  info->serial_number = DuplicateWide(c.serial);
  info->release_number = kHardwareRelease;
  info->manufacturer_string = DuplicateWide(c.manufacturer);
  info->product_string = DuplicateWide(c.product);
  info->usage_page = kVendorUsagePage;
  info->usage = 1;
  info->interface_number = 0;
  info->bus_type = HID_API_BUS_USB;
  return info;
}

// A zero id matches everything, so 0 and 0 together select all receivers.
bool Matches(const gysim::ReceiverConfig& c, unsigned short vendorId, unsigned short productId) {
  return (vendorId == 0 || vendorId == c.vendorId) && (productId == 0 || productId == c.productId);
}

// A live handle's receiver, with the simulation brought up to date; null and
// the handle's error set when the receiver is gone.
gysim::SimReceiver* LiveReceiver(Simulator& sim, hid_device* dev) {
  sim.CatchUpAll();
  gysim::SimReceiver* r = sim.Behind(dev);
  if (r == nullptr) dev->lastError = L"device disconnected";
  return r;
}

// The member pointer picks which string of the configuration to copy. Text that does not fit is
// cut to maxlen - 1 characters and still counts as success: with maxlen 3, two characters and the
// terminator are written.
int CopyString(Simulator& sim, hid_device* dev, const std::wstring gysim::ReceiverConfig::*field, wchar_t* out,
               size_t maxlen) {
  auto lock = sim.Lock();
  gysim::SimReceiver* r = LiveReceiver(sim, dev);
  if (r == nullptr || out == nullptr || maxlen == 0) return -1;
  const std::wstring& text = r->Config().*field;
  const size_t n = std::min(text.size(), maxlen - 1);
  std::wmemcpy(out, text.c_str(), n);
  out[n] = L'\0';
  return 0;
}

int TakeInput(Simulator& sim, hid_device* dev, unsigned char* data, size_t length) {
  gysim::SimReceiver* r = LiveReceiver(sim, dev);
  if (r == nullptr) return -1;
  // Zero means no report yet and -1 a lost receiver; hid_read_timeout keeps waiting on the first
  // and returns on the second.
  if (dev->input.empty()) return 0;
  const gysim::Report report = std::move(dev->input.front());
  dev->input.pop_front();
  // The report has already left the queue, so whatever does not fit into the caller's buffer is
  // dropped and does not come with the next read.
  size_t n = std::min(length, report.size());
  if (r->Config().faults & gysim::kShortReports) n = std::min<size_t>(n, gysim::kShortReportLength);
  std::memcpy(data, report.data(), n);
  return static_cast<int>(n);
}

// A receiver that takes no more reports: the write waits, without the lock so
// that reads and the control API go on, until the host gives up on it or the
// receiver or the handle goes away. The report never arrives.
int Stall(Simulator& sim, std::unique_lock<std::mutex>& lock, hid_device* dev, int stallMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(stallMs);
  // While this is set hid_close waits, which keeps dev alive during the wait below, where the lock
  // is given up.
  dev->writing = true;
  sim.Changed().wait_until(lock, deadline, [&] { return dev->closing || sim.Behind(dev) == nullptr; });
  dev->writing = false;
  // Wakes a waiting hid_close. The lock is held again by now, so hid_close cannot go on until
  // hid_write has returned and the last uses of dev here are over.
  sim.Changed().notify_all();
  dev->lastError = L"the receiver took no output report in time";
  errno = ETIMEDOUT;
  return -1;
}

} // namespace

extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void) {
  auto& sim = Simulator::Instance();
  auto lock = sim.Lock();
  sim.ConfigureFromEnvironmentOnce();
  return 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void) { return 0; }

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id,
                                                                 unsigned short product_id) {
  auto& sim = Simulator::Instance();
  auto lock = sim.Lock();
  sim.ConfigureFromEnvironmentOnce();
  sim.CatchUpAll();
  hid_device_info* first = nullptr;
  // link points at the pointer to fill next, first the list head and then the next field of the
  // last entry, so the first entry needs no special case.
  hid_device_info** link = &first;
  for (const auto& r : sim.Receivers()) {
    if (!r->IsPresent(sim.NowUs()) || !Matches(r->Config(), vendor_id, product_id)) continue;
    *link = MakeInfo(r->Config());
    // When memory runs out, the null just stored ends the list, and the entries made so far are
    // returned.
    if (*link == nullptr) break;
    link = &(*link)->next;
  }
  return first;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs) {
  while (devs != nullptr) {
    // The successor has to be read before its entry is freed.
    hid_device_info* next = devs->next;
    std::free(devs->path);
    std::free(devs->serial_number);
    std::free(devs->manufacturer_string);
    std::free(devs->product_string);
    std::free(devs);
    devs = next;
  }
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(const char* path) {
  auto& sim = Simulator::Instance();
  auto lock = sim.Lock();
  sim.ConfigureFromEnvironmentOnce();
  sim.CatchUpAll();
  const gysim::SimReceiver* r = path == nullptr ? nullptr : sim.Find(path);
  // Tested ahead of Open so that a receiver that is present but denied gives EACCES, while an
  // absent one falls through to ENOENT.
  if (r != nullptr && r->IsPresent(sim.NowUs()) && (r->Config().faults & gysim::kAccessDenied)) {
    g_lastError = L"Failed to open a device: Permission denied";
    errno = EACCES;
    return nullptr;
  }
  hid_device* dev = path == nullptr ? nullptr : sim.Open(path);
  g_lastError = dev == nullptr ? L"no such device" : L"";
  if (dev == nullptr) errno = ENOENT;
  return dev;
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open(unsigned short vendor_id, unsigned short product_id,
                                                 const wchar_t* serial_number) {
  // The path is copied out and the lock released at the end of the inner block, because
  // hid_open_path takes the same non-recursive lock again and would otherwise deadlock.
  std::string path;
  {
    auto& sim = Simulator::Instance();
    auto lock = sim.Lock();
    sim.ConfigureFromEnvironmentOnce();
    sim.CatchUpAll();
    for (const auto& r : sim.Receivers()) {
      const auto& c = r->Config();
      if (r->IsPresent(sim.NowUs()) && Matches(c, vendor_id, product_id) &&
          (serial_number == nullptr || c.serial == serial_number)) {
        path = c.path;
        break;
      }
    }
  }
  return path.empty() ? nullptr : hid_open_path(path.c_str());
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device* dev, int nonblock) {
  auto& sim = Simulator::Instance();
  auto lock = sim.Lock();
  // Only hid_read looks at this flag; hid_read_timeout goes by its own argument.
  dev->nonBlocking = nonblock != 0;
  return 0;
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, const unsigned char* data, size_t length) {
  auto& sim = Simulator::Instance();
  auto lock = sim.Lock();
  gysim::SimReceiver* r = LiveReceiver(sim, dev);
  if (r == nullptr) return -1;
  // This comes before the length check, so a stalling receiver holds up malformed reports as well.
  if (r->Config().faults & gysim::kStalledWrite) return Stall(sim, lock, dev, r->Config().writeStallMs);
  // The first byte is the report id slot and must be zero. The command follows it at offset 1,
  // hence at least two bytes.
  if (data == nullptr || length < 2 || length > static_cast<size_t>(gysim::kReportLength) || data[0] != 0) {
    dev->lastError = L"the receiver takes output reports without report id of at most 39 bytes";
    return -1;
  }
  if (!sim.Write(*r, data, length)) {
    dev->lastError = L"the write failed";
    return -1;
  }
  return static_cast<int>(length);
}

// A negative time waits without limit, zero looks once, and a positive one waits until the
// deadline. The result is the number of bytes copied, 0 when nothing came and -1 when the receiver
// is gone.
int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device* dev, unsigned char* data, size_t length,
                                                int milliseconds) {
  auto& sim = Simulator::Instance();
  auto lock = sim.Lock();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const int result = TakeInput(sim, dev, data, length);
    // With ManualClock() set even an unlimited read returns at once instead of waiting.
    if (result != 0 || milliseconds == 0 || sim.ManualClock()) return result;
    if (milliseconds > 0 && std::chrono::steady_clock::now() >= deadline) return 0;
    // Waiting gives up the lock, so writes and closes can go on. The slice is short because
    // TakeInput itself brings the simulation up to date, and new reports may appear without a
    // notification.
    sim.InputArrived().wait_for(lock, std::chrono::milliseconds(kPollSliceMs));
  }
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device* dev, unsigned char* data, size_t length) {
  // The flag is read under the lock, which must be released before hid_read_timeout takes it
  // again.
  int timeout = -1;
  {
    auto& sim = Simulator::Instance();
    auto lock = sim.Lock();
    if (dev->nonBlocking) timeout = 0;
  }
  return hid_read_timeout(dev, data, length, timeout);
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev) {
  if (dev == nullptr) return;
  auto& sim = Simulator::Instance();
  auto lock = sim.Lock();
  // The order matters: closing ends a stalled write early, the wait lets that write finish with
  // dev, and only then is the handle given to Close.
  dev->closing = true;
  sim.Changed().notify_all();
  sim.Changed().wait(lock, [&] { return !dev->writing; });
  sim.Close(dev);
}

int HID_API_EXPORT_CALL hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  return CopyString(Simulator::Instance(), dev, &gysim::ReceiverConfig::manufacturer, string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  return CopyString(Simulator::Instance(), dev, &gysim::ReceiverConfig::product, string, maxlen);
}

int HID_API_EXPORT_CALL hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen) {
  return CopyString(Simulator::Instance(), dev, &gysim::ReceiverConfig::serial, string, maxlen);
}

HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* dev) {
  auto& sim = Simulator::Instance();
  auto lock = sim.Lock();
  // The pointer returned refers to text owned by the handle or by g_lastError, so it is good only
  // until that text changes or the handle is closed. The caller must not free it.
  const std::wstring& text = dev == nullptr ? g_lastError : dev->lastError;
  return text.empty() ? L"Success" : text.c_str();
}

} // extern "C"

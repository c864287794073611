/*
 * Keeps one HID device open and moves its reports between hidapi and the owner. Init stores the
 * queue sizes that OpenPath passes to a new ReportWriter, so it has to run first. QueueReport and
 * PopInput then work on the queues, while Poll does the transfer: it flushes the writer, fills the
 * in-queue and carries out a delayed close. A failed or stalled transfer sets m_gone and leaves
 * the closing to the owner.
 */
#include "hid_device.h"

#include <hidapi.h>

#include <algorithm>
#include <cerrno>
#include <ios>

#include "byte_stream.h"

namespace {

constexpr std::size_t kStringBufferLength = 255;

std::wstring StringOrEmpty(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

// hidapi fills a caller's buffer; a failed call leaves the string empty.
std::wstring ReadDeviceString(hid_device* handle, int (*getter)(hid_device*, wchar_t*, size_t))
{
    // One element more than hidapi is told of leaves room for the terminator set below, in case a
    // string that fills the buffer comes back without one.
    wchar_t buffer[kStringBufferLength + 1] = {};
    if (getter(handle, buffer, kStringBufferLength) != 0)
        return std::wstring();
    buffer[kStringBufferLength] = L'\0';
    return std::wstring(buffer);
}

} // namespace

void HidDeviceInfo::Reset()
{
    path.clear();
    vendorId = 0;
    productId = 0;
    serialNumber.clear();
    manufacturer.clear();
    product.clear();
}

HidDevice::~HidDevice()
{
    Close();
}

void HidDevice::Init(int outLength, int outCount, int inLength, int inCount)
{
    Close();
    m_outLength = outLength;
    m_outCount = outCount;
    m_outOverflowCount = 0;
    m_inQueue.Resize(inLength, inCount);
    // A negative length becomes 0, since the cast alone would turn it into a huge size.
    m_readBuffer.assign(static_cast<std::size_t>(std::max(inLength, 0)), 0);
    m_sentCapture.clear();
    m_receivedCapture.clear();
    m_sentCapture.reserve(kCaptureLimit);
    m_receivedCapture.reserve(kCaptureLimit);
    m_capture = false;
    m_info.Reset();
}

bool HidDevice::Enumerate(uint16_t vendorId, uint16_t productId, std::vector<HidDeviceInfo>& list)
{
    hid_device_info* first = hid_enumerate(vendorId, productId);
    for (const hid_device_info* entry = first; entry; entry = entry->next) {
        HidDeviceInfo info;
        info.path = entry->path ? entry->path : "";
        info.vendorId = entry->vendor_id;
        info.productId = entry->product_id;
        info.serialNumber = StringOrEmpty(entry->serial_number);
        info.manufacturer = StringOrEmpty(entry->manufacturer_string);
        info.product = StringOrEmpty(entry->product_string);
        list.push_back(std::move(info));
    }
    hid_free_enumeration(first);
    return first != nullptr;
}

bool HidDevice::OpenPath(const std::string& path)
{
    if (IsOpen())
        return false;
    // A failing hidapi call need not set errno, so a value left by an earlier call must not pass
    // for the cause.
    errno = 0;
    hid_device* handle = hid_open_path(path.c_str());
    m_lastOpenError = handle ? 0 : errno;
    if (!handle)
        return false;
    m_handle = handle;
    m_gone = false;
    m_info.Reset();
    m_info.manufacturer = ReadDeviceString(handle, hid_get_manufacturer_string);
    m_info.product = ReadDeviceString(handle, hid_get_product_string);
    m_info.serialNumber = ReadDeviceString(handle, hid_get_serial_number_string);
    hid_set_nonblocking(handle, 1);
    m_inQueue.Clear();
    m_writer = std::make_unique<ReportWriter>(handle, m_outLength, m_outCount);
    return true;
}

// A report already being written goes on: it is the receiver's now.
void HidDevice::ClearQueues()
{
    m_inQueue.Clear();
    if (m_writer)
        m_writer->DropQueued();
}

bool HidDevice::Close()
{
    // Cleared before the open check, so that a Close without a device resets both flags too.
    m_delayedClose = false;
    m_gone = false;
    if (!IsOpen())
        return false;
    // Gives up the handle through the writer; hid_close is not called here because a blocked write
    // may still be using the handle on its thread.
    m_writer.reset();
    m_handle = nullptr;
    m_inQueue.Clear();
    m_info.Reset();
    return true;
}

void HidDevice::RequestDelayedClose()
{
    if (IsOpen())
        m_delayedClose = true;
}

int HidDevice::QueueReport(const unsigned char* bytes, int n)
{
    if (m_capture)
        Capture(m_sentCapture, bytes, n);
    if (!m_writer)
        return 0;
    const int queued = m_writer->Queue(bytes, n);
    // An empty report also queues 0 bytes, but is no overflow.
    if (queued == 0 && n > 0)
        ++m_outOverflowCount;
    return queued;
}

int HidDevice::PopInput(unsigned char* destination, int n)
{
    const int popped = m_inQueue.Pop(destination, n);
    // Copied when the owner takes a report, so input dropped by ClearQueues or Close never reaches
    // the capture.
    if (m_capture && popped > 0)
        Capture(m_receivedCapture, destination, popped);
    return popped;
}

bool HidDevice::Poll()
{
    if (!IsOpen())
        return true;
    const ReportWriter::Progress progress = m_writer->Flush();
    // A short write makes Poll return false but does not mark the device gone.
    if (progress.failedWrites > 0 || progress.stalled)
        m_gone = true;
    ReadAvailable();
    if (m_delayedClose && progress.drained)
        Close();
    return progress.failedWrites == 0 && progress.shortWrites == 0 && !progress.stalled;
}

void HidDevice::ReadAvailable()
{
    while (!m_inQueue.IsFull()) {
        const int read = m_writer->TryRead(m_readBuffer.data(), m_readBuffer.size());
        if (read < 0)
            m_gone = true;
        if (read <= 0)
            break;
        m_inQueue.Push(m_readBuffer.data(), read);
    }
}

void HidDevice::Capture(std::vector<unsigned char>& capture, const unsigned char* bytes, int n) const
{
    // With 9990 bytes held, a report of 64 finds room for 10: its first 10 bytes are kept and the
    // rest is dropped.
    const std::size_t room = kCaptureLimit - std::min(capture.size(), kCaptureLimit);
    const std::size_t taken = std::min(room, static_cast<std::size_t>(std::max(n, 0)));
    capture.insert(capture.end(), bytes, bytes + taken);
}

void HidDevice::TakeSentCapture(std::vector<unsigned char>& bytes)
{
    // Copied rather than moved out, so the capture keeps the memory Init reserved.
    bytes.assign(m_sentCapture.begin(), m_sentCapture.end());
    m_sentCapture.clear();
}

void HidDevice::TakeReceivedCapture(std::vector<unsigned char>& bytes)
{
    bytes.assign(m_receivedCapture.begin(), m_receivedCapture.end());
    m_receivedCapture.clear();
}

void HidDevice::DumpInfo(const HidDeviceInfo& info, std::ostream& out)
{
    out << " Path:          " << info.path << '\n';
    // std::hex stays in force for the product id on the next line, until std::dec restores the
    // stream. There is no padding: 0x04D8 prints as 0x4d8.
    out << " VendorID:      0x" << std::hex << info.vendorId << '\n';
    out << " ProductId:     0x" << info.productId << std::dec << '\n';
    out << " Serial Number: " << NarrowString(info.serialNumber) << '\n';
    out << " Manufacturer:  " << NarrowString(info.manufacturer) << '\n';
    out << " Product:       " << NarrowString(info.product) << '\n';
}

#include "hid_device.h"

#include <hidapi.h>

#include <algorithm>
#include <cerrno>
#include <ios>

#include "byte_stream.h"

namespace {

constexpr std::size_t kStringBufferLength = 255;
// A report whose write failed is tried this often in all before the failure
// is reported: one refused write must not lose a block of a firmware image,
// while a receiver that is gone refuses every try at once.
constexpr int kWriteTries = 3;

std::wstring StringOrEmpty(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

// hidapi fills a caller's buffer; a failed call leaves the string empty.
std::wstring ReadDeviceString(hid_device* handle, int (*getter)(hid_device*, wchar_t*, size_t))
{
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
    m_outQueue.Resize(outLength, outCount);
    m_inQueue.Resize(inLength, inCount);
    m_ioBuffer.assign(static_cast<std::size_t>(std::max({outLength, inLength, 0})), 0);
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
    ClearQueues();
    return true;
}

void HidDevice::ClearQueues()
{
    m_outQueue.Clear();
    m_inQueue.Clear();
}

bool HidDevice::Close()
{
    m_delayedClose = false;
    m_gone = false;
    if (!IsOpen())
        return false;
    hid_device* handle = m_handle;
    m_handle = nullptr;
    hid_close(handle);
    ClearQueues();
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
    return m_outQueue.Push(bytes, n);
}

int HidDevice::PopInput(unsigned char* destination, int n)
{
    const int popped = m_inQueue.Pop(destination, n);
    if (m_capture && popped > 0)
        Capture(m_receivedCapture, destination, popped);
    return popped;
}

bool HidDevice::Poll()
{
    if (!IsOpen())
        return true;
    const int length = static_cast<int>(m_ioBuffer.size());
    bool allWritten = true;
    while (!m_outQueue.IsEmpty()) {
        m_outQueue.Pop(m_ioBuffer.data(), length);
        const int written = WriteOne();
        if (written != m_outQueue.SlotLength())
            allWritten = false;
        if (written < 0)
            m_gone = true;
    }
    while (!m_inQueue.IsFull()) {
        const int read = ReadOne();
        if (read < 0)
            m_gone = true;
        if (read <= 0)
            break;
        m_inQueue.Push(m_ioBuffer.data(), read);
    }
    if (m_delayedClose && m_outQueue.IsEmpty())
        Close();
    return allWritten;
}

int HidDevice::WriteOne()
{
    hid_set_nonblocking(m_handle, 1);
    int written = -1;
    for (int tries = 0; tries < kWriteTries && written < 0; ++tries)
        written = hid_write(m_handle, m_ioBuffer.data(), m_ioBuffer.size());
    return written;
}

int HidDevice::ReadOne()
{
    hid_set_nonblocking(m_handle, 1);
    return hid_read(m_handle, m_ioBuffer.data(), m_ioBuffer.size());
}

void HidDevice::Capture(std::vector<unsigned char>& capture, const unsigned char* bytes, int n) const
{
    const std::size_t room = kCaptureLimit - std::min(capture.size(), kCaptureLimit);
    const std::size_t taken = std::min(room, static_cast<std::size_t>(std::max(n, 0)));
    capture.insert(capture.end(), bytes, bytes + taken);
}

void HidDevice::TakeSentCapture(std::vector<unsigned char>& bytes)
{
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
    out << " VendorID:      0x" << std::hex << info.vendorId << '\n';
    out << " ProductId:     0x" << info.productId << std::dec << '\n';
    out << " Serial Number: " << NarrowString(info.serialNumber) << '\n';
    out << " Manufacturer:  " << NarrowString(info.manufacturer) << '\n';
    out << " Product:       " << NarrowString(info.product) << '\n';
}

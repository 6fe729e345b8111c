// Runs the identification of one device whose every answer comes from the input: the first
// byte picks the driver class, then each request takes a length byte (0xFF: the request
// fails) and that many bytes. Kernel-driver answers take theirs the same way.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "kivo/usb/Callbacks.h"
#include "kivo/usb/DeviceInfo.h"
#include "kivo/usb/Identify.h"

namespace {

using namespace Kivo::USB;

// A cursor over the input, shared by reference between the backend and its queries, so answers are
// taken in the order the requests are made. The bytes are not copied and must outlive it.
class CInput {
public:
    CInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    // Past the end this gives 0xFF, which Answer takes as a failed request, so a used-up input
    // makes the remaining requests fail.
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0xFF; }
    // An answer of at most max bytes; -1 when the request fails.
    int32_t Answer(uint8_t* out, size_t max)
    {
        const uint8_t n = Byte();
        if (n == 0xFF)
            return -1;
        // Bytes beyond max are consumed but not stored, so that the next request starts at its own
        // length byte. With length 5 and max 2, two bytes are stored, three skipped and 2
        // returned. An input that ends early gives a shorter answer.
        size_t i = 0;
        for (; i < n && m_pos < m_size; ++i) {
            const uint8_t b = m_data[m_pos++];
            if (i < max)
                out[i] = b;
        }
        return static_cast<int32_t>(std::min(i, max));
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

class CQuery final : public IUsbQuery {
public:
    explicit CQuery(CInput& in) : m_in(in) {}
    int32_t ControlIn(uint8_t, uint8_t, uint16_t, uint16_t, uint8_t* data, uint16_t length) override
    {
        // The request's own fields play no part: whatever is asked, the answer is the next one in
        // the input.
        return m_in.Answer(data, length);
    }
    bool GetServiceName(std::string& name) override
    {
        char text[255] = {};
        const int32_t n = m_in.Answer(reinterpret_cast<uint8_t*>(text), sizeof text);
        if (n < 0)
            return false;
        // The explicit length keeps zero bytes inside the name; a length of 0 succeeds with an
        // empty name.
        name.assign(text, static_cast<size_t>(n));
        return true;
    }
    bool GetStringIndex(EStringIndex, uint8_t& index) override { return m_in.Answer(&index, 1) == 1; }
    bool GetDriverValue(uint16_t& value) override
    {
        uint8_t b[2] = {};
        if (m_in.Answer(b, 2) != 2)
            return false;
        // Low byte first: 0x34, 0x12 give 0x1234.
        value = static_cast<uint16_t>(b[0] | b[1] << 8);
        return true;
    }

private:
    CInput& m_in;
};

class CBackend final : public IUsbBackend {
public:
    explicit CBackend(CInput& in) : m_in(in) {}
    void Start(IBackendSink&) override {}
    bool ListDevices(int32_t, std::vector<SListedDevice>&, uint32_t&) override { return true; }
    std::unique_ptr<IUsbQuery> OpenQuery(const std::string&, int32_t, EOpenFailure& failure, uint32_t&) override
    {
        // 0, 1 and 2 each give one kind of failure and 3 to 255 open the device. A used-up input
        // therefore opens it, and the requests that follow fail.
        const uint8_t how = m_in.Byte();
        if (how < 3) {
            failure = how == 0 ? EOpenFailure::kInUse : how == 1 ? EOpenFailure::kNoPermission : EOpenFailure::kOther;
            return nullptr;
        }
        return std::make_unique<CQuery>(m_in);
    }
    EOpenFailure Open(uint8_t, const std::string&, uint32_t&) override { return EOpenFailure::kOther; }
    SResult StartRead(uint8_t, uint8_t*, uint32_t) override { return {kReadFailed, 0}; }
    SResult StartWrite(uint8_t, const uint8_t*, uint32_t) override { return {kWriteFailed, 0}; }
    SResult WriteSync(uint8_t, const uint8_t*, uint32_t, int32_t, uint32_t&) override { return {kWriteFailed, 0}; }
    void StartNotifications(uint8_t) override {}
    void Cancel(uint8_t) override {}
    void Close(uint8_t) override {}

private:
    CInput& m_in;
};

class COwner final : public IFactoryCallback {
public:
    void OnDeviceAdded(uint8_t) override {}
    void OnDeviceRemoved(uint8_t) override {}
    void OnDeviceError(uint8_t, SResult) override {}
    void OnError(SResult) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CInput in(data, size);
    // Gives 0 to 6; an empty input reads as 0xFF, and 255 % 7 is 3.
    const int32_t driverClass = in.Byte() % 7;
    CBackend backend(in);
    COwner owner;
    SDeviceInfo info(0);
    SResult openError;
    const int32_t r = QueryDeviceCapabilities(backend, owner, "fuzz:1", driverClass, info, openError);
    // Whatever came, the record holds printable values.
    (void)info.GetProductName().utf8_string();
    (void)info.GetDescription().utf8_string();
    return r >= 0 && r <= 3 ? 0 : 1;
}

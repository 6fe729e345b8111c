// The first byte picks a message id (ids above 62 included), the rest is the body. The
// body is framed with a valid length and CRC and dispatched by a file-transfer object at
// each version 3 to 10, with the frame's header at the same version, so every reader
// and every version gate sees it.
#include <cstdint>
#include <vector>

#include "tests/tumo/FtRecorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 16))
        return 0;
    const int32_t id = data[0];
    std::vector<uint8_t> frame(16 + (size - 1) + 2);
    for (int32_t version = 3; version <= 10; ++version) {
        TumoTest::SFtLink link(version);
        Tumo::CBitStreamO out(frame.data(), static_cast<uint32_t>(8 * frame.size()));
        link.port.WriteHeader(link.ft, out, id, nullptr);
        Tumo::WriteBytes(out, data + 1, static_cast<uint32_t>(size - 1));
        link.port.WriteTrailer(link.ft, out);
        Tumo::CBitStreamI in(frame.data(), static_cast<uint32_t>(8 * frame.size()));
        link.port.Receive(in);
    }
    return 0;
}

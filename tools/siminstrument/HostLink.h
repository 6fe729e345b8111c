#pragma once
// The host's end of a simulated instrument: the loopback port or a device on the
// simulated USB bus. Called on the GUI thread.

#include <cstdint>
#include <vector>

namespace SimInstrument {

class IHostLink {
public:
    virtual ~IHostLink() = default;
    // Plugged in and unplugged.
    virtual void PostOpen() = 0;
    virtual void PostClose() = 0;
    // One frame for the host.
    virtual void PostFrame(std::vector<uint8_t> frame) = 0;
};

}  // namespace SimInstrument

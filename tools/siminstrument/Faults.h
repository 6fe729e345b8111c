#pragma once
// Fault switches of the simulated instrument. Each is armed for the next N frames
// of a protocol (and, optionally, one message id): the replies the instrument sends,
// or, for a disconnect, the frames it receives.

#include <cstdint>
#include <vector>

namespace SimInstrument {

using Bytes = std::vector<uint8_t>;

enum class EFault {
    kDrop,         // the reply is not sent
    kDelay,        // the reply goes out ms later on the clock
    kDuplicate,    // the reply is sent twice
    kCorruptCrc,   // the reply's CRC is wrong
    kWrongLength,  // the reply's length field is one more than its size
    kTruncate,     // the reply loses its last body byte (length and CRC made to match)
    kBadVersion,   // the reply's header version is 99
    kUnknownId,    // the reply's message id is 999
    kWrongStatus,  // the reply's status or result field is 5
    kStall,        // from the reply on, nothing is answered for ms (forever when ms < 0)
    kDisconnect,   // after N received frames the instrument is unplugged
};

struct SFault {
    EFault kind = EFault::kDrop;
    int32_t protocolId = -1;  // -1: any protocol
    int32_t msgId = -1;       // -1: any message
    int32_t count = 1;        // frames left
    int64_t ms = 0;           // delay or stall time
};

// Header fields of a frame (zero when it is shorter than a header).
struct SFrameHead {
    uint32_t protocolId = 0;
    uint32_t version = 0;
    uint32_t msgId = 0;
};
SFrameHead ReadHead(const Bytes& frame);
bool Matches(const SFault& fault, const Bytes& frame);
// Sets the length field to the size and recomputes the CRC.
void Reframe(Bytes& frame);

}  // namespace SimInstrument

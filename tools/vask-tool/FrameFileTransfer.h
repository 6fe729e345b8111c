#pragma once
// Prints the class and fields of one file-transfer frame, read at a protocol version.

#include <cstdint>
#include <vector>

namespace VaskTool {

// False when the frame reached no message (bad framing, version, id or body).
bool PrintFileTransferFrame(const std::vector<uint8_t>& frame, int32_t version);

}  // namespace VaskTool

#pragma once
// Byte streams through which instrument files are read and written. Positions
// are byte offsets from the start (of the payload, for container streams).

#include <cstdint>

namespace Kivo::Stream {

class IInput {
public:
    virtual ~IInput() = default;
    virtual bool IsOk() const = 0;
    // Reads up to count bytes; LastRead() gives how many arrived.
    virtual IInput& Read(void* buffer, uint64_t count) = 0;
    virtual uint64_t LastRead() const = 0;
    // Returns the new position, or -1 when the stream refuses it.
    virtual int64_t Seek(int64_t position) = 0;
    virtual int64_t Tell() const = 0;
    virtual int64_t GetLength() const = 0;
};

class IOutput {
public:
    virtual ~IOutput() = default;
    virtual bool IsOk() const = 0;
    virtual IOutput& Write(const void* buffer, uint64_t count) = 0;
    virtual uint64_t LastWrite() const = 0;
    virtual int64_t Seek(int64_t position) = 0;
    virtual int64_t Tell() const = 0;
    virtual int64_t GetLength() const = 0;
    virtual bool Close() = 0;
};

}  // namespace Kivo::Stream

#pragma once
// Sample streams: one stroke's interleaved int32 samples between the application and
// the coders. Every position and count is in samples (frames x channels).

#include <cstdint>
#include <memory>
#include <vector>

#include "kivo/codec/LargeBuffer.h"

namespace Kivo::Codec {

struct SSmpInfo {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bits = 0;
    int32_t start = 0;
    int32_t loopStart = 0;
    int32_t end = 0;
    int32_t level = 0;
    int32_t peak = 0;
};

class CSmpStream {
public:
    virtual ~CSmpStream() = default;
    virtual int32_t GetPosition() const = 0;
    virtual void SetPosition(int32_t position) = 0;
    virtual int32_t* At(int32_t index) = 0;
    virtual void Push(int32_t value) = 0;
    virtual int32_t GetSize() const = 0;
    virtual int32_t Write(const int32_t* values, int32_t n) = 0;
    virtual void WriteAt(int32_t position, const int32_t* values, int32_t n) = 0;
    virtual int32_t ReadAt(int32_t* destination, int32_t n, int32_t position) const = 0;
    virtual int32_t Read(int32_t* destination, int32_t n) = 0;
    virtual const int32_t* Data(int32_t index) const = 0;
    // Room for count values up front, so that writing them allocates nothing more.
    virtual void Reserve(int32_t count) { (void)count; }
    // A stream that makes its samples on demand makes them in Acquire (on the thread that
    // codes it; may throw) and drops them in Release, when the coder is done with them.
    virtual void Acquire() {}
    virtual void Release() {}

    SSmpInfo& Info() { return m_info; }
    const SSmpInfo& Info() const { return m_info; }

protected:
    SSmpInfo m_info;
};

class CSmpStreamMemory : public CSmpStream {
public:
    CSmpStreamMemory();

    int32_t GetPosition() const override { return m_position; }
    void SetPosition(int32_t position) override { m_position = position; }
    int32_t* At(int32_t index) override;
    void Push(int32_t value) override;
    int32_t GetSize() const override { return m_size; }
    int32_t Write(const int32_t* values, int32_t n) override;
    void WriteAt(int32_t position, const int32_t* values, int32_t n) override;
    int32_t ReadAt(int32_t* destination, int32_t n, int32_t position) const override;
    int32_t Read(int32_t* destination, int32_t n) override;
    const int32_t* Data(int32_t index) const override { return m_values.get() + index; }
    void Reserve(int32_t count) override { Grow(count); }
    // Empties the stream for reuse; the memory stays.
    void Clear()
    {
        m_size = 0;
        m_position = 0;
    }
    // Empties the stream and gives its memory back.
    void FreeValues()
    {
        Clear();
        m_values.reset();
        m_capacity = 0;
    }

private:
    // Makes room for count values; values past the size are undefined until written.
    void Grow(int64_t count);
    // Growth by doubling, for writes that did not reserve.
    void GrowFor(int64_t count);
    // Zeros the values between the size and position (a gap that a write skipped).
    void ZeroGap(int32_t position);

    TLargeArray<int32_t> m_values;
    int64_t m_capacity = 0;
    int32_t m_size = 0;
    int32_t m_position = 0;
};

// The sample stream an encoder is fed from: the application supplies floats.
class CSmpStreamBridge : public CSmpStreamMemory {
public:
    // Loads the whole sample: level, peak and the integer values at the source depth.
    virtual void Load();
    virtual SSmpInfo GetInfo() = 0;
    // Fills buffer with frames interleaved frames of floats in -1..+1.
    virtual void ReadFloat(float* buffer, int32_t frames) = 0;

    // Float to integer at the scale: truncated toward zero, saturated to int32.
    static int32_t ScaleSample(float value, double scale);
    // The value of largest magnitude times the scale (a negative one wins only when larger).
    static int32_t MeasurePeak(const float* values, size_t count, double scale);
};

}  // namespace Kivo::Codec

#pragma once
// Reading operations shared by the WAV and AIFF forms: one design, parameterised by
// the stored sample format (width, float or integer, byte order).

#include <cstdint>
#include <vector>

#include "kivo/riff/Chunk.h"
#include "kivo/riff/SampleCodec.h"

namespace Kivo::RIFF {

class CSampleForm : public CForm {
public:
    using CForm::CForm;

    // Frames that can be read: limited by the sample chunk's real size.
    virtual int32_t GetFrameCount() const = 0;
    const SSampleFormat& GetSampleFormat() const { return m_format; }

    // Positions at a frame, clamped to 0..frame count.
    bool SeekFrame(int32_t frame);
    int32_t TellFrame() const;

    // Each reads up to frames whole frames from the current frame, advances, and
    // returns the frames read; 0 at the end or when the format cannot be decoded.
    // out holds channels x frames values (kept channels x frames for the mask read).
    int32_t ReadInt32(int32_t* out, int32_t frames);
    int32_t ReadFloat(float* out, int32_t frames);
    // mask: one byte per channel; channels whose byte is not 0 are kept, in order.
    int32_t ReadFloatChannels(float* out, int32_t frames, const uint8_t* mask);
    // Bytes as stored: frames x bytes per frame.
    int32_t ReadFrames(void* buffer, int32_t frames);
    // Minima of every channel, then maxima (2 x channels floats, all starting at 0),
    // over the next frames frames; returns the frames read.
    int32_t GetPeaks(float* out, int32_t frames);

protected:
    // The chunk holding the samples; its Tell counts bytes from the first sample.
    virtual CChunk* GetSampleChunk() const = 0;
    int32_t FramesLeft(int32_t frames) const;
    template <class T>
    int32_t ReadConverted(T* out, int32_t frames);
    int32_t FloatPeaks(float* out, int32_t frames);
    int32_t IntegerPeaks(float* out, int32_t frames);

    SSampleFormat m_format;

private:
    static constexpr int kStagingBytes = 1 << 16;
    std::vector<uint8_t> m_staging;
};

}  // namespace Kivo::RIFF

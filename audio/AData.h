#pragma once
// The sample reader every player, overview and analysis reads through.

#include <cstdint>

#include "audio/FrameRange.h"
#include "tumo/PositionUnits.h"

namespace NAudio {

// Read results.
enum : int {
    kReadOk = 0,
    kReadNoData = -1,      // zeros written
    kReadPastStop = -7,    // playback passed the stop marker
};

// Channel selector -1 (all channels) gives mask 3, 0 mask 1, 1 mask 2, anything else 0.
uint32_t ChannelMaskFromSelector(int selector);

class CAData {
public:
    virtual ~CAData() = default;

    // Sets the channel mask and the read position; clears the fractional position.
    virtual uint32_t Seek(int selector, int32_t frame) = 0;
    virtual void EndRead() = 0;
    // Seek, Read of one frame, EndRead.
    virtual int ReadAt(int selector, int32_t frame, float* out) = 0;
    // Writes frames x (selected channels) interleaved floats and advances.
    virtual int Read(int32_t frames, float* out) = 0;
    // Advances by step (fractions carry over) and writes the minimum and maximum of
    // the frames passed, per channel.
    virtual int ReadBlock(double step, float* mins, float* maxs) = 0;
    virtual int32_t GetBeginFrame() const = 0;
    virtual int32_t GetEndFrame() const = 0;
    virtual double GetSampleRate() const = 0;
    virtual int GetChannelCount() const = 0;
    // Frames per period of the root frequency, or -1.
    virtual int32_t GetCycleLength() const = 0;
    // Largest absolute sample value of the whole data (cached); 0 over no samples.
    virtual float GetPeak() = 0;
    virtual float GetPeakInRange(SFrameRange range) = 0;
    // Crossings between the media file's source frames and this data's frames.
    virtual Tumo::OutputFrame ToFrame(Tumo::SourcePos sourcePos) const = 0;
    virtual Tumo::SourcePos ToSourcePos(Tumo::OutputFrame frame) const = 0;
};

}  // namespace NAudio

#pragma once
// A media-file reader with a waveform overview; range reads of more than 0.75 entries are
// answered from the overview.

#include "audio/AFile.h"
#include "audio/ThumbBase.h"

namespace NAudio {

class CAThumbFile : public CAFile, public CAThumbBase {
public:
    // The overview is computed by Build (the thumb-file cache calls it right away).
    CAThumbFile(uint32_t mediaId, const wxString& fullPath) : CAFile(mediaId, fullPath) {}

    int32_t GetFrameCount() const override { return GetEndFrame(); }
    int GetChannelCount() const override { return CAFile::GetChannelCount(); }
    int ReadDirect(SFrameRange range, float* mins, float* maxs) override
    {
        return CAFile::ReadRange(range, mins, maxs);
    }
    int ReadRange(SFrameRange range, float* mins, float* maxs) override
    {
        return CAThumbBase::ReadRange(range, mins, maxs);
    }
};

}  // namespace NAudio

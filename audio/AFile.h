#pragma once
// A whole audio file read as stored, through the shared media buffer.

#include <cstdint>

#include <wx/string.h>

#include "audio/AData.h"

namespace Project {
class CMediaFile;
}

namespace NAudio {

class CMediaBuffer;

class CAFile : public CAData {
public:
    // The reader of a project media file: its id and the audio file's full path.
    CAFile(uint32_t mediaId, const wxString& fullPath);
    // The same for a project media file: its id and full name.
    explicit CAFile(const Project::CMediaFile& media);
    ~CAFile() override;
    CAFile(const CAFile&) = delete;
    CAFile& operator=(const CAFile&) = delete;

    uint32_t Seek(int selector, int32_t frame) override;
    void EndRead() override {}
    int ReadAt(int selector, int32_t frame, float* out) override;
    int Read(int32_t frames, float* out) override;
    int ReadBlock(double step, float* mins, float* maxs) override;
    int32_t GetBeginFrame() const override { return 0; }
    int32_t GetEndFrame() const override;
    double GetSampleRate() const override;
    int GetChannelCount() const override;
    int32_t GetCycleLength() const override { return -1; }
    float GetPeak() override;
    float GetPeakInRange(SFrameRange range) override;
    int32_t ToFrame(double sourcePos) const override;
    double ToSourcePos(int32_t frame) const override { return double(frame); }

    // Minimum and maximum per channel over the range, from 2.0 and -2.0; frames outside
    // the loaded samples count as silence. Leaves the read position alone.
    virtual int ReadRange(SFrameRange range, float* mins, float* maxs);

    uint32_t GetMediaId() const { return m_mediaId; }
    bool IsValid() const { return m_valid; }
    const CMediaBuffer* GetBuffer() const { return m_buffer; }

private:
    struct SReadState {
        uint32_t mask = 0;
        int32_t position = 0;
    };

    uint32_t m_mediaId;
    CMediaBuffer* m_buffer = nullptr;
    bool m_valid = false;
    int32_t m_frameCount = 0;
    int m_channels = 0;
    SReadState m_state;
    double m_fraction = 0.0;
    float m_peak = -1.0f;
    bool m_peakCached = false;
};

}  // namespace NAudio

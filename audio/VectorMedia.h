#pragma once
// First vector of the chain: the stroke's part of its media file as stereo frames at the
// source rate. The media is opened at the first update and kept for the vector's life,
// unless CloseMedia lets it go to be opened again when next read.
// The path is held as a number, so copies of the chain made for the audio thread carry
// no string.

#include <memory>

#include "audio/MediaPath.h"
#include "audio/MediaSource.h"
#include "audio/VectorBase.h"

namespace NAudio {

class CVectorMedia : public CVectorBase {
public:
    explicit CVectorMedia(const wxString& path);
    CVectorMedia(const CVectorMedia& other) = default;

    bool HasMedia() const override { return m_reopen ? m_reopenOk : (m_media && m_media->GetStatus() == 0); }
    double GetSampleRate() const override { return m_reopen ? m_rate : m_media ? m_media->GetSampleRate() : 0.0; }
    int GetChannelCount() const override { return m_reopen ? m_channels : m_media ? m_media->GetChannelCount() : 0; }
    int SetRenderSettings(const SRenderSettings&) override { return 0; }
    int UpdateFromProject(const SUpdate& update) override;
    bool Reserve(SFrameRange range) override;
    void Render(SFrameRange range) override;
    void EndRead() override {}
    void Clear() override {}
    double FrameToSource(int32_t) const override { return 0.0; }
    int32_t SourceToFrame(double) const override { return 0; }
    double FramesToLength(int32_t) const override { return 0.0; }
    int32_t LengthToFrames(double) const override { return 0; }

    // Largest absolute sample between two source positions, all channels; 2.0 when none.
    float GetSourcePeak(double a, double b) const;
    // Of a streamed media, measured when first asked (a pass over the file).
    float GetPeak() const;
    int GetBitsPerSample() const { return m_reopen ? m_bits : m_media ? m_media->GetBitsPerSample() : 0; }
    // Lets go of the media after the update, keeping its format and peak; the next read
    // opens it again as a private reader (OpenPrivateMediaSamples), so from then on the
    // vector may be read and dropped on any thread. Call on the GUI thread.
    void CloseMedia();
    // Lets go of media opened again after CloseMedia (until the next read).
    void DropReopenedMedia();
    // After CloseMedia: the file (as its absolute path), the frames the update asked of it
    // (from 0, never reversed), and the frames to load when it is opened again (by default
    // those asked; readers of one file through the cache see all that any of them asked).
    TMediaPathId GetMediaFileId() const { return m_file; }
    SFrameRange GetAskedRange() const { return m_range; }
    void SetReopenRange(SFrameRange range) { m_reopenRange = range; }
    bool IsMediaOpen() const { return m_media != nullptr; }
    // From now on the media is read from its file as it is asked for, not held (the same
    // samples); for one pass through the stroke. False when it cannot be.
    bool StreamMedia();
    // Not on the audio thread.
    const wxString& GetPath() const { return GetMediaPathText(m_path); }
    TMediaPathId GetPathId() const { return m_path; }

private:
    const IMediaSamples* Media() const;

    TMediaPathId m_path;
    mutable std::shared_ptr<IMediaSamples> m_media;
    int m_channels = 0;
    mutable float m_peak = 1.0f;
    // A streamed media's peak is measured over these source frames when first asked.
    mutable bool m_peakPending = false;
    SFrameRange m_peakRange;
    // Set by CloseMedia: the media is opened again on demand over m_reopenRange.
    bool m_reopen = false;
    mutable bool m_reopenOk = false;
    SFrameRange m_range;
    SFrameRange m_reopenRange;
    TMediaPathId m_file = kNoMediaPath;
    double m_rate = 0.0;
    int m_bits = 0;
};

}  // namespace NAudio

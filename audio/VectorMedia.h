#pragma once
// First vector of the chain: the stroke's part of its media file as stereo frames at the
// source rate. The media is opened at the first update over the frames the stroke asked for
// then; once released (ReleaseMedia) it is opened again over the same frames when samples
// are asked for, while its format and status answer from what the first opening found.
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
    // Opens its media outside the process's cache, as a buffer of its own loaded over
    // `loaded` (which should hold the frames the stroke asks for): the vector may then be
    // made, read and dropped on any thread. Streamed, the frames are read from the file as
    // they are asked for and never loaded whole (for one pass through the stroke).
    CVectorMedia(const wxString& path, SFrameRange loaded, bool streamed = false);
    // A copy holds its media from the start (it may be read on the audio thread, which never
    // opens a file): a released media is opened again for it, on the calling thread.
    CVectorMedia(const CVectorMedia& other);

    bool HasMedia() const override { return m_media ? m_media->GetStatus() == 0 : m_status == 0; }
    double GetSampleRate() const override { return m_media ? m_media->GetSampleRate() : m_rate; }
    int GetChannelCount() const override { return m_media ? m_media->GetChannelCount() : m_channels; }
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
    int GetBitsPerSample() const { return m_media ? m_media->GetBitsPerSample() : m_bits; }
    // The frames of its media file a stroke asks for (from 0, never reversed).
    static SFrameRange AskedRange(const SUpdate& update);
    // From now on the media is read from its file as it is asked for, not held (the same
    // samples); for one pass through the stroke. False when it cannot be.
    bool StreamMedia();
    // Gives the media back (the process's buffer is freed once no reader holds it); the
    // next request for samples opens it again over the same frames. When the file has gone
    // or changed its format by then, the vector reads as media that cannot be read.
    // A streamed or unreadable media is kept. The thread that opens the media only.
    void ReleaseMedia();
    // The media is open now (not released).
    bool HoldsMedia() const { return m_media != nullptr; }
    // Not on the audio thread.
    const wxString& GetPath() const { return GetMediaPathText(m_path); }
    TMediaPathId GetPathId() const { return m_path; }

private:
    // The media, opened again first when it was released.
    const IMediaSamples* Media() const;
    std::shared_ptr<IMediaSamples> Open() const;
    void Reopen() const;

    TMediaPathId m_path;
    mutable std::shared_ptr<IMediaSamples> m_media;
    // The frames and format of the first opening; a status of -1 before it.
    SFrameRange m_range;
    mutable int m_status = -1;
    double m_rate = 0.0;
    int m_bits = 0;
    mutable bool m_released = false;
    int m_channels = 0;
    mutable float m_peak = 1.0f;
    // A streamed media's peak is measured over these source frames when first asked.
    mutable bool m_peakPending = false;
    SFrameRange m_peakRange;
    // Set for a media buffer of the vector's own, over these frames.
    bool m_private = false;
    bool m_streamed = false;
    SFrameRange m_privateRange;
};

}  // namespace NAudio

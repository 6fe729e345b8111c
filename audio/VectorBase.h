#pragma once
// Common base of the four vectors of a stroke's processing chain (media, resample,
// equaliser, fade). Rendering is pulled from the end: each vector renders what it is asked
// from the frames of the vector before it and keeps them in its main buffer.

#include "audio/BlockBuffer.h"
#include "audio/ProjectAccess.h"
#include "audio/RenderSettings.h"

namespace NAudio {

class CVectorBase {
public:
    // name: a string literal (no copy is kept).
    CVectorBase(int type, const char* name) : m_type(type), m_name(name) {}
    CVectorBase(const CVectorBase&) = default;
    CVectorBase& operator=(const CVectorBase&) = delete;
    virtual ~CVectorBase() = default;

    virtual bool HasMedia() const = 0;
    virtual double GetSampleRate() const = 0;
    virtual int GetChannelCount() const = 0;
    virtual uint64_t GetMemorySize() const
    {
        return (uint64_t(m_main.GetCapacity()) + uint64_t(m_second.GetCapacity())) * 8;
    }
    // Each returns 1 when the vector's output changed.
    virtual int SetRenderSettings(const SRenderSettings& settings) = 0;
    virtual int UpdateFromProject(const SUpdate& update) = 0;
    virtual bool Reserve(SFrameRange range) = 0;
    virtual void Render(SFrameRange range) = 0;
    virtual void RenderSecond(SFrameRange) {}
    virtual void EndRead() = 0;
    virtual void Truncate(SFrameRange range)
    {
        m_main.Truncate(range);
        m_second.Truncate(range);
    }
    virtual void TruncateSecond(SFrameRange range) { m_second.Truncate(range); }
    virtual void Clear()
    {
        m_main.Empty();
        m_second.Empty();
    }
    // Clear, and the memory of the rendered frames is given back.
    void ClearAndShrink()
    {
        Clear();
        m_main.EmptyAndShrink();
        m_second.EmptyAndShrink();
    }
    // The time axis: output frames of the chain against the media file's source frames.
    virtual Tumo::SourcePos FrameToSource(Tumo::OutputFrame frame) const = 0;
    virtual Tumo::OutputFrame SourceToFrame(Tumo::SourcePos pos) const = 0;
    virtual Tumo::SourcePos FramesToLength(int32_t frames) const = 0;
    virtual int32_t LengthToFrames(Tumo::SourcePos length) const = 0;

    void SetType(int type) { m_type = type; }
    // A window (type 0) for a single pass: it reserves nothing ahead.
    void SetWindowOnly()
    {
        m_type = 0;
        m_windowOnly = true;
    }
    int GetType() const { return m_type; }
    const char* GetName() const { return m_name; }
    CBlockBuffer& Main() { return m_main; }
    const CBlockBuffer& Main() const { return m_main; }
    CBlockBuffer& Second() { return m_second; }
    const CBlockBuffer& Second() const { return m_second; }

protected:
    int m_type;
    bool m_windowOnly = false;
    const char* m_name;
    CBlockBuffer m_main;
    CBlockBuffer m_second;
};

// A vector that keeps the media, rate and time axis of the vector before it.
template <class TPrev>
class TVectorAfter : public CVectorBase {
public:
    TVectorAfter(int type, const char* name, TPrev* previous)
        : CVectorBase(type, name), m_prev(previous)
    {
    }
    TVectorAfter(const TVectorAfter& other, TPrev* previous) : CVectorBase(other), m_prev(previous) {}

    bool HasMedia() const override { return m_prev->HasMedia(); }
    double GetSampleRate() const override { return m_prev->GetSampleRate(); }
    int GetChannelCount() const override { return m_prev->GetChannelCount(); }
    void EndRead() override { m_prev->EndRead(); }
    double FrameToSource(int32_t f) const override { return m_prev->FrameToSource(f); }
    int32_t SourceToFrame(double x) const override { return m_prev->SourceToFrame(x); }
    double FramesToLength(int32_t n) const override { return m_prev->FramesToLength(n); }
    int32_t LengthToFrames(double x) const override { return m_prev->LengthToFrames(x); }

protected:
    TPrev* m_prev;
};

}  // namespace NAudio

#include "codec/EncodeInput.h"

#include <algorithm>

#include "tumo/PositionUnits.h"

namespace Codec {

namespace {

std::string MediaUnreadable(uint32_t strokeId)
{
    return "The media of stroke " + std::to_string(strokeId) + " could not be read";
}

}  // namespace

CEncodeInput::CEncodeInput(std::shared_ptr<NAudio::CAStroke> stroke) : m_stroke(std::move(stroke))
{
    // Without its media the stroke renders nothing: never encode it as silence.
    if (!m_stroke->HasMedia())
        throw CConvertError(MediaUnreadable(m_stroke->GetStrokeId()));
    Load();
    m_loaded = true;
}

CEncodeInput::CEncodeInput(std::shared_ptr<const NAudio::CStrokeSnapshot> project, SFrameRange media)
    : m_project(std::move(project)), m_media(media)
{
}

CEncodeInput::~CEncodeInput() = default;

void CEncodeInput::Acquire()
{
    if (m_loaded)
        return;
    // One pass from the start: the media is read from its file piece by piece, the stages
    // before the last keep only their window, and the last holds the whole stroke from the
    // start, so nothing is decoded into a whole-file buffer or copied as a vector grows.
    auto stroke = std::make_shared<NAudio::CAStroke>(*m_project, m_project->GetStrokeId(), m_media, true);
    if (!stroke->HasMedia())
        throw CConvertError(MediaUnreadable(m_project->GetStrokeId()));
    stroke->SetRenderSettings(NAudio::SRenderSettings::Encoder());
    stroke->UseRenderWindows();
    stroke->Reserve({0, std::max(stroke->GetPlayEndFrame(), 0)});
    m_stroke = std::move(stroke);
    try {
        Load();
    } catch (...) {
        m_stroke.reset();
        throw;
    }
    // The samples are held here now: the chain and its media are not needed again.
    m_stroke.reset();
    m_loaded = true;
}

void CEncodeInput::Release()
{
    if (!m_project)
        return;
    FreeValues();
    m_loaded = false;
}

Kivo::Codec::SSmpInfo CEncodeInput::GetInfo()
{
    Kivo::Codec::SSmpInfo info;
    if (!m_stroke)
        return info;
    const int channels = m_stroke->GetChannelCount();
    info.sampleRate = static_cast<int32_t>(m_stroke->GetSampleRate());
    info.channels = channels;
    info.bits = m_stroke->GetSourceBitsPerSample();
    info.start = Tumo::FramesToSamples(m_stroke->GetStart2Frame(), channels);
    info.loopStart = Tumo::FramesToSamples(m_stroke->GetLoopStart(), channels);
    info.end = Tumo::FramesToSamples(m_stroke->GetPlayEndFrame(), channels);
    return info;
}

void CEncodeInput::ReadFloat(float* buffer, int32_t frames)
{
    m_stroke->Seek(m_stroke->GetChannelCount() > 1 ? -1 : 0, 0);
    const int rc = m_stroke->Read(frames, buffer);
    m_stroke->EndRead();
    if (rc != NAudio::kReadOk || !m_stroke->HasMedia())
        throw CConvertError("Stroke " + std::to_string(m_stroke->GetStrokeId()) + " could not be rendered");
}

}  // namespace Codec

#include "codec/EncodeInput.h"

#include "tumo/PositionUnits.h"

namespace Codec {

CEncodeInput::CEncodeInput(std::shared_ptr<NAudio::CAStroke> stroke, bool deferred)
    : m_stroke(std::move(stroke)), m_deferred(deferred)
{
    // Without its media the stroke renders nothing: never encode it as silence.
    if (!m_stroke->HasMedia())
        throw CConvertError("The media of stroke " + std::to_string(m_stroke->GetStrokeId()) + " could not be read");
    if (!m_deferred) {
        Load();
        m_loaded = true;
    }
}

CEncodeInput::~CEncodeInput() = default;

void CEncodeInput::Acquire()
{
    if (m_loaded)
        return;
    Load();
    m_loaded = true;
    // The samples are held here now: the stroke's own rendering is not needed again.
    m_stroke->ReleaseChainMemory();
}

void CEncodeInput::Release()
{
    if (!m_deferred)
        return;
    FreeValues();
    m_loaded = false;
}

Kivo::Codec::SSmpInfo CEncodeInput::GetInfo()
{
    Kivo::Codec::SSmpInfo info;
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
    // A deferred stroke reads its media again: it may have gone since.
    if (rc != NAudio::kReadOk || !m_stroke->HasMedia())
        throw CConvertError("Stroke " + std::to_string(m_stroke->GetStrokeId()) + " could not be rendered");
}

}  // namespace Codec

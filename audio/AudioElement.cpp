/*
 * Plays one private stroke copy through an interpolator, turning a play request into a stroke
 * position, a frame limit and a reading step. Positions are counted from the play's begin, and
 * each seek moves the stroke and the reader together, since the reader fills its window from
 * wherever the stroke stands. The step is the product of a rate part, set by the transposition,
 * and a key part, set by the play range.
 */
#include "audio/AudioElement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "audio/ProjectAudio.h"

namespace NAudio {

// The first initializer moves from `stroke`, so the later ones use m_stroke, which must stay
// declared before m_reader and m_channels. The rate step remains 1.0 until SetTranspose is called.
CAudioElement::CAudioElement(std::shared_ptr<CAStroke> stroke, IRealTimeNotify* target, double outputRate)
    : m_stroke(std::move(stroke)), m_reader(std::make_unique<CStrokeInterpolator>(*m_stroke)),
      m_target(target), m_channels(m_stroke->GetChannelCount()), m_outputRate(outputRate)
{
    m_stroke->SetRenderSettings(SRenderSettings::Player());
    m_stroke->SeekWithNotify(Selector(), 0, m_target, -1);
}

CAudioElement::~CAudioElement() = default;

std::unique_ptr<CAudioElement> CAudioElement::FromCached(const CAStroke& cached, IRealTimeNotify* target,
                                                         double outputRate)
{
    auto copy = cached.Clone();
    copy->SetStreaming();
    auto element = std::make_unique<CAudioElement>(std::move(copy), target, outputRate);
    element->Prime();
    return element;
}

void CAudioElement::SetTranspose(int cents)
{
    // Stroke frames per output frame: 35002 Hz into 48000 Hz at 0 cents gives about 0.729, and
    // 1200 cents doubles it to about 1.458.
    m_rateStep = m_stroke->GetSampleRate() * std::pow(2.0, cents / 1200.0) / m_outputRate;
}

void CAudioElement::SetPlayRange(bool noLoop, int32_t begin, int32_t length, int semitones)
{
    // 12 semitones give 2.0, -12 give 0.5.
    m_keyFactor = std::pow(2.0, semitones * 100 / 1200.0);
    m_noLoop = noLoop;
    m_begin = begin;
    m_length = length;
    SRenderSettings settings = m_stroke->GetRenderSettings();
    settings.noLoop = noLoop ? 1 : 0;
    settings.playback = 1;
    m_stroke->SetRenderSettings(settings);
    Seek(0);
}

void CAudioElement::TakePlayFrom(const CAudioElement& other, int32_t frame)
{
    // Gain and rate step are not taken over; they stay this element's own.
    m_keyFactor = other.m_keyFactor;
    m_noLoop = other.m_noLoop;
    m_begin = other.m_begin;
    m_length = other.m_length;
    SRenderSettings settings = m_stroke->GetRenderSettings();
    settings.noLoop = m_noLoop ? 1 : 0;
    settings.playback = 1;
    m_stroke->SetRenderSettings(settings);
    SetPosition(frame);
}

// The reader's frame k is the stroke's frame begin + k; a restart at `frame` fills the
// window from frame - 15 on, so the stroke is positioned there. The limit stays where the
// play put it.
void CAudioElement::Seek(int32_t readerFrame)
{
    const int32_t first = m_begin + std::max(readerFrame - CStrokeInterpolator::kHalfWidth, 0);
    // The limit counts from `first`, not from the begin. With begin 1000, length 500 and reader
    // frame 100, first is 1085 and the limit 415. Past the end it is held at 0, because -1 would
    // mean no limit.
    const int32_t limit = m_length < 0 ? -1 : std::max(0, m_begin + m_length - first);
    m_stroke->SeekWithNotify(Selector(), first, m_target, limit);
    m_reader->Restart(readerFrame);
}

void CAudioElement::SetPosition(int32_t frame)
{
    Seek(std::max(frame, 0));
}

bool CAudioElement::Refresh(const Project::CProject& project, const Project::CSyncInfo& changes)
{
    return Refresh(CProjectAccess(project), CSyncChanges(changes));
}

bool CAudioElement::Refresh(const IProjectAccess& project, const IChangeSet& changes)
{
    return m_stroke->Refresh(project, changes);
}

void CAudioElement::Prime()
{
    // Taken before anything moves; the closing Seek uses it to restore the stroke's position,
    // limit and target as well as the reader. The trial read goes to the stroke directly, without
    // a limit, so a short play range does not cut it off.
    const int32_t position = GetPosition();
    const int32_t first = m_stroke->GetReadPosition();
    m_stroke->Reserve({first, first + 2 * CStrokeInterpolator::kWindowFrames});
    std::vector<float> scratch(size_t(CStrokeInterpolator::kWindowFrames) * 2);
    IRealTimeNotify* target = m_target;
    m_target = nullptr;  // priming reports no position
    m_stroke->SeekWithNotify(Selector(), first, nullptr, -1);
    m_stroke->Read(CStrokeInterpolator::kWindowFrames, scratch.data());
    m_target = target;
    Seek(position);
}

int CAudioElement::Read(float* buffer, int32_t n)
{
    // The gain is applied to both channels of every frame, hence n * 2 samples.
    const int state = m_reader->Read(buffer, n, m_keyFactor * m_rateStep);
    for (size_t i = 0; i < size_t(n) * 2; ++i)
        buffer[i] = float(double(buffer[i]) * m_gain);
    return state;
}

}  // namespace NAudio

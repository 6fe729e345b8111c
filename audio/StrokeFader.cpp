#include "audio/StrokeFader.h"

#include <algorithm>
#include <cmath>

namespace NAudio {

wxDEFINE_EVENT(EVT_STROKE_FADER_SWITCHED, wxThreadEvent);

CStrokeFader::CStrokeFader(double sampleRate, int channels)
    : m_channels(channels),
      m_fadeLength(std::max<int32_t>(1, int32_t(std::lround(sampleRate * 0.1)))),
      m_bufferA(size_t(kMaxFrames) * 2), m_bufferB(size_t(kMaxFrames) * 2)
{
    m_pending.reserve(8);
    Bind(EVT_STROKE_FADER_SWITCHED, &CStrokeFader::OnSwitched, this);
}

CStrokeFader::~CStrokeFader()
{
    Reset();
    m_pending.clear();
}

int CStrokeFader::Mix(int32_t n, float* destination)
{
    int ended = 0;
    while (n > 0) {
        const int32_t k = std::min(n, kMaxFrames);
        ended |= MixPiece(k, destination);
        destination += size_t(k) * size_t(m_channels);
        n -= k;
    }
    return ended;
}

// Output channel c takes the element's left (c = 0) or right (c = 1) value; a mono output
// takes the left one, channels past the second stay silent.
int CStrokeFader::MixPiece(int32_t n, float* dst)
{
    CAudioElement* current = m_current.load(std::memory_order_acquire);
    CAudioElement* next = m_next.load(std::memory_order_acquire);
    const size_t channels = size_t(m_channels);
    if (!current) {
        std::fill(dst, dst + size_t(n) * channels, 0.0f);
        return 0;
    }
    const float* a = m_bufferA.data();
    const float* b = m_bufferB.data();
    const int ra = current->Read(m_bufferA.data(), n);
    const int rb = next ? next->Read(m_bufferB.data(), n) : 0;
    for (int32_t i = 0; i < n; ++i) {
        float* out = dst + size_t(i) * channels;
        for (size_t c = 0; c < channels; ++c) {
            if (c >= 2) {
                out[c] = 0.0f;
                continue;
            }
            const float va = a[2 * size_t(i) + c];
            out[c] = next ? float((1.0 - m_fade) * va + double(m_fade) * b[2 * size_t(i) + c]) : va;
        }
        if (next) {
            m_fadeFrames = std::min(m_fadeFrames + 1, m_fadeLength);
            m_fade = float(m_fadeFrames) / float(m_fadeLength);
        }
    }
    if (next && m_fadeFrames >= m_fadeLength)
        Switch();
    return ra == kReadPastStop || rb == kReadPastStop ? 1 : 0;
}

void CStrokeFader::Switch()
{
    std::unique_ptr<CAudioElement> old(m_current.load(std::memory_order_relaxed));
    // The list is collected before every cross-fade, so it always has room; were it full,
    // the element would be left undeleted rather than freed here.
    if (!m_retired.Retire(std::move(old)))
        (void)old.release();
    m_current.store(m_next.load(std::memory_order_relaxed), std::memory_order_release);
    m_fade = 0.0f;
    m_fadeFrames = 0;
    m_next.store(nullptr, std::memory_order_release);  // hands the retired list back
    m_switched.store(true, std::memory_order_release);
}

void CStrokeFader::Push(std::unique_ptr<CAudioElement> element)
{
    if (!element)
        return;
    if (m_current.load(std::memory_order_acquire)) {
        m_pending.push_back(std::move(element));
        Advance();
        return;
    }
    m_current.store(element.release(), std::memory_order_release);
    DeleteRetired();
}

// Requests that arrive during a cross-fade collapse into the newest one, which starts from
// the frames the current element has consumed.
void CStrokeFader::Advance()
{
    if (IsFading() || m_pending.empty())
        return;
    DeleteRetired();  // no cross-fade runs, so the retired list is the GUI thread's
    std::unique_ptr<CAudioElement> newest = std::move(m_pending.back());
    m_pending.clear();
    if (const CAudioElement* current = m_current.load(std::memory_order_acquire))
        newest->TakePlayFrom(*current, current->GetPosition());
    m_fade = 0.0f;
    m_fadeFrames = 0;
    m_next.store(newest.release(), std::memory_order_release);
}

void CStrokeFader::DeleteRetired()
{
    if (IsFading())
        return;
    m_retired.Collect();
}

void CStrokeFader::Reset()
{
    delete m_next.exchange(nullptr);
    delete m_current.exchange(nullptr);
    DeleteRetired();
    m_fade = 0.0f;
    m_fadeFrames = 0;
    m_switched.store(false);
}

bool CStrokeFader::Poll()
{
    if (!m_switched.exchange(false, std::memory_order_acquire))
        return false;
    wxThreadEvent event(EVT_STROKE_FADER_SWITCHED, 0);
    event.SetEventObject(this);
    ProcessEvent(event);
    return true;
}

void CStrokeFader::OnSwitched(wxThreadEvent& event)
{
    DeleteRetired();
    Advance();
    event.Skip();
}

int32_t CStrokeFader::GetPosition() const
{
    const CAudioElement* current = m_current.load(std::memory_order_acquire);
    return current ? current->GetPosition() : -1;
}

}  // namespace NAudio

#pragma once
// Holds the sounding renderings of a stroke and cross-fades linearly in 100 ms from the
// current element to a new one when the player hands one over. Mix runs on the audio
// thread; everything else on the GUI thread. No locks: the next element is published by
// the GUI thread only while there is none and cleared by the audio thread at the switch;
// the switch comes back as an atomic flag that Poll turns into EVT_STROKE_FADER_SWITCHED.
// Elements are created and deleted on the GUI thread only.

#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include <wx/event.h>

#include "audio/AudioElement.h"
#include "tumo/RetireList.h"

namespace NAudio {

// A thread event: the command event belongs to the GUI library, which this one does not link.
wxDECLARE_EVENT(EVT_STROKE_FADER_SWITCHED, wxThreadEvent);

class CStrokeFader : public wxEvtHandler {
public:
    static constexpr int32_t kMaxFrames = 4096;  // stereo frames per mixing pass
    static constexpr size_t kMaxRetired = 4;

    CStrokeFader(double sampleRate, int channels);
    ~CStrokeFader() override;
    CStrokeFader(const CStrokeFader&) = delete;
    CStrokeFader& operator=(const CStrokeFader&) = delete;

    // Audio thread: n frames of the fader's channel count into `destination` (silence
    // without an element); answers 1 when an element has passed its end, else 0.
    int Mix(int32_t n, float* destination);

    // GUI thread.
    void Push(std::unique_ptr<CAudioElement> element);
    // Only while Mix is not being called (the player does not play).
    void Reset();
    // Delivers a switch that the audio thread raised as EVT_STROKE_FADER_SWITCHED; answers
    // whether there was one.
    bool Poll();
    void OnSwitched(wxThreadEvent& event);

    bool IsEmpty() const { return m_current.load(std::memory_order_acquire) == nullptr; }
    bool IsFading() const { return m_next.load(std::memory_order_acquire) != nullptr; }
    size_t GetPendingCount() const { return m_pending.size(); }
    // Any thread: consumed frames of the current element, -1 without one.
    int32_t GetPosition() const;

private:
    void Advance();
    void DeleteRetired();
    int MixPiece(int32_t n, float* destination);
    void Switch();

    int m_channels;
    // The cross-fade position x runs from 0 to 1 over 100 ms; it is counted in frames, so
    // that the switch comes after exactly that many frames whatever the rounding.
    float m_fade = 0.0f;
    int32_t m_fadeFrames = 0;
    int32_t m_fadeLength;
    std::atomic<CAudioElement*> m_current{nullptr};
    std::atomic<CAudioElement*> m_next{nullptr};
    std::vector<std::unique_ptr<CAudioElement>> m_pending;
    // Filled by the audio thread at a switch (fixed room, no allocation), emptied by the
    // GUI thread while no cross-fade runs.
    Tumo::TRetireList<std::unique_ptr<CAudioElement>, kMaxRetired> m_retired;
    std::atomic<bool> m_switched{false};
    std::vector<float> m_bufferA, m_bufferB;
};

}  // namespace NAudio

#pragma once
// The band-limited reader of one audio element: reads its source strictly sequentially
// (every source frame exactly once) and interpolates at any step with a 30-tap
// Kaiser-windowed sinc, taking the nearest of 512 phases per frame. Audio thread; never
// allocates after construction.

#include <array>
#include <atomic>
#include <cstdint>

namespace NAudio {

class CAData;

class CStrokeInterpolator {
public:
    static constexpr int kPhases = 512;      // kernel points per frame
    static constexpr int kHalfWidth = 15;    // frames on each side
    static constexpr int kKernelSize = kPhases * kHalfWidth + 1;
    static constexpr int kWindowFrames = 4096;
    static constexpr int kHistoryFrames = 32;
    // Steps beyond this are clamped, so that one output frame's window always fits.
    static constexpr double kMaxStep = 256.0;

    explicit CStrokeInterpolator(CAData& source) : m_source(&source) {}

    // The non-negative half of the kernel, h(0) ... h(7680).
    static const std::array<float, kKernelSize>& Kernel();

    // Writes n stereo frames at `step` source frames per output frame; answers the
    // source's read state (0, or negative as the source gave it). Long requests are
    // split so that each piece's window fits.
    int Read(float* out, int32_t n, double step);
    // Restarts at `frame` (source frames since reading began): the history is dropped and
    // the next frame the source delivers fills the slot of frame - 15 (or of frame 0).
    void Restart(double frame);
    // Readable from any thread: the position, truncated.
    int64_t GetPosition() const { return m_consumed.load(std::memory_order_acquire); }

private:
    int ReadPiece(float* out, int32_t n, double step);
    // Fills window slots of frames from..b (from >= a), answering the source's state.
    int Fill(int64_t a, int64_t from, int64_t b);
    float* Slot(int64_t frame, int64_t a) { return &m_window[size_t(frame - a) * 2]; }

    CAData* m_source;
    double m_position = 0.0;
    std::atomic<int64_t> m_consumed{0};
    int64_t m_historyFirst = 0, m_historyLast = -1;
    bool m_historyValid = false;
    std::array<float, kWindowFrames * 2> m_window{};
    std::array<float, kHistoryFrames * 2> m_history{};
};

}  // namespace NAudio

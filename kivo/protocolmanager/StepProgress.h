#pragma once
// Turns the percentage done within the current step of a job into one overall percentage
// over steps of different weight. The tables are computed at the first GetPercent after
// Reset; steps added later count only after the next Reset.

#include <array>
#include <cstdint>

namespace Kivo::FileManager::Feature {

class CStepProgress {
public:
    static constexpr uint32_t kMaxSteps = 128;

    CStepProgress() { Reset(); }

    void Reset();
    // Steps beyond the table are ignored.
    void AddStep(uint32_t weight);
    void NextStep() { ++m_current; }
    // The overall percentage for a percentage done within the current step. Without any
    // step 0; with steps of no weight the step percentage itself; a step past the table
    // answers 100.
    double GetPercent(double stepPercent);

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCurrent() const { return m_current; }

private:
    uint32_t m_count = 0;
    uint32_t m_current = 0;
    std::array<uint32_t, kMaxSteps> m_weights{};
    std::array<double, kMaxSteps> m_start{};
    std::array<double, kMaxSteps> m_share{};
    bool m_computed = false;
    bool m_weightless = false;
};

}  // namespace Kivo::FileManager::Feature

#pragma once
// An encode runner with a hand-driven abort timer, listeners that record, gated streams
// and a container output that fails on request.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>
#include <wx/app.h>
#include <wx/utils.h>

#include "kivo/app/Clock.h"
#include "kivo/codec/util/EncodeBundle.h"
#include "kivo/codec/util/OutputVaskFile.h"
#include "tests/kivo/codec/CodecTestUtil.h"
#include "tests/support/Gate.h"

namespace EncodeTest {

using namespace Kivo::Codec;
using namespace Kivo::Codec::Util;

// Handles queued events until the condition holds; false after a generous deadline
// (a hang guard, never a timing check).
inline bool PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (true) {
        if (wxAppConsole::GetInstance())
            wxAppConsole::GetInstance()->ProcessPendingEvents();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        wxMilliSleep(1);
    }
}

using VaskTest::CGate;

// A stroke's samples; reading them first waits for the gate (when there is one) and
// tells that the stroke has been entered. m_raise makes the read raise that coder
// exception, as a stroke the coder refuses would.
class CGatedStream : public CSmpStreamMemory {
public:
    CGate* m_gate = nullptr;
    int m_raise = -1;
    mutable std::atomic<bool> m_entered{false};
    int32_t ReadAt(int32_t* destination, int32_t n, int32_t position) const override
    {
        if (m_gate && !m_entered.exchange(true))
            m_gate->Wait();
        m_entered = true;
        if (m_raise >= 0)
            throw static_cast<CSmpEncode::EException>(m_raise);
        return CSmpStreamMemory::ReadAt(destination, n, position);
    }
};

class CRecorder : public INotifyEncode, public IProgress {
public:
    std::vector<int32_t> m_results;
    std::vector<uint32_t> m_percents;
    void OnEncodeFinished(int32_t result) override { m_results.push_back(result); }
    void OnPercent(uint32_t percent) override { m_percents.push_back(percent); }
    void OnText(const std::string&) override {}
    void OnDetail(const std::string&) override {}
};

using CTestBundle = CEncodeBundle;

// A clock whose timers the test fires by hand; it logs every start of the timer made last
// (the runner under test makes one when it is constructed).
class CHandClock : public Kivo::IClock {
public:
    int64_t MonotonicMillis() const override { return 0; }
    int64_t WallMillis() const override { return 1700000000000LL; }
    std::unique_ptr<Kivo::ITimer> CreateTimer(std::function<void()> onTimer) override;

    bool Running() const { return m_current && m_current->m_running; }
    // The timer expires.
    void Fire();

    std::vector<int> m_starts;

private:
    struct STimer : Kivo::ITimer {
        STimer(CHandClock& clock, std::function<void()> onTimer) : m_clock(clock), m_onTimer(std::move(onTimer)) {}
        ~STimer() override
        {
            if (m_clock.m_current == this)
                m_clock.m_current = nullptr;
        }
        void StartOnce(int ms) override
        {
            if (m_clock.m_current == this)
                m_clock.m_starts.push_back(ms);
            m_running = true;
        }
        void StartPeriodic(int ms) override { StartOnce(ms); }
        void Stop() override { m_running = false; }
        bool IsRunning() const override { return m_running; }

        CHandClock& m_clock;
        std::function<void()> m_onTimer;
        bool m_running = false;
    };
    STimer* m_current = nullptr;
};

// The strokes of one encode: an input record and the items.
struct SInput {
    VR1::SSmpFile file;
    EncodeItemList items;
    std::vector<CGatedStream*> streams;  // owned by the items
};

// One zone per stroke, each stroke's samples in a gated stream.
void MakeInput(const std::vector<CodecTest::SStrokeInput>& strokes, SInput& out);

// Container outputs that fail a write, a seek or the close when told to.
struct SFaults {
    std::atomic<int> failWriteAfter{-1};  // writes that succeed before one fails
    bool failSeek = false;
    bool failClose = false;
};
CScopedContainerOutputFactory* InstallFaults(SFaults& faults);

// Writes the payload into an instrument-file container at the path (type "vsmp").
void WriteSampleFile(const std::string& path, const std::vector<uint8_t>& payload, int32_t contentVersion = 0);

}  // namespace EncodeTest

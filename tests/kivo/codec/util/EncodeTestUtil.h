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

#include "kivo/codec/util/EncodeBundle.h"
#include "kivo/codec/util/OutputVaskFile.h"
#include "tests/kivo/codec/CodecTestUtil.h"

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

class CGate {
public:
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_cv.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_open = false;
};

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

class CTestBundle : public CEncodeBundle {
public:
    using CEncodeBundle::CEncodeBundle;
    std::vector<int> m_timerStarts;
    bool m_timerRunning = false;

    // The abort timer expires.
    void Fire()
    {
        ASSERT_TRUE(m_timerRunning);
        m_timerRunning = false;
        Notify();
    }

protected:
    void StartAbortTimer(int ms) override
    {
        m_timerStarts.push_back(ms);
        m_timerRunning = true;
    }
    void StopAbortTimer() override { m_timerRunning = false; }
    bool IsAbortTimerRunning() const override { return m_timerRunning; }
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

}  // namespace EncodeTest

#pragma once
// Shared pieces of the client tests: a manual clock installed for the test, a capture
// port, and frames built from header words and a body.

#include <gtest/gtest.h>
#include <wx/app.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/port/Durations.h"
#include "tests/tumo/Recorders.h"

namespace ClientTest {

using TumoTest::Bytes;
using TumoTest::FromHex;

inline Bytes Frame(uint32_t proto, uint32_t version, uint32_t msg, const Bytes& body = {})
{
    Bytes f;
    for (uint32_t w : {uint32_t(18 + body.size()), proto, version, msg})
        for (int sh = 24; sh >= 0; sh -= 8)
            f.push_back(static_cast<uint8_t>(w >> sh));
    f.insert(f.end(), body.begin(), body.end());
    const uint16_t crc = Tumo::Port::FrameCrc(f.data(), static_cast<uint32_t>(f.size()));
    f.push_back(static_cast<uint8_t>(crc >> 8));
    f.push_back(static_cast<uint8_t>(crc));
    return f;
}

// Runs the events posted so far (and those they post).
inline void RunPending()
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    ASSERT_TRUE(app);
    app->ProcessPendingEvents();
}

class CClientTest : public testing::Test {
protected:
    void Expire() { m_clock.Advance(Kivo::Port::kReplyTimeoutMs); }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_guard{m_clock};
    TumoTest::CCapturePort m_port;
};

}  // namespace ClientTest

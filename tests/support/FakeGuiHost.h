#pragma once
// A recording host for the widget tests: a chosen scale and settings, counted focus calls.
#include "kivo/app/GuiHost.h"

namespace WidgetsTest {

class CFakeGuiHost : public Kivo::IGuiHost {
public:
    double GetScaleFactor() const override { return m_scale; }
    void FocusCurrentTab() override { ++m_focusCalls; }
    int GetRecordTrig() const override { return m_recordTrig; }
    float GetRecordThreshold() const override { return m_threshold; }
    wxWindow* GetMainView() const override { return m_view; }
    void SkipNextUndo() override { ++m_skipCalls; }
    void ResetUndo() override { ++m_resetCalls; }
    void StartRelayoutTimer() override { ++m_relayoutStarts; }

    double m_scale = 1.0;
    wxWindow* m_view = nullptr;
    int m_focusCalls = 0;
    int m_recordTrig = 1;
    float m_threshold = -40.0f;
    int m_skipCalls = 0;
    int m_resetCalls = 0;
    int m_relayoutStarts = 0;
};

// Installs a fake host for the guard's lifetime.
class CScopedHost {
public:
    CScopedHost() : m_guard(m_host) {}
    CFakeGuiHost& operator*() { return m_host; }
    CFakeGuiHost* operator->() { return &m_host; }

private:
    CFakeGuiHost m_host;
    Kivo::TScopedService<Kivo::IGuiHost> m_guard;
};

}  // namespace WidgetsTest

#pragma once
// The level readings of the sound card as events for the level meter: the output levels of
// the current player and the input levels of the recorder. Created, delivered (processed at
// once, never queued) and destroyed on the GUI thread. Based on wxEvent, as this library
// does not link the GUI library that holds the command event.

#include <wx/event.h>

namespace NAudio {

class CPlayerMonitorDataEvent : public wxEvent {
public:
    CPlayerMonitorDataEvent(wxEventType type, int id);
    CPlayerMonitorDataEvent(const CPlayerMonitorDataEvent& other) = default;
    wxEvent* Clone() const override { return new CPlayerMonitorDataEvent(*this); }

    // RMS first and second channel, peak first and second channel, in that order.
    void SetLevels(const float* levels);
    float GetRms0() const { return m_rms0; }
    float GetRms1() const { return m_rms1; }
    float GetPeak0() const { return m_peak0; }
    float GetPeak1() const { return m_peak1; }
    void SetRms0(float db) { m_rms0 = db; }
    void SetRms1(float db) { m_rms1 = db; }
    void SetPeak0(float db) { m_peak0 = db; }
    void SetPeak1(float db) { m_peak1 = db; }

private:
    float m_rms0 = -120.0f;
    float m_rms1 = -120.0f;
    float m_peak0 = -120.0f;
    float m_peak1 = -120.0f;
};

class CRecordMonitorDataEvent : public wxEvent {
public:
    CRecordMonitorDataEvent(wxEventType type, int id);
    CRecordMonitorDataEvent(const CRecordMonitorDataEvent& other) = default;
    wxEvent* Clone() const override { return new CRecordMonitorDataEvent(*this); }

    int GetChannels() const { return m_channels; }
    void SetChannels(int channels) { m_channels = channels; }
    float GetRms0() const { return m_rms0; }
    float GetRms1() const { return m_rms1; }
    float GetPeak0() const { return m_peak0; }
    float GetPeak1() const { return m_peak1; }
    void SetRms0(float db) { m_rms0 = db; }
    void SetRms1(float db) { m_rms1 = db; }
    void SetPeak0(float db) { m_peak0 = db; }
    void SetPeak1(float db) { m_peak1 = db; }

private:
    int m_channels = 2;
    float m_rms0 = -120.0f;
    float m_rms1 = -120.0f;
    float m_peak0 = -120.0f;
    float m_peak1 = -120.0f;
};

wxDECLARE_EVENT(EVT_PLAYER_MONITOR_DATA, CPlayerMonitorDataEvent);
wxDECLARE_EVENT(EVT_RECORD_MONITOR_DATA, CRecordMonitorDataEvent);

}  // namespace NAudio

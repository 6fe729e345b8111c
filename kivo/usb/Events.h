#pragma once
// The USB transport's events: posted by the factory (device added, removed, in use,
// error) and by the streams (opened, closed, read, written, notify, error).

#include <cstdint>
#include <vector>

#include <wx/event.h>

#include "kivo/usb/Result.h"

namespace Kivo::USB {

class CStreamDuplex;

class CEvent : public wxEvent {
public:
    CEvent(wxEventType type, int32_t slot, int id, const wxString& text = wxString());
    wxEvent* Clone() const override { return new CEvent(*this); }

    int32_t GetSlotIndex() const { return m_slot; }
    CStreamDuplex* GetSource() const { return m_source; }
    void SetSource(CStreamDuplex* source) { m_source = source; }
    wxString GetText() const { return m_text; }

private:
    int32_t m_slot;
    CStreamDuplex* m_source = nullptr;  // not owned; null for factory events
    wxString m_text;
};

class CResultEvent : public CEvent {
public:
    CResultEvent(wxEventType type, int32_t slot, int id) : CEvent(type, slot, id) {}
    wxEvent* Clone() const override { return new CResultEvent(*this); }

    SResult GetResult() const { return m_result; }
    void SetResult(SResult result) { m_result = result; }

private:
    SResult m_result;
};

class CIOEvent : public CResultEvent {
public:
    CIOEvent(wxEventType type, int32_t slot, int id) : CResultEvent(type, slot, id) {}
    wxEvent* Clone() const override { return new CIOEvent(*this); }

    // Frees the old copy; copies the bytes when both data and count are non-zero.
    void SetData(const uint8_t* data, uint64_t count);
    // Sets the count alone (written events carry no data).
    void SetCount(uint64_t count) { m_count = count; }
    const uint8_t* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    uint64_t GetCount() const { return m_count; }
    uint64_t GetTag() const { return m_tag; }
    void SetTag(uint64_t tag) { m_tag = tag; }
    int32_t GetSequence() const { return m_sequence; }
    void SetSequence(int32_t sequence) { m_sequence = sequence; }

private:
    std::vector<uint8_t> m_data;  // a copy, owned; clones copy it again
    uint64_t m_count = 0;
    uint64_t m_tag = 0;
    int32_t m_sequence = -1;
};

wxDECLARE_EVENT(EVT_USB_DEVICE_ADDED, CEvent);
wxDECLARE_EVENT(EVT_USB_DEVICE_REMOVED, CEvent);
wxDECLARE_EVENT(EVT_USB_DEVICE_IN_USE, CEvent);
wxDECLARE_EVENT(EVT_USB_DEVICE_ERROR, CEvent);
wxDECLARE_EVENT(EVT_USB_STREAM_OPENED, CEvent);
wxDECLARE_EVENT(EVT_USB_STREAM_CLOSED, CEvent);
wxDECLARE_EVENT(EVT_USB_STREAM_READ, CIOEvent);
wxDECLARE_EVENT(EVT_USB_STREAM_WRITTEN, CIOEvent);
wxDECLARE_EVENT(EVT_USB_STREAM_NOTIFY, CIOEvent);
wxDECLARE_EVENT(EVT_USB_STREAM_ERROR, CResultEvent);

}  // namespace Kivo::USB

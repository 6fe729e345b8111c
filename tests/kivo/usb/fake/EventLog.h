/*
 * Turns the transport's events into short strings, so a test can compare a whole sequence at once.
 * The constructor binds one handler for each event type, and each handler appends a line to a
 * shared log in order of arrival. Tests read the log directly or empty it with Take.
 */
#pragma once
// Records the USB transport's events that reach a handler, as "name slot [result]".

#include <string>
#include <vector>

#include <wx/event.h>

#include "kivo/usb/Events.h"

namespace FakeUsb {

class CEventLog : public wxEvtHandler {
public:
    explicit CEventLog(bool skip = false) : m_skip(skip)
    {
        Add(Kivo::USB::EVT_USB_DEVICE_ADDED, "added");
        Add(Kivo::USB::EVT_USB_DEVICE_REMOVED, "removed");
        Add(Kivo::USB::EVT_USB_DEVICE_IN_USE, "in-use");
        Add(Kivo::USB::EVT_USB_DEVICE_ERROR, "device-error");
        Add(Kivo::USB::EVT_USB_STREAM_OPENED, "opened");
        Add(Kivo::USB::EVT_USB_STREAM_CLOSED, "closed");
        AddResult(Kivo::USB::EVT_USB_STREAM_READ, "read");
        AddResult(Kivo::USB::EVT_USB_STREAM_WRITTEN, "written");
        AddResult(Kivo::USB::EVT_USB_STREAM_NOTIFY, "notify");
        AddResult(Kivo::USB::EVT_USB_STREAM_ERROR, "stream-error");
    }
    // Swapping leaves the log empty, so the next call returns only what arrived since this one.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;

private:
    template <class T>
    void Add(const wxEventTypeTag<T>& type, const char* name)
    {
        // The name is kept as a bare pointer, so it has to be a string literal or live as long as
        // the log.
        Bind(type, [this, name](T& e) {
            log.push_back(std::string(name) + " " + std::to_string(e.GetSlotIndex()));
            // Without a skip wxWidgets treats the event as handled and looks no further; with it,
            // later handlers get their turn.
            e.Skip(m_skip);
        });
    }
    template <class T>
    void AddResult(const wxEventTypeTag<T>& type, const char* name)
    {
        Bind(type, [this, name](T& e) {
            log.push_back(std::string(name) + " " + std::to_string(e.GetSlotIndex()) + " " +
                          std::to_string(e.GetResult().code));
            e.Skip(m_skip);
        });
    }
    bool m_skip;
};

}  // namespace FakeUsb

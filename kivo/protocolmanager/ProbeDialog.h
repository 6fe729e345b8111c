#pragma once
// The device-selection list as the multi-device port manager sees it: one row per probed
// device, the listener that hears the user's choice, and the factory through which the GUI
// tier supplies the real dialog. Without an installed factory the list is a silent
// stand-in that is never shown. GUI thread only.

#include <cstdint>
#include <memory>

#include <wx/string.h>

namespace Kivo::ProtocolManager {

struct SProbeRow {
    int32_t m_deviceIndex = -1;  // the device's slot index
    wxString m_label;
    bool m_current = false;  // the connected instrument
    bool m_compatible = false;
};

// Hears the user's choice in the device list.
class IProbeDialog {
public:
    virtual ~IProbeDialog() = default;
    virtual void OnSelect(int32_t deviceIndex) = 0;
    virtual void OnCancel() = 0;
};

class IProbeListView {
public:
    virtual ~IProbeListView() = default;
    virtual void SetListener(IProbeDialog* listener) = 0;
    virtual void AddRow(const SProbeRow& row) = 0;
    virtual void ClearRows() = 0;
    // Returns when the list is closed (by the user or by HideList).
    virtual void ShowListModal() = 0;
    // Closes the list; ends its modal loop when it runs one.
    virtual void HideList() = 0;
    virtual bool IsListShown() const = 0;
};

// Installed by the GUI tier in the services registry.
class IProbeListViewFactory {
public:
    virtual ~IProbeListViewFactory() = default;
    virtual std::unique_ptr<IProbeListView> CreateProbeListView(const wxString& title) = 0;
};

// The installed factory's list, or the silent stand-in.
std::unique_ptr<IProbeListView> CreateProbeListView(const wxString& title);

}  // namespace Kivo::ProtocolManager

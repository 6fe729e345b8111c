#pragma once
// The configuration dialog's device lists without a display: which host API is selected
// first, the items of one direction's device list and which of them matches, what reading
// an item makes of a half of the selection, and the mono switch. GUI thread only.

#include <vector>

#include <wx/string.h>

#include "audio/AudioDevice.h"

namespace DeviceChoice {

using SDeviceInfo = NAudio::CAudioDevice::SDeviceInfo;
using SHostApi = NAudio::CAudioDevice::SHostApi;

// Directions, as SDeviceInfo::Half numbers them.
constexpr int kInput = 0;
constexpr int kOutput = 1;

// The host API list as the dialog shows it: an empty list gets one entry {-9979, "---"}.
std::vector<SHostApi> ShownHostApis(const std::vector<SHostApi>& hostApis);

// The position of the last entry whose index is the initial input's or output's host API;
// 0 when none is.
int InitialHostApiPosition(const std::vector<SHostApi>& hostApis, const SDeviceInfo& initial);

struct SItem {
    wxString m_name;
    int m_device = -1;
    int m_maxChannels = 2;
    int m_hostApi = -9979;
};

struct SList {
    std::vector<SItem> m_items;
    int m_selection = 0;
};

// One direction's items for a host API, in device-list order: each device whose half in that
// direction exists and belongs to hostApi. The selection is the last item whose device is
// the initial one, else the first; without items, one "<No Device>" {-1, 2, -9979}.
SList FillDevices(const std::vector<SDeviceInfo>& devices, int hostApi, int direction, const SDeviceInfo& initial);

// The half a picked item gives: channels the item's maximum clamped to 1..2, or 1 for a mono
// input.
SDeviceInfo::SHalf ReadItem(const SItem& item, int direction, bool inputMono);

// The selection OK hands back: the input channels 1 with mono, else the input maximum
// clamped to 1..2; the output unchanged.
SDeviceInfo SelectedDevices(const SDeviceInfo& working, bool inputMono);

struct SMonoBox {
    bool m_enabled = true;
    bool m_value = false;
};
// Enabled for an input of more than one channel; checked for a one-channel input, else the
// setting.
SMonoBox MonoBox(int inputMaxChannels, bool inputMono);

}  // namespace DeviceChoice

/*
 * Turns the enumerated devices into list rows and a picked row back into one half of a device
 * selection. FillDevices builds the rows for one host API and direction, ReadItem converts a row
 * back, and SelectedDevices settles the input channel count at the end. No state is kept: results
 * depend on the arguments alone.
 */
#include "src/panel/logic/DeviceChoice.h"

#include <algorithm>

#include "kivo/audio/AudioBackend.h"

namespace DeviceChoice {

std::vector<SHostApi> ShownHostApis(const std::vector<SHostApi>& hostApis)
{
    std::vector<SHostApi> shown = hostApis;
    if (shown.empty())
        shown.push_back({Kivo::Audio::kHostApiNotFound, "---"});
    return shown;
}

int InitialHostApiPosition(const std::vector<SHostApi>& hostApis, const SDeviceInfo& initial)
{
    int position = 0;
    for (size_t i = 0; i < hostApis.size(); ++i) {
        const int index = hostApis[i].m_index;
        // Either half may match and the loop goes on after a hit: with the input's API at entry 0
        // and the output's at entry 2, the result is 2.
        if (index == initial.m_input.m_hostApi || index == initial.m_output.m_hostApi)
            position = int(i);
    }
    return position;
}

SList FillDevices(const std::vector<SDeviceInfo>& devices, int hostApi, int direction, const SDeviceInfo& initial)
{
    SList list;
    const int wanted = initial.Half(direction).m_device;
    for (const SDeviceInfo& device : devices) {
        const SDeviceInfo::SHalf& half = device.Half(direction);
        if (half.m_device == Kivo::Audio::kNoDevice || half.m_hostApi != hostApi)
            continue;
        // Taken before the push, so the size is the row this device is about to get; skipped
        // devices do not count.
        if (half.m_device == wanted)
            list.m_selection = int(list.m_items.size());
        list.m_items.push_back({half.m_name, half.m_device, half.m_maxChannels, hostApi});
    }
    if (list.m_items.empty()) {
        // The placeholder keeps selection 0 pointing at a real row, and ReadItem turns it into a
        // half without a device.
        list.m_items.push_back({"<No Device>", Kivo::Audio::kNoDevice, 2, Kivo::Audio::kHostApiNotFound});
        list.m_selection = 0;
    }
    return list;
}

SDeviceInfo::SHalf ReadItem(const SItem& item, int direction, bool inputMono)
{
    SDeviceInfo::SHalf half;
    half.m_hostApi = item.m_hostApi;
    half.m_device = item.m_device;
    half.m_maxChannels = item.m_maxChannels;
    half.m_channels = direction == kInput && inputMono ? 1 : std::clamp(item.m_maxChannels, 1, 2);
    half.m_name = item.m_name;
    return half;
}

SDeviceInfo SelectedDevices(const SDeviceInfo& working, bool inputMono)
{
    SDeviceInfo selected = working;
    // Derived from the maximum, not from the old channel count, so turning mono off brings a
    // stereo input back to 2.
    selected.m_input.m_channels = inputMono ? 1 : std::clamp(working.m_input.m_maxChannels, 1, 2);
    return selected;
}

SMonoBox MonoBox(int inputMaxChannels, bool inputMono)
{
    SMonoBox box;
    box.m_enabled = inputMaxChannels > 1;
    box.m_value = inputMaxChannels == 1 ? true : inputMono;
    return box;
}

}  // namespace DeviceChoice

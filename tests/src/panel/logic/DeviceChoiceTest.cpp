// The configuration dialog's device lists: host API choice, per-direction items and their
// match, reading an item, the selection OK returns and the mono switch.
#include <gtest/gtest.h>

#include "src/panel/logic/DeviceChoice.h"

namespace {

using DeviceChoice::SDeviceInfo;
using DeviceChoice::SHostApi;

// Checks how the dialog turns a list of devices and a remembered choice into list positions, items
// and channel counts. The helpers build device entries from an input and an output half, and
// Devices() supplies the fixed set that FillDevices filters by host API and direction. Items read
// back by ReadItem, and halves passed through SelectedDevices, must end with one or two channels,
// with mono affecting the input side alone. The tests share only constants and freshly built
// lists, so their order does not matter.
SDeviceInfo::SHalf Half(int hostApi, int device, int maxChannels, const char* name)
{
    SDeviceInfo::SHalf half;
    half.m_hostApi = hostApi;
    half.m_device = device;
    half.m_maxChannels = maxChannels;
    // Caps the count in use at two while m_maxChannels keeps the full number: 8 gives 2, 1 stays 1
    // and 0 stays 0.
    half.m_channels = maxChannels > 2 ? 2 : maxChannels;
    half.m_name = name;
    return half;
}

SDeviceInfo Pair(SDeviceInfo::SHalf input, SDeviceInfo::SHalf output)
{
    SDeviceInfo info;
    info.m_input = input;
    info.m_output = output;
    return info;
}

// Stands for a direction the device lacks. The expected lists rely on such a half being skipped:
// hdmi shows up among the ALSA outputs only, mic among the inputs only.
const SDeviceInfo::SHalf kNone = SDeviceInfo::SHalf();

// Host API 0 "ALSA": devices 0 (in/out), 1 (out only), 2 (in only, mono); host API 3
// "JACK": device 5 (in/out) and a second entry naming device 5 again.
std::vector<SDeviceInfo> Devices()
{
    return {Pair(Half(0, 0, 2, "hw0 in"), Half(0, 0, 2, "hw0 out")), Pair(kNone, Half(0, 1, 8, "hdmi")),
            Pair(Half(0, 2, 1, "mic"), kNone), Pair(Half(3, 5, 2, "jack in"), Half(3, 5, 2, "jack out")),
            Pair(Half(3, 5, 4, "jack in again"), Half(3, 5, 2, "jack out again"))};
}

std::vector<wxString> Names(const DeviceChoice::SList& list)
{
    std::vector<wxString> names;
    for (const DeviceChoice::SItem& item : list.m_items)
        names.push_back(item.m_name);
    return names;
}

}  // namespace

TEST(DeviceChoice, HostApis)
{
    // With no host API at all the list still gets one placeholder entry, so there is something to
    // select.
    const std::vector<SHostApi> shown = DeviceChoice::ShownHostApis({});
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(-9979, shown[0].m_index);
    EXPECT_EQ("---", shown[0].m_name);

    const std::vector<SHostApi> apis = {{0, "ALSA"}, {3, "JACK"}, {7, "OSS"}, {3, "JACK again"}};
    struct SCase {
        const char* what;
        int inputApi;
        int outputApi;
        int position;
    };
    // Positions index the apis list, not the API numbers: API 7 sits at position 2. With input 7
    // and output 0 the candidates are positions 2 and 0, and the later one wins whichever
    // direction it came from.
    const SCase cases[] = {
        {"output's API", -9979, 7, 2},
        {"input's API, listed twice: the last", 3, -9979, 3},
        {"both listed: the later one", 7, 0, 2},
        {"none listed: the first", 9, 11, 0},
    };
    for (const SCase& c : cases) {
        SDeviceInfo initial;
        initial.m_input.m_hostApi = c.inputApi;
        initial.m_output.m_hostApi = c.outputApi;
        EXPECT_EQ(c.position, DeviceChoice::InitialHostApiPosition(apis, initial)) << c.what;
    }
}

TEST(DeviceChoice, FillDevices)
{
    // The two halves belong to different host APIs, so the same initial choice gives a match in
    // one list and none in another.
    SDeviceInfo initial = Pair(Half(0, 2, 1, "mic"), Half(3, 5, 2, "jack out"));
    // ALSA outputs: hw0 and hdmi; the initial output (JACK 5) is not there: the first.
    DeviceChoice::SList out = DeviceChoice::FillDevices(Devices(), 0, DeviceChoice::kOutput, initial);
    EXPECT_EQ((std::vector<wxString>{"hw0 out", "hdmi"}), Names(out));
    EXPECT_EQ(0, out.m_selection);
    // ALSA inputs: hw0 and mic; the initial input is mic.
    DeviceChoice::SList in = DeviceChoice::FillDevices(Devices(), 0, DeviceChoice::kInput, initial);
    EXPECT_EQ((std::vector<wxString>{"hw0 in", "mic"}), Names(in));
    EXPECT_EQ(1, in.m_selection);
    EXPECT_EQ(1, in.m_items[1].m_maxChannels);
    // JACK outputs: device 5 twice; the last match wins.
    out = DeviceChoice::FillDevices(Devices(), 3, DeviceChoice::kOutput, initial);
    EXPECT_EQ(2u, out.m_items.size());
    // The match goes by host API and device number, not by name: the initial name "jack out" is
    // that of entry 0, yet entry 1 is expected.
    EXPECT_EQ(1, out.m_selection);
    // No device of an API in a direction: "<No Device>" {-1, 2, -9979}.
    DeviceChoice::SList none = DeviceChoice::FillDevices(Devices(), 7, DeviceChoice::kInput, initial);
    ASSERT_EQ(1u, none.m_items.size());
    EXPECT_EQ("<No Device>", none.m_items[0].m_name);
    EXPECT_EQ(-1, none.m_items[0].m_device);
    EXPECT_EQ(2, none.m_items[0].m_maxChannels);
    EXPECT_EQ(-9979, none.m_items[0].m_hostApi);
    EXPECT_EQ(0, none.m_selection);
}

TEST(DeviceChoice, ReadingItemsAndTheSelection)
{
    struct SCase {
        int maxChannels;
        int direction;
        bool mono;
        int channels;
    };
    // An output ignores the mono flag, so 8 channels with mono on still read as 2. An input obeys
    // it, so 3 channels give 1. A maximum of 0 is raised to 1 in both directions.
    const SCase cases[] = {
        {0, DeviceChoice::kOutput, false, 1}, {1, DeviceChoice::kOutput, true, 1}, {8, DeviceChoice::kOutput, true, 2},
        {0, DeviceChoice::kInput, false, 1},  {3, DeviceChoice::kInput, false, 2}, {3, DeviceChoice::kInput, true, 1},
    };
    for (const SCase& c : cases) {
        const DeviceChoice::SItem item{"dev", 4, c.maxChannels, 6};
        const SDeviceInfo::SHalf half = DeviceChoice::ReadItem(item, c.direction, c.mono);
        EXPECT_EQ(c.channels, half.m_channels) << c.maxChannels << " " << c.direction << " " << c.mono;
        EXPECT_EQ(c.maxChannels, half.m_maxChannels);
        EXPECT_EQ(4, half.m_device);
        EXPECT_EQ(6, half.m_hostApi);
        EXPECT_EQ("dev", half.m_name);

        SDeviceInfo working = Pair(Half(1, 2, c.maxChannels, "in"), Half(1, 3, 6, "out"));
        // Neither the 2 that Half() sets nor a value within 1 to 2, so any recalculation of the
        // output half would show.
        working.m_output.m_channels = 5;
        const SDeviceInfo selected = DeviceChoice::SelectedDevices(working, c.mono);
        // The input count is worked out afresh from the maximum: without mono, 0 becomes 1 and 3
        // becomes 2.
        EXPECT_EQ(c.mono ? 1 : std::clamp(c.maxChannels, 1, 2), selected.m_input.m_channels);
        EXPECT_EQ(5, selected.m_output.m_channels) << "the output half is returned unchanged";
    }
}

TEST(DeviceChoice, MonoBox)
{
    struct SCase {
        int maxChannels;
        bool setting;
        bool enabled;
        bool value;
    };
    // The user's setting counts only when two channels are there. At one channel the box is locked
    // on whatever the setting, and at none it is locked and off.
    const SCase cases[] = {{1, false, false, true}, {1, true, false, true}, {2, false, true, false},
                           {2, true, true, true},   {0, false, false, false}};
    for (const SCase& c : cases) {
        const DeviceChoice::SMonoBox box = DeviceChoice::MonoBox(c.maxChannels, c.setting);
        EXPECT_EQ(c.enabled, box.m_enabled) << c.maxChannels << " " << c.setting;
        EXPECT_EQ(c.value, box.m_value) << c.maxChannels << " " << c.setting;
    }
}

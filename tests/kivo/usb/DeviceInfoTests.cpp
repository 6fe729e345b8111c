// Device information records, their kind names and the device filter.
#include <gtest/gtest.h>

#include "kivo/usb/DeviceFilter.h"
#include "kivo/usb/DeviceInfo.h"

using namespace Kivo::USB;

TEST(DeviceInfo, FreshAndEmptyRecords)
{
    // Only the device index is given; model and processor kind start at -1, meaning not known yet.
    const SDeviceInfo fresh(3);
    EXPECT_EQ(-1, fresh.GetModelId());
    EXPECT_EQ(-1, fresh.GetProcessorKind());
    EXPECT_EQ(3, fresh.GetDeviceIndex());
    const SDeviceInfo& empty = SDeviceInfo::Empty();
    // Empty returns one shared object, so callers may compare addresses. Its index of 255 sets it
    // apart from the fresh record above.
    EXPECT_EQ(&empty, &SDeviceInfo::Empty());
    EXPECT_EQ(255, empty.GetDeviceIndex());
    EXPECT_EQ(-1, empty.GetModelId());
    EXPECT_TRUE(empty.GetProductName().empty());
    for (int id = 0; id < 16; ++id)
        EXPECT_FALSE(empty.HasProtocol(id));
    // A fresh record matches only a filter that takes any model and any kind.
    EXPECT_TRUE(fresh.Matches(CDeviceFilter(kAnyModel, kAnyKind)));
    // Unknown is not the same as 0: the -1 of a fresh record fails a filter that asks for kind 0.
    EXPECT_FALSE(fresh.Matches(CDeviceFilter(kAnyModel, 0)));
    EXPECT_FALSE(fresh.Matches(CDeviceFilter(0x1234, kAnyKind)));
}

TEST(DeviceInfo, AssignClearsTheProtocols)
{
    SDeviceInfo source(1);
    source.SetModelId(0x42);
    source.SetProductName("Stage 88");
    source.SetHasProtocol(6, true);
    source.SetProtocolVersion(6, 1);
    source.SetHasProtocol(12, true);
    SDeviceInfo target(2);
    target.SetHasProtocol(13, true);
    target.SetProtocolVersion(13, 4);
    // Takes over the model, name and device index but no protocol data: neither the source's 6 and
    // 12 nor the target's own 13 is there afterwards. Code that needs the protocols has to set
    // them again after Assign.
    target.Assign(source);
    EXPECT_EQ(0x42, target.GetModelId());
    EXPECT_EQ("Stage 88", target.GetProductName());
    EXPECT_EQ(1, target.GetDeviceIndex());
    for (int id = 0; id < 16; ++id) {
        EXPECT_FALSE(target.HasProtocol(id)) << id;
        EXPECT_EQ(0, target.GetProtocolVersion(id)) << id;
    }
    // Ids run from 0 to 15. One past the end reads as absent, and a negative id is accepted
    // without effect.
    EXPECT_FALSE(target.HasProtocol(16));
    target.SetHasProtocol(-1, true);  // ignored
}

TEST(DeviceInfo, KindNames)
{
    // Holding the function in the row lets three separate naming functions share one table.
    const struct {
        wxString (*name)(int32_t);
        int32_t kind;
        const char* text;
    } cases[] = {
        {ProcessorKindName, 0, "Main"},    {ProcessorKindName, 1, "Trace"},  {ProcessorKindName, 2, "DSP Monitor"},
        {ProcessorKindName, -1, "Unknown (-1)"}, {ImageKindName, 0, "OS"}, {ImageKindName, 1, "Test"},
        {ImageKindName, 2, "Unknown (2)"}, {ImageKindName, 3, "Unknown (3)"}, {ImageKindName, 4, "Update"},
        {BuildKindName, 0, "Release"},     {BuildKindName, 1, "Debug"},      {BuildKindName, 2, "Checked"},
        {BuildKindName, 7, "Unknown (7)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.name(c.kind));
}

TEST(DeviceFilter, Accepts)
{
    const int32_t models[] = {0x10, 0x20};
    const CDeviceFilter list(0, models, 2);
    // Takes the model list from the first filter and replaces only the kind. That is why 0x20
    // passes with kind 2 while 0x30 is still refused.
    const CDeviceFilter anyKind(list, kAnyKind);
    const CDeviceFilter anyModel(kAnyModel, 1);
    const struct {
        // A reference, so the three filters above must outlive the table.
        const CDeviceFilter& filter;
        int32_t model;
        int32_t kind;
        bool accepted;
    } cases[] = {
        {list, 0x10, 0, true},      {list, 0x20, 0, true},      {list, 0x30, 0, false},
        {list, 0x10, 1, false},     {anyKind, 0x20, 2, true},   {anyKind, 0x30, 2, false},
        {anyModel, 0x99, 1, true},  {anyModel, 0x99, 0, false},
    };
    // Model and kind must both be accepted: 0x10 with kind 1 fails on the kind, 0x30 with kind 0
    // on the model.
    for (const auto& c : cases) {
        SDeviceInfo info;
        info.SetModelId(c.model);
        info.SetProcessorKind(c.kind);
        EXPECT_EQ(c.accepted, info.Matches(c.filter)) << c.model << " " << c.kind;
    }
    // The derived filter also reports the inherited list, in its original order.
    EXPECT_EQ(2u, anyKind.GetModelIdCount());
    EXPECT_EQ(0x20, anyKind.GetModelId(1));
    EXPECT_EQ(kAnyKind, anyKind.GetKind());
}

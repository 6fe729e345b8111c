// Result texts and the transport's event classes.
#include <gtest/gtest.h>

#include <cstring>

#include "kivo/usb/Events.h"
#include "kivo/usb/Result.h"

using namespace Kivo::USB;

TEST(UsbResult, TextTable)
{
    // Every code is tried with system error 5, so the texts here also show that these codes leave
    // the system's text out.
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, "Success"},
        {2, "Device already opened by another application"},
        {5, "Unable to start an async bulk read: A read already sent out"},
        {11, "No matching overlapped structure"},
        {12, "Undefined product type"},
        {13, "Device not supported"},
        {20, "Unknown result"},
        {32, "Unknown result"},
        {33, "Unknown error"},
        {34, "Unknown result"},
        {35, "Unknown result"},
        {-1, "Unknown result"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, GetResultText({c.code, 5}).utf8_string()) << c.code;
}

TEST(UsbResult, CodesWithSystemTextAppendIt)
{
    // Taken from strerror at run time, as its wording depends on the platform and locale.
    const std::string system = std::strerror(5);
    const struct {
        int32_t code;
        const char* prefix;
    } cases[] = {{1, "Unable to open device: "}, {7, "Bulk pipe read failed: "}, {8, "Bulk pipe write failed: "},
                 {16, "BuildDeviceList failed: "}, {19, "Unable to create IOCompletionPort: "}};
    for (const auto& c : cases)
        EXPECT_EQ(c.prefix + system, GetResultText({c.code, 5}).utf8_string()) << c.code;
    // An installed source answers for the numbers it makes up.
    SetSystemTextSource([](uint32_t e) { return std::string(e == 99 ? "made up" : "other"); });
    // 99 is not a number the system has to know; with the source installed its text comes from
    // there instead of strerror.
    EXPECT_EQ("Bulk pipe read failed: made up", GetResultText({7, 99}).utf8_string());
    // The source is shared by the whole process. Left installed, it would answer "other" in later
    // tests that expect the system's own words.
    SetSystemTextSource(nullptr);
}

TEST(UsbResult, ExceptionCarriesTheResult)
{
    // Code 34 marks a result nobody has set; a new CIOEvent starts with it too.
    EXPECT_EQ(34, XUSBException().GetResult().code);
    const XUSBException e(8, 110);
    // The outer parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ((SResult{8, 110}), e.GetResult());
}

TEST(UsbEvents, IOEventDataIsCopiedAndClonesAreIndependent)
{
    CIOEvent written(EVT_USB_STREAM_WRITTEN, 3, 7);
    written.SetCount(500);
    std::unique_ptr<wxEvent> writtenClone(written.Clone());
    auto& wc = static_cast<CIOEvent&>(*writtenClone);
    // A written event carries a count of 500 without any bytes, so a count above zero does not
    // promise that GetData is non-null.
    EXPECT_EQ(nullptr, wc.GetData());
    EXPECT_EQ(500u, wc.GetCount());
    EXPECT_EQ(-1, wc.GetSequence());

    std::vector<uint8_t> bytes{1, 2, 3, 4};
    auto read = std::make_unique<CIOEvent>(EVT_USB_STREAM_READ, 1, 7);
    read->SetData(bytes.data(), bytes.size());
    bytes[0] = 9;  // the event holds its own copy
    std::unique_ptr<wxEvent> clone(read->Clone());
    // The original is destroyed before the clone is read, so a clone that merely pointed into the
    // original's buffer would be caught here. wxWidgets clones events to queue them, and the
    // queued one outlives its source.
    read.reset();
    const auto& rc = static_cast<CIOEvent&>(*clone);
    ASSERT_NE(nullptr, rc.GetData());
    EXPECT_EQ(1, rc.GetData()[0]);
    EXPECT_EQ(4, rc.GetData()[3]);
    EXPECT_EQ(4u, rc.GetCount());
    EXPECT_EQ(1, rc.GetSlotIndex());
    EXPECT_EQ(34, rc.GetResult().code);
    // A null pointer or a zero count stores no data.
    CIOEvent none(EVT_USB_STREAM_READ, 0, 0);
    none.SetData(nullptr, 16);
    EXPECT_EQ(nullptr, none.GetData());
    // The count is kept even though no data was stored.
    EXPECT_EQ(16u, none.GetCount());
}

TEST(UsbEvents, FactoryEventKeepsItsText)
{
    CEvent e(EVT_USB_DEVICE_ERROR, 255, 4, "BuildDeviceList failed: x");
    std::unique_ptr<wxEvent> clone(e.Clone());
    const auto& c = static_cast<CEvent&>(*clone);
    EXPECT_EQ("BuildDeviceList failed: x", c.GetText());
    // 255 is the slot index used for errors that belong to no single device.
    EXPECT_EQ(255, c.GetSlotIndex());
    EXPECT_EQ(nullptr, c.GetSource());
    EXPECT_EQ(EVT_USB_DEVICE_ERROR, c.GetEventType());
}

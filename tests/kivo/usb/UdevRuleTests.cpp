// The udev rule that the README has users install: it must name the vendor id that the USB
// layer opens, or a normal user's program is refused every instrument.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "kivo/usb/Config.h"

TEST(UdevRule, GrantsTheVendorTheUsbLayerOpens)
{
    std::ifstream in(std::string(VASK_SOURCE_DIR) + "/packaging/udev/70-vask-instruments.rules");
    ASSERT_TRUE(in) << "packaging/udev/70-vask-instruments.rules is missing";
    char vendor[16];
    std::snprintf(vendor, sizeof vendor, "%04x", unsigned(Kivo::USB::kVendorId));
    int rules = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        ++rules;
        SCOPED_TRACE(line);
        EXPECT_NE(line.find("SUBSYSTEM==\"usb\""), std::string::npos);
        EXPECT_NE(line.find(std::string("ATTRS{idVendor}==\"") + vendor + "\""), std::string::npos);
        EXPECT_NE(line.find("TAG+=\"uaccess\""), std::string::npos);  // the user at the seat
    }
    EXPECT_EQ(rules, 1);
}

/*
 * Pins the values of constants shared across the library: texts, the generic product id, version
 * ranges and colours. It also checks that objects built at start-up, the checksum tables and
 * g_dummyHook, are usable by the time a test runs.
 */
#include <gtest/gtest.h>

#include "kivo/filestream/MetaData.h"
#include "kivo/filestream/SharedConstants.h"
#include "tumo/CRC.h"

using namespace Kivo::FileStream;

TEST(SharedConstants, TextsAreVerbatim)
{
    EXPECT_EQ(wxString("No detailed error information available (USB::CManager)."), kTextNoDetailedError);
    EXPECT_EQ(wxString("Instrument is not ready"), kTextInstrumentNotReady);
    EXPECT_EQ(wxString("Generic"), kGenericProductName);
    EXPECT_EQ(-2, kGenericProductId.modelId);
    EXPECT_EQ(-1, kGenericProductId.osVersion);
    EXPECT_EQ(-1, kGenericProductId.build);
    EXPECT_EQ(0, kGenericProductId.fileTransferVersion);
    EXPECT_EQ(0, kGenericProductId.keyboardVariant);
}

TEST(SharedConstants, FileSpecLabels)
{
    const struct {
        // A reference, so each row reads the shared constant itself and not a copy.
        const SFileSpecLabel& spec;
        const char* label;
        const char* code;
        int32_t lo, hi;
    } rows[] = {
        {kFileSpecPianoV5, "5.x", "vpno", 500, 599},     {kFileSpecPianoV6, "6.x", "vpno", 600, 699},
        {kFileSpecSampLibV1, "1.x", "vsmp", 0, 199},     {kFileSpecSampLibV2, "1.x or 2.x", "vsmp", 0, 299},
        {kFileSpecSampLibV3, "3.x", "vsmp3", 300, 399}, {kFileSpecSampLibV4, "4.x", "vsmp4", 400, 499},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(wxString(r.label), r.spec.label);
        EXPECT_EQ(wxString(r.code), r.spec.code) << r.label;
        EXPECT_EQ(r.lo, r.spec.minVersion) << r.label;
        EXPECT_EQ(r.hi, r.spec.maxVersion) << r.label;
    }
}

TEST(SharedConstants, ColoursTwoAndFiveAreEqualButSeparate)
{
    EXPECT_EQ(kSoundLibraryColour2, kSoundLibraryColour5);
    // Equal values do not make them one object, so the addresses are compared as well.
    EXPECT_NE(&kSoundLibraryColour2, &kSoundLibraryColour5);
    // The extra parentheses stop the macro from splitting the braced list at its commas.
    EXPECT_EQ((SRgba{221, 81, 74, 255}), kSoundLibraryColour3);
    EXPECT_EQ((SRgba{96, 96, 96, 255}), kSoundLibraryColour6);
    EXPECT_EQ((SRgba{0, 0, 0, 255}), kSoundLibraryColour1);
    EXPECT_EQ((SRgba{255, 255, 255, 255}), kSoundLibraryColour4);
}

TEST(SharedConstants, StartUpObjectsArePresentBeforeUse)
{
    // The checksum tables are ready before main() and the shared do-nothing
    // CRC source answers -1 without state.
    EXPECT_TRUE(Tumo::CRC::TablesReady());
    // Starting from 5 shows that the hook really writes -1, even though it returns 0 for success.
    int32_t crc = 5;
    EXPECT_EQ(0, g_dummyHook.ComputeCRC(&crc));
    EXPECT_EQ(-1, crc);
}

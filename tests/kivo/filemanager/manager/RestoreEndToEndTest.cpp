// The restore of missing sounds end to end: a library index and files served over HTTP by
// the test, the library engine over the real file manager and file cache, the real client
// against the simulated instrument, real conversions, on the manual clock.
#include <gtest/gtest.h>

#include "tests/kivo/filemanager/manager/RestoreEndToEndFixture.h"

namespace Kivo::FileManager::Testing {
namespace {

TEST_F(RestoreEndToEnd, UnknownNamesOnlyTheBox)
{
    Start({{"Strings.vsmp4", 1}});
    EXPECT_EQ(m_restore->Restore({{"Nowhere", kE2eSamples}}, {}, kE2eSamples), 0);
    Settle();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_text,
              "The following missing dependencies could not be found in the Sound Library \n\nNowhere\n");
    EXPECT_TRUE(m_server.Requests().empty());
    EXPECT_TRUE(Part(kE2eSamples).files.empty());
}

TEST_F(RestoreEndToEnd, DownloadsAndDataFolderFilesArriveAndInstrumentFilesAreSkipped)
{
    Serve("Strings.vsmp4", Version4("Strings.vsmp4", 2));
    Serve("Choir.vsmp4", Version4("Choir.vsmp4", 1));
    Serve("Organ.vsmp4", Version4("Organ.vsmp4", 1));
    // Bells is already in the data folder; Organ already on the instrument.
    WriteVersion4(DataFolder() / "Bells.vsmp4", 500);
    SimInstrument::SSimFile organ;
    organ.name = "Organ";
    organ.bytes.assign(100, 1);
    Part(kE2eSamples).files[{0, 0}] = organ;
    Start({{"Strings.vsmp4", 2}, {"Choir.vsmp4", 1}, {"Organ.vsmp4", 1}});

    EXPECT_EQ(m_restore->Restore({{"Bells", kE2eSamples},
                                  {"Choir", kE2eSamples},
                                  {"Organ", kE2eSamples},
                                  {"Strings", kE2eSamples}},
                                 {}, kE2eSamples),
              0);
    Settle();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(m_dialog.shown.empty());
    // Organ is fetched into the data folder but not sent again.
    EXPECT_EQ(m_server.Requests(),
              (std::vector<std::string>{"/lib/Choir.vsmp4", "/lib/Organ.vsmp4", "/lib/Strings.vsmp4"}));
    ASSERT_TRUE(OnInstrument(kE2eSamples, "Strings"));
    EXPECT_EQ(OnInstrument(kE2eSamples, "Strings")->bytes, FmTest::Payload(2 * 1024));
    EXPECT_EQ(OnInstrument(kE2eSamples, "Organ")->bytes, std::vector<uint8_t>(100, 1));
    EXPECT_TRUE(OnInstrument(kE2eSamples, "Choir"));
    EXPECT_TRUE(OnInstrument(kE2eSamples, "Bells"));
    EXPECT_EQ(Part(kE2eSamples).files.size(), 4u);
}

TEST_F(RestoreEndToEnd, ShortPartitionAsksBeforeDeleting)
{
    Serve("Strings.vsmp4", Version4("Strings.vsmp4", 64));
    for (int i = 0; i < 3; ++i) {
        SimInstrument::SSimFile old;
        old.name = "Old " + std::to_string(i);
        old.bytes.assign(8000, uint8_t(i));
        Part(kE2eSamples).files[{0, i}] = old;
    }
    Part(kE2eSamples).capacity = 5;  // 3 units used, 2 free: 64 KiB needs 9
    Start({{"Strings.vsmp4", 64}});
    for (int i = 0; i < 3; ++i) {
        CPartition::CFile* file = nullptr;
        ASSERT_EQ(m_manager.GetPartitionConst(kE2eSamples).GetFileAtLocation(SFileLocation(kE2eSamples, 0, i), file), 0);
        m_suggested->offers[kE2eSamples].push_back(*file);
    }

    m_prompt.m_prompt.m_answers = {wxNO};
    EXPECT_EQ(m_restore->Restore({{"Strings", kE2eSamples}}, {}, kE2eSamples), 3);
    ASSERT_EQ(m_dialog.shown.size(), 1u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_text, "Are you sure you want to delete these 3 samples?");
    EXPECT_EQ(m_owner.texts, std::vector<wxString>{"Delete cancelled"});
    Settle();
    EXPECT_EQ(Part(kE2eSamples).files.size(), 3u);

    // Yes deletes and goes on; the instrument grows so that the download fits after it.
    m_prompt.m_prompt.m_answers = {wxYES};
    Part(kE2eSamples).capacity = 16384;
    EXPECT_EQ(m_restore->Restore({{"Strings", kE2eSamples}}, {}, kE2eSamples), 0);
    Settle();
    EXPECT_EQ(Part(kE2eSamples).files.size(), 1u);
    EXPECT_TRUE(OnInstrument(kE2eSamples, "Strings"));
}

TEST_F(RestoreEndToEnd, MoreThanFourGiBFreeIsNotShort)
{
    Serve("Strings.vsmp4", Version4("Strings.vsmp4", 64));
    // 4 GiB + 8 KiB free: in 32 bits only 8 KiB, short of the 72 KiB the file takes.
    Part(kE2eSamples).capacity = 524289;
    Start({{"Strings.vsmp4", 64}});
    EXPECT_EQ(m_restore->GetRoom(kE2eSamples), 4ll * 1024 * 1024 * 1024 + 8192);
    EXPECT_EQ(m_restore->Restore({{"Strings", kE2eSamples}}, {}, kE2eSamples), 0);
    Settle();
    EXPECT_TRUE(m_dialog.shown.empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(OnInstrument(kE2eSamples, "Strings"));
}

TEST_F(RestoreEndToEnd, Version3SampleIsConvertedAndVersion4Arrives)
{
    Serve("Pad.vsmp3", Version3("Pad.vsmp3", 1));
    Start({{"Pad.vsmp3", 0}});
    EXPECT_EQ(m_restore->Restore({{"Pad", kE2eSamples}}, {}, kE2eSamples), 0);
    Settle();
    EXPECT_TRUE(Boxes().empty());  // quiet
    ASSERT_TRUE(OnInstrument(kE2eSamples, "Pad"));
    ASSERT_TRUE(std::filesystem::exists(DataFolder() / "Pad.vsmp4"));
    Kivo::Product::SSampleFilePeek peek;
    ASSERT_TRUE(m_model.m_peek.Peek(wxString::FromUTF8((DataFolder() / "Pad.vsmp4").string()), peek));
    EXPECT_EQ(peek.m_format, 4);
    // The instrument holds the converted file's body.
    const std::vector<uint8_t>& body = OnInstrument(kE2eSamples, "Pad")->bytes;
    const std::vector<uint8_t> converted = VaskTest::ReadBytes(DataFolder() / "Pad.vsmp4");
    ASSERT_FALSE(body.empty());
    EXPECT_NE(std::search(converted.begin(), converted.end(), body.begin(), body.end()), converted.end());
}

TEST_F(RestoreEndToEnd, RefusedTransferAndFailedDownload)
{
    WriteVersion4(DataFolder() / "Bells.vsmp4", 500);
    Start({{"Lost.vsmp4", 1}});
    // Lost is listed but not served: its download fails and nothing follows.
    EXPECT_EQ(m_restore->Restore({{"Lost", kE2eSamples}}, {}, kE2eSamples), 0);
    Settle();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Part(kE2eSamples).files.empty());

    m_library.m_refuse = true;
    EXPECT_EQ(m_restore->Restore({{"Bells", kE2eSamples}}, {}, kE2eSamples), 2);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].m_text, "Unable to restore Bells.vsmp4: the instrument refused it (5)");
    EXPECT_EQ(Boxes()[0].m_title, "Restore error");
}

}  // namespace
}  // namespace Kivo::FileManager::Testing

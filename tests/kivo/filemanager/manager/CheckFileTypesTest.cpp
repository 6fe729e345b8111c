/*
 * Checks which sets of local files CheckFileTypes refuses before a download, and with which code
 * and message. The test writes small files through the shared model, gathers them into a
 * collection and passes that with a destination of which only the partition is set. An accepted
 * set runs first, so a later refusal can be put down to the file added.
 */
#include <gtest/gtest.h>

#include "kivo/filemanager/manager/DownloadPlanner.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"

namespace Kivo::FileManager {
namespace {

using FmUtilTest::kProgram;

class CheckFileTypesTest : public ::testing::Test {
protected:
    int32_t Check(const CLocalFileCollection& files, wxString& text) { return CheckIn(kProgram, files, text); }
    int32_t CheckIn(int32_t partition, const CLocalFileCollection& files, wxString& text)
    {
        return CDownloadPlanner::CheckFileTypes(m_model.Ref(), files,
                                                Kivo::Protocol::FileTransfer::SFileLocation(partition, -1, -1), text);
    }

    FmUtilTest::CUtilModel m_model;
};

TEST_F(CheckFileTypesTest, RefusalsInTheirOrder)
{
    wxString text;
    const wxString good = m_model.Write("Lead.vt4p", "vt4p", 100);
    EXPECT_EQ(Check(m_model.Files({good}), text), ICommand::kSuccess);

    // An extension the partition does not take comes first.
    EXPECT_EQ(Check(m_model.Files({good, m_model.Write("Pad.vsmp", "vsmp", 410)}), text), ICommand::kWrongType);

    // Two types the partition takes, but not together.
    const wxString old = m_model.Write("Old.vsmp3", "vsmp", 310);
    const wxString fresh = m_model.Write("New.vsmp4", "vsmp", 410);
    // Emptied so that the message compared below can only come from this call.
    text.clear();
    EXPECT_EQ(CheckIn(FmUtilTest::kSampLib, m_model.Files({old, fresh}), text), ICommand::kNotAllowed);
    EXPECT_EQ(text, "The files you are trying to download are of different file types:\n Old.vsmp3, New.vsmp4.\n\n"
                    "Please make sure you download one file type at a time, and try again.");
    // One of the two files passes alone, so the refusal was about the mix.
    EXPECT_EQ(CheckIn(FmUtilTest::kSampLib, m_model.Files({fresh}), text), ICommand::kSuccess);

    // The same name in two folders.
    std::filesystem::create_directory(m_model.m_dir / "other");
    // The paths differ, but both files come down to the name "Lead" once folder and extension are
    // dropped.
    const wxString twin = m_model.Write("other/Lead.vt4p", "vt4p", 100);
    EXPECT_EQ(Check(m_model.Files({good, twin}), text), ICommand::kArgumentError);
    EXPECT_EQ(text, "The files your are trying to download contains a duplicate name: \"Lead\"");
}

}  // namespace
}  // namespace Kivo::FileManager

#include <gtest/gtest.h>

#include "kivo/filemanager/manager/DownloadPlanner.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"

namespace Kivo::FileManager {
namespace {

using FmUtilTest::kProgram;

class CheckFileTypesTest : public ::testing::Test {
protected:
    int32_t Check(const CLocalFileCollection& files, wxString& text)
    {
        return CDownloadPlanner::CheckFileTypes(m_model.Ref(), files,
                                                Kivo::Protocol::FileTransfer::SFileLocation(kProgram, -1, -1), text);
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

    // The same name in two folders.
    std::filesystem::create_directory(m_model.m_dir / "other");
    const wxString twin = m_model.Write("other/Lead.vt4p", "vt4p", 100);
    EXPECT_EQ(Check(m_model.Files({good, twin}), text), ICommand::kArgumentError);
    EXPECT_EQ(text, "The files your are trying to download contains a duplicate name: \"Lead\"");
}

}  // namespace
}  // namespace Kivo::FileManager

// The librarian's per-file texts over a command fake with catalogue partitions: missing
// dependencies, users, the selection mark and the category choices.
#include <gtest/gtest.h>

#include <cstring>

#include <wx/frame.h>

#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/view/logic/SelectionDependencies.h"
#include "kivo/filemanager/view/ui/LibrarianCtrl.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"

using namespace Kivo::FileManager::View;
using FmUtilTest::CFakeCommand;
using Kivo::Protocol::FileTransfer::CFile;
using Tumo::Protocol::FileTransfer::SDepSpec;

namespace {

// Takes the partition as a parameter because one test needs a record that points to a partition
// the instrument lacks.
SDepSpec NamedRecord(int32_t partition, const char* name)
{
    SDepSpec spec;
    spec.m_state = 0;
    spec.m_partition = partition;
    spec.m_mode = 0;
    spec.SetName(name, uint32_t(std::strlen(name)));
    return spec;
}

class LibrarianTexts : public ::testing::Test {
protected:
    LibrarianTexts()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "librarian texts", wxDefaultPosition, wxSize(900, 500));
        // The librarian sits in a panel so that the tests can disable its parent: in wxWidgets a
        // child of a disabled window counts as disabled itself.
        m_holder = new wxPanel(m_frame);
        m_librarian = new CLibrarianCtrl(m_holder);
        m_librarian->SetPartitionIndex(FmUtilTest::kSampLib);
        m_librarian->SetCommandEx(&m_model.m_command);
        m_pad = Add({FmUtilTest::kSampLib, 0, 0}, "Pad");
        m_unused = Add({FmUtilTest::kSampLib, 0, 1}, "Lonely");
        CFile program = CFakeCommand::MakeFile({FmUtilTest::kProgram, 0, 0}, "Strings");
        // "Pad" is in the sample partition and "Missing" is not, so this program has exactly one
        // dependency that cannot be found.
        program.SetDependencies({NamedRecord(FmUtilTest::kSampLib, "Pad"), NamedRecord(FmUtilTest::kSampLib, "Missing")});
        program.SetValidity(0);
        m_model.m_command.GetPartition(FmUtilTest::kProgram).AddFile(program);
        m_program = program;
    }
    ~LibrarianTexts() override
    {
        delete m_frame;
        CSelectionDependencies::Get().Clear();
    }
    CFile Add(const SFileLocation& at, const wxString& name)
    {
        CFile file = CFakeCommand::MakeFile(at, name);
        file.SetValidity(0);
        m_model.m_command.GetPartition(at.m_partition).AddFile(file);
        return file;
    }
    CItem Item(const CFile& file)
    {
        // The row is made by hand from the file and the list's row model, without filling the
        // list. m_isEmpty is cleared so that it counts as an occupied location.
        CItem item(file, &m_librarian->GetFileList()->GetRowModel());
        item.m_isEmpty = false;
        return item;
    }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    FmUtilTest::CUtilModel m_model;
    wxFrame* m_frame = nullptr;
    wxPanel* m_holder = nullptr;
    CLibrarianCtrl* m_librarian = nullptr;
    CFile m_pad;
    CFile m_unused;
    CFile m_program;
};

TEST_F(LibrarianTexts, DependencyTexts)
{
    wxString text;
    // Starts at a value no check expects, so a call that leaves the count unwritten is noticed.
    int32_t count = -1;
    m_librarian->GetDependencyText(text, Item(m_program), count);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(text.StartsWith("Not found: ")) << text;
    EXPECT_NE(text.Find(" - Missing"), wxNOT_FOUND) << text;
    // A dependency that is present must not be named in the list of missing ones.
    EXPECT_EQ(text.Find("Pad"), wxNOT_FOUND) << text;

    CFile failed = m_program;
    // The copy keeps its dependency records; validity 2 alone turns the text into the error, and
    // the count is 1 here too.
    failed.SetValidity(2);
    m_librarian->GetDependencyText(text, Item(failed), count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(text, "An error occured while retrieving dependencies.");

    // A record of a partition the instrument lacks: the split refuses the file.
    CFile unknown = m_program;
    unknown.SetDependencies({NamedRecord(30, "Far")});
    m_librarian->GetDependencyText(text, Item(unknown), count);
    EXPECT_EQ(text, "An error occured retrieving file info.");

    // An empty location, and a disabled panel, give nothing.
    CItem empty = Item(m_program);
    // The text still holds the previous message, so the empty result shows that the method clears
    // its output instead of leaving it alone.
    empty.m_isEmpty = true;
    m_librarian->GetDependencyText(text, empty, count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(text.empty());
    m_holder->Disable();
    m_librarian->GetDependencyText(text, Item(m_program), count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(text.empty());
}

TEST_F(LibrarianTexts, UsersAndSelectionTexts)
{
    wxString text;
    int32_t count = -1;
    m_librarian->GetUsersText(text, Item(m_pad), count);
    // One user gives a count without a text; a text is given only for the file without users.
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(text.empty());
    m_librarian->GetUsersText(text, Item(m_unused), count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(text, "Unused");

    m_librarian->GetSelectionText(text, Item(m_pad));
    EXPECT_TRUE(text.empty());
    // The selected program uses "Pad" but not "Lonely", so only the row of "Pad" gets the mark.
    // Before this call the same row had none.
    CSelectionDependencies::Get().Update(FmUtilTest::kProgram, {&m_program});
    m_librarian->GetSelectionText(text, Item(m_pad));
    EXPECT_EQ(text, "Included in current Program/Preset selection");
    m_librarian->GetSelectionText(text, Item(m_unused));
    EXPECT_TRUE(text.empty());

    m_holder->Disable();
    // The row that gave "Unused" above gives nothing once the parent panel is disabled.
    m_librarian->GetUsersText(text, Item(m_unused), count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(text.empty());
}

TEST_F(LibrarianTexts, CategoryChoicesForEveryBank)
{
    // Every bank shown: one empty choice.
    m_librarian->SelectBank(-1);
    // -1 is the key for every category, as it is the index for every bank.
    EXPECT_EQ(m_librarian->GetCategoryChoicePairs(), (std::vector<std::pair<wxString, int32_t>>{{wxString(), -1}}));
}

}  // namespace

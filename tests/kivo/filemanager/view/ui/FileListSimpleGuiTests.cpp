// The plain file list against partition models of a test instrument.
#include <gtest/gtest.h>

#include <cstring>

#include <wx/frame.h>

#include "kivo/filemanager/SniffedNames.h"
#include "kivo/filemanager/util/Dependency.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filemanager/view/ui/FileListSimple.h"
#include "kivo/filemanager/view/ui/ListColours.h"
#include "tests/kivo/filemanager/util/UtilTestModel.h"
#include "tests/support/GuiTestSupport.h"
#include "tumo/NameHash.h"

using namespace Kivo::FileManager;
using namespace Kivo::FileManager::View;
using namespace FmUtilTest;
using Kivo::Protocol::FileTransfer::SDepSpec;

namespace {

// Builds the reference a program holds to a sample, found by name. The length given to SetName
// leaves out the terminating zero, and m_reserved carries the MurmurHash2 of the same name, so the
// name and its hash always agree.
SDepSpec Named(int32_t partition, const char* name)
{
    SDepSpec spec;
    spec.m_state = Util::kDepNamed;
    spec.m_partition = partition;
    spec.m_mode = Util::kDepByName;
    spec.SetName(name, uint32_t(std::strlen(name)));
    spec.m_reserved = int32_t(Tumo::MurmurHash2(name));
    return spec;
}

// Reads one column from top to bottom, so a test can compare every row with a single expected
// vector. An empty list gives an empty vector.
std::vector<wxString> Column(wxListView& list, int column)
{
    std::vector<wxString> out;
    for (long i = 0; i < list.GetItemCount(); ++i)
        out.push_back(list.GetItemText(i, column));
    return out;
}

// Fixture with four samples and one program that uses two of them. The constructor body fills
// m_model, which works because all members are initialised before the body runs, although m_frame
// comes first.
class PlainFileList : public ::testing::Test {
protected:
    PlainFileList() : m_frame(new wxFrame(nullptr, wxID_ANY, "plain list", wxDefaultPosition, wxSize(700, 400)))
    {
        // Spreads the samples over two banks at locations 0 and 3: S0 is at (0, 0), S1 at (0, 3),
        // S2 at (1, 0) and S3 at (1, 3). The tests below use these places as literals.
        for (int i = 0; i < 4; ++i)
            Sample(i / 2, i % 2 * 3, wxString::Format("S%d", i));
        CFile program = CFakeCommand::MakeFile({kProgram, 0, 0}, "Prog");
        // Only S0 and S3 are referenced, which leaves S1 and S2 as samples without a user.
        program.SetDependencies({Named(kSampLib, "S0"), Named(kSampLib, "S3")});
        program.SetValidity(Kivo::Protocol::FileTransfer::kDepsRead);
        Partition(kProgram).AddFile(program);
        m_frame->Show();
    }
    ~PlainFileList() override { m_frame->Destroy(); }

    CPartition& Partition(int32_t index) { return m_model.m_command.GetPartition(index); }
    void Sample(int32_t bank, int32_t location, const wxString& name, int32_t size = 1000)
    {
        Partition(kSampLib).AddFile(CFile(SFileLocation(kSampLib, bank, location), name, 0, size,
                                          Kivo::FileStream::CTag("vsmp"), 0, 0, 300, 1, 0));
    }
    // The frame is the parent and so owns the list. Tests must not delete what they get here.
    CFileListSimple* Make(CFileListSimple::SOptions options)
    {
        auto* list = new CFileListSimple(m_frame, wxID_ANY, wxSize(600, 300), options, m_frame->GetFont());
        return list;
    }
    // Adds rows to the selection without clearing earlier ones. More than one row stays selected
    // only if the list allows multiple selection.
    void Select(wxListView& list, std::initializer_list<long> rows)
    {
        for (long r : rows)
            list.Select(r);
    }

    wxFrame* m_frame;
    VaskTest::CScratchDir m_dir;
    // Declaration order matters here: the file path is built from m_dir, and m_install refers to
    // m_names. Destruction runs the other way, so the service is withdrawn before the names go,
    // and the names before their directory.
    Util::CSniffedNames m_names{wxString::FromUTF8((m_dir.Path() / "sniffed_names.xml").string())};
    Kivo::TScopedService<Util::CSniffedNames> m_install{m_names};
    CUtilModel m_model;
};

TEST_F(PlainFileList, PartitionFillColumnsAndOrder)
{
    CFileListSimple::SOptions options(3);
    options.showBank = true;
    options.showSize = true;
    options.showCategory = true;
    options.showInfo = true;
    CFileListSimple* list = Make(options);
    // The column count does not depend on the options. A column that is switched off gets width 0,
    // as the next test checks for 5 and 7, so the indexes used in these tests stay fixed.
    ASSERT_EQ(list->GetColumnCount(), 8);
    const char* titles[] = {"", "Slot", "Bank", "Loc", "Name", "Size", "Category", "Info"};
    for (int c = 0; c < 8; ++c) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(c, item);
        EXPECT_EQ(item.GetText(), titles[c]) << c;
    }
    EXPECT_EQ(list->GetName(), "listCtrl");
    EXPECT_FALSE(list->HasFlag(wxLC_SINGLE_SEL));

    list->FillFromPartition(m_model.m_command, kSampLib);
    EXPECT_TRUE(list->IsFilled());
    EXPECT_EQ(Column(*list, 4), (std::vector<wxString>{"S0", "S1", "S2", "S3"})) << "location order";
    EXPECT_EQ(Column(*list, 2), (std::vector<wxString>{"Bank A", "Bank A", "Bank B", "Bank B"}));
    // Row 1 is S1, which no program refers to. Row 0 is S0, which Prog uses, so its info stays
    // blank.
    EXPECT_EQ(list->GetItemText(1, 7), "Not used by any program");
    EXPECT_EQ(list->GetItemText(0, 7), "");
    EXPECT_EQ(list->GetColumnWidth(1), 0);
    EXPECT_GT(list->GetColumnWidth(7), 0);

    // Users and dependencies of the program; then a partition fill hides the slot column again.
    auto* program = Kivo::Product::GetCurrentProduct()->GetPartition("Program");
    auto* sampLib = Kivo::Product::GetCurrentProduct()->GetPartition("Samp Lib");
    // Gives the program partition a dependency layout with slot labels. Its text "Zone" becomes
    // the title of column 1 in the fill below, and the two dependencies get the labels A and B.
    program->SetBundleAndDependencies({}, Kivo::Product::SDependencyLayout(sampLib, nullptr, 2, 1, "Zone", 1));
    CFile* prog = nullptr;
    ASSERT_EQ(Partition(kProgram).GetFileAtLocation({kProgram, 0, 0}, prog), 0);
    // The last argument chooses the direction: 0 lists what the file depends on, 1 lists the files
    // that use it.
    list->FillFromFile(*prog, m_model.m_command, 0);
    EXPECT_TRUE(list->HasSlotLabels());
    EXPECT_GT(list->GetColumnWidth(1), 0);
    EXPECT_EQ(Column(*list, 1), (std::vector<wxString>{"A", "B"})) << "the label of each position";
    wxListItem slot;
    slot.SetMask(wxLIST_MASK_TEXT);
    list->GetColumn(1, slot);
    EXPECT_EQ(slot.GetText(), "Zone");
    // Fills the same list again on purpose: the width set by the dependency fill must be taken
    // back, not just left alone.
    list->FillFromPartition(m_model.m_command, kSampLib);
    EXPECT_EQ(list->GetColumnWidth(1), 0) << "after a dependency fill showed it";
}

TEST_F(PlainFileList, InfoOffRunsNoLookUpAndHidesTheColumn)
{
    CFileListSimple::SOptions options(0);
    CFileListSimple* list = Make(options);
    EXPECT_TRUE(list->HasFlag(wxLC_SINGLE_SEL));
    int calls = 0;
    // Counts how often the list asks for users. Returning 0 means success, so a call would not
    // show up as an error, only in the counter.
    list->SetUsersLookup([&](const SFileLocation&, TLocations&) {
        ++calls;
        return 0;
    });
    list->FillFromPartition(m_model.m_command, kSampLib);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(list->GetColumnWidth(7), 0);
    EXPECT_EQ(list->GetColumnWidth(5), 0);
    // S1 is the row that would read "Not used by any program" with info on. Empty text shows that
    // the entry was never written, not merely hidden by the zero width.
    EXPECT_EQ(list->GetItemText(1, 7), "");
    EXPECT_FALSE(list->GetSelectedLocation().has_value()) << "nothing selected";
    std::vector<SFileLocation> none;
    list->GetSelectedLocations(none);
    EXPECT_TRUE(none.empty());
}

TEST_F(PlainFileList, SelectionSurvivesAPartitionRefresh)
{
    CFileListSimple::SOptions options(0);
    CFileListSimple* list = Make(options);
    // A list made with options(0) starts with single selection, so this has to come before two
    // rows are selected.
    list->EnableMultipleSelection(true);
    list->FillFromPartition(m_model.m_command, kSampLib);
    // Rows 1 and 3 are S1 and S3, at (0, 3) and (1, 3).
    Select(*list, {1, 3});
    std::vector<SFileLocation> before;
    list->GetSelectedLocations(before);
    ASSERT_EQ(before, (std::vector<SFileLocation>{{kSampLib, 0, 3}, {kSampLib, 1, 3}}));
    // The partition model is rebuilt under the open list: the rows answer the same places.
    Partition(kSampLib).ClearFiles();
    // Now the partition holds a file at (0, 0) only, and neither selected place exists in the
    // model. The answers can stay equal only if the rows keep their own locations instead of
    // asking the model again.
    Sample(0, 0, "Other");
    std::vector<SFileLocation> after;
    list->GetSelectedLocations(after);
    EXPECT_EQ(after, before);
    // With several rows selected, the single getter answers with the topmost one.
    EXPECT_EQ(list->GetSelectedLocation(), SFileLocation(kSampLib, 0, 3));
}

TEST_F(PlainFileList, DependencyRowsKnowTheirIndex)
{
    SDepSpec skipped = Named(kSampLib, "S1");
    // S1 does exist as a sample, so it is the partition of -1 that keeps this entry out of the
    // list, not a failed name search.
    skipped.m_partition = -1;
    CFile program = CFakeCommand::MakeFile({kProgram, 0, 4}, "Three");
    program.SetDependencies({Named(kSampLib, "S0"), skipped, Named(kSampLib, "Missing")});
    CFileListSimple::SOptions options(2);
    CFileListSimple* list = Make(options);
    list->FillFromFile(program, m_model.m_command, 0);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetColumnWidth(1), 0) << "no slot labels";
    list->Select(1);
    // Rows and dependency indexes differ once an entry is skipped: row 0 is index 0, row 1 is
    // index 2. Using the row number as an index would pick the skipped entry.
    EXPECT_EQ(list->GetSelectedDependencyIndex(), 2) << "the row after the skipped entry";
    EXPECT_EQ(list->GetItemText(1, 4), "Not found: Missing");
    // The same colour as entry 10 of the palette, checked in ListPalette below. A row that was not
    // found has an index but no location.
    EXPECT_EQ(list->GetItemBackgroundColour(1), wxColour(255, 224, 139));
    EXPECT_FALSE(list->GetSelectedLocation().has_value());
    list->Select(1, false);
    list->Select(0);
    EXPECT_EQ(list->GetSelectedDependencyIndex(), 0);
    EXPECT_EQ(list->GetSelectedLocation(), SFileLocation(kSampLib, 0, 0));
}

TEST_F(PlainFileList, UsersRowsAndFailures)
{
    CFile* s0 = nullptr;
    ASSERT_EQ(Partition(kSampLib).GetFileAtLocation({kSampLib, 0, 0}, s0), 0);
    CFileListSimple::SOptions options(0);
    CFileListSimple* list = Make(options);
    // Reports two users and still returns 3, an error. The list must remember the failure and show
    // the rows it was given. No program lies at (1, 7), while (0, 0) is Prog; the rows keep the
    // order of the lookup, so the broken one comes first.
    list->SetUsersLookup([](const SFileLocation&, TLocations& users) {
        users.push_back({kProgram, 1, 7});
        users.push_back({kProgram, 0, 0});
        return 3;
    });
    list->FillFromFile(*s0, m_model.m_command, 1);
    EXPECT_TRUE(list->HadLookupError());
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 4), "ERROR: refPart.GetFile failed");
    wxListItem icon;
    icon.SetId(0);
    // GetItem fills in only the fields named by the mask, so the image has to be requested.
    icon.SetMask(wxLIST_MASK_IMAGE);
    list->GetItem(icon);
    EXPECT_EQ(icon.GetImage(), 2);
    EXPECT_EQ(list->GetItemText(1, 4), "Prog");
}

TEST_F(PlainFileList, EmbeddedMode)
{
    CFileListSimple::SOptions options(1);
    CFileListSimple* list = Make(options);
    // This program has no dependencies, so the fill yields no rows and the list hides itself. The
    // next fill has to show it again.
    CFile lonely = CFakeCommand::MakeFile({kProgram, 0, 9}, "Lonely");
    list->FillFromFile(lonely, m_model.m_command, 0);
    EXPECT_FALSE(list->IsShown()) << "hidden while empty";
    CFile* s0 = nullptr;
    ASSERT_EQ(Partition(kSampLib).GetFileAtLocation({kSampLib, 0, 0}, s0), 0);
    list->FillFromFile(*s0, m_model.m_command, 1);
    EXPECT_TRUE(list->IsShown());
    EXPECT_FALSE(list->IsEnabled());
    wxRect last;
    ASSERT_TRUE(list->GetItemRect(list->GetItemCount() - 1, last));
    // GetBottom is the last pixel row inside the rectangle, hence the + 1: a last row ending at 59
    // needs a height of 60. The maximum height is pinned to the same value.
    EXPECT_EQ(list->GetSize().y, last.GetBottom() + 1);
    EXPECT_EQ(list->GetMaxSize().y, last.GetBottom() + 1);
    EXPECT_GE(list->GetColumnWidth(4), 50);
    EXPECT_FALSE(list->GetSelectedLocation().has_value());

    // A narrow list still keeps 50 pixels for the name.
    list->SetSize(wxSize(40, list->GetSize().y));
    list->FillFromFile(*s0, m_model.m_command, 1);
    // At a width of 40 the space left for the name is below the minimum, so the column is exactly
    // 50 and wider than the list itself.
    EXPECT_EQ(list->GetColumnWidth(4), 50);
}

TEST(ListPalette, ValuesAndScreenshotColours)
{
    const SListColours& palette = GetListColours();
    EXPECT_FALSE(palette.dark);
    EXPECT_EQ(palette.colours[10], wxColour(255, 224, 139));
    EXPECT_EQ(palette.colours[9], wxColour(255, 118, 118));
    EXPECT_EQ(palette.colours[0], wxColour(0, 0, 0));
    EXPECT_TRUE(palette.colours[11].IsOk());
    // Both calls must return the same object, so a reference to the palette can be kept and
    // compared by address.
    EXPECT_EQ(&GetListColours(), &palette);
}

}  // namespace

/*
 * Puts files into a map, has the list model turn them into rows, and reads back what a list would
 * show: cell texts, column widths, row attributes, sort order and which commands a selection
 * permits. View settings and options go to the model before SetFiles builds the rows; later calls
 * switch queue mode, highlight or enabled state on the rows already there. The fake owner supplies
 * dependency and user counts, marks and the size unit. Rows are addressed by index, so the
 * expectations depend on the order in which files are listed.
 */
#include <gtest/gtest.h>

#include "ListFixtures.h"
#include "kivo/product/Check.h"

using namespace ListTest;

namespace {

class FileListModelTest : public ::testing::Test {
protected:
    // Two banks of ten locations give twenty rows when empty locations are listed, so row r is
    // bank r / 10, location r % 10. The formatter makes cell texts predictable, such as "B1" and
    // "L9".
    FileListModelTest()
    {
        view.m_formatter = &formatter;
        list.SetView(view);
        options.banks = {{0, 10}, {1, 10}};
        list.SetOptions(options);
    }
    ~FileListModelTest() override { files.DeleteAll(); }
    // Hands changed settings to the model again. Rows come from SetFiles, so a change of banks
    // needs that call afterwards.
    void Apply()
    {
        list.SetView(view);
        list.SetOptions(options);
    }

    CTextFormatter formatter;
    CFakeOwner owner;
    SViewSettings view;
    SListOptions options;
    CFileListModel list{&owner};
    CFileMap files;
};

TEST_F(FileListModelTest, OrganiseModeFillsEmptyLocations)
{
    Put(files, MakeFile("one", 0, 2));
    Put(files, MakeFile("two", 1, 0));
    Put(files, MakeFile("three", 1, 9));
    // The second argument asks for rows for empty locations too; the third says that a filter is
    // active and overrides it.
    list.SetFiles(files, true, false);
    ASSERT_EQ(list.GetRowCount(), 20u);
    int empty = 0;
    for (size_t r = 0; r < 20; ++r) {
        const CItem* item = list.GetRow(r);
        EXPECT_EQ(item->GetBank(), int32_t(r / 10));
        EXPECT_EQ(item->GetLocation(), int32_t(r % 10));
        if (!item->m_isEmpty)
            continue;
        ++empty;
        EXPECT_EQ(item->GetPartition(), kPartition);
        EXPECT_EQ(list.GetCellText(r, 0), wxString::Format("B%d", int(r / 10)));
        EXPECT_EQ(list.GetCellText(r, 1), wxString::Format("L%d", int(r % 10)));
        for (int32_t c = 2; c < 10; ++c)
            EXPECT_EQ(list.GetCellText(r, c), "") << r << " " << c;
    }
    EXPECT_EQ(empty, 17);

    list.SetFiles(files, true, true);
    EXPECT_EQ(list.GetRowCount(), 3u) << "a filter lists only the files";
    list.SetFiles(files, false, false);
    EXPECT_EQ(list.GetRowCount(), 3u);

    // Bank 1 is no longer among the options, yet its files "two" and "three" still get rows; "one"
    // takes one of the 1024 locations.
    options.banks = {{0, 5000}};
    Apply();
    list.SetFiles(files, true, false);
    EXPECT_EQ(list.GetRowCount(), 1024u + 2) << "a bank's locations are clamped to 1024";
}

TEST_F(FileListModelTest, FourLocationFilesGetContinuationRows)
{
    view.SetFlag(SViewSettings::kSpansLocations, true);
    view.SetFlag(SViewSettings::kInfoColumn, true);
    view.SetFlag(SViewSettings::kCategoryColumn, true);
    options.showDate = true;
    Apply();
    // Four locations from 5 on are rows 5 to 8. The continuation rows stand in for empty ones, so
    // the count stays 20.
    Put(files, MakeFile("wide", 0, 5, 100, 0, 4, 1000000, 3, 7));
    list.SetFiles(files, true, false);
    ASSERT_EQ(list.GetRowCount(), 20u);
    EXPECT_TRUE(list.GetRow(5)->m_isSpanHead);
    for (size_t r = 6; r <= 8; ++r) {
        const CItem* item = list.GetRow(r);
        EXPECT_TRUE(item->m_isContinuation);
        EXPECT_EQ(item->m_headLocation, 5);
        EXPECT_EQ(list.GetCellText(r, 0), "B0");
        EXPECT_EQ(list.GetCellText(r, 1), wxString::Format("L%d", int(r)));
        EXPECT_EQ(list.GetCellText(r, 2), "wide");
        EXPECT_EQ(list.GetCellText(r, 3), "I:wide");
        for (int32_t c = 4; c < 10; ++c)
            EXPECT_EQ(list.GetCellText(r, c), "") << r << " " << c;
    }
    EXPECT_EQ(list.GetCellText(5, 4), "V7");
    EXPECT_EQ(list.GetCellText(5, 5), "C3");
    EXPECT_TRUE(list.GetRow(9)->m_isEmpty);

    // Selecting a continuation row selects the head and its other rows.
    std::vector<size_t> added = list.CompleteSpanSelection({7});
    // Row 7 is not in the result because it is selected already; the sort makes the comparison
    // independent of the order returned.
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<size_t>{5, 6, 8}));
    EXPECT_TRUE(list.CompleteSpanSelection({5, 6, 7, 8}).empty());
    // Only the head counts as a file for locations and sizes.
    EXPECT_EQ(list.GetLocations({5, 6, 7, 8, 9}, true), (std::vector<SFileLocation>{{kPartition, 0, 5}}));
    // With false an empty row counts too, so rows 5 and 9 give two locations.
    EXPECT_EQ(list.GetLocations({5, 9}, false).size(), 2u);
}

TEST_F(FileListModelTest, ColumnWidthsAndVetoes)
{
    // A width of 0 hides a column. The bank column disappears when one bank is shown or with
    // hideBank; the date column needs both its view flag and the option, while the info and
    // category flags alone open columns 3 and 5.
    struct SCase {
        const char* what;
        bool showingAll, hideBank, hideSize, showDate, dateFlag, infoFlag, categoryFlag;
        std::array<int32_t, 10> widths;
    } const cases[] = {
        {"all banks", true, false, false, false, false, false, false, {105, 80, 190, 0, 70, 0, 65, 0, 300, 0}},
        {"one bank", false, false, false, false, false, false, false, {0, 80, 190, 0, 70, 0, 65, 0, 300, 0}},
        {"hideBank", true, true, true, false, false, false, false, {0, 80, 190, 0, 70, 0, 0, 0, 300, 0}},
        {"date needs both", true, false, false, true, false, true, true, {105, 80, 190, 80, 70, 100, 65, 0, 300, 0}},
        {"date shown", true, false, false, true, true, false, false, {105, 80, 190, 0, 70, 0, 65, 105, 300, 0}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        owner.showingAll = c.showingAll;
        options.hideBank = c.hideBank;
        options.hideSize = c.hideSize;
        options.showDate = c.showDate;
        view.SetFlag(SViewSettings::kDateColumn, c.dateFlag);
        view.SetFlag(SViewSettings::kInfoColumn, c.infoFlag);
        view.SetFlag(SViewSettings::kCategoryColumn, c.categoryFlag);
        Apply();
        for (int32_t col = 0; col < 10; ++col) {
            EXPECT_EQ(list.GetColumnWidth(col), c.widths[size_t(col)]) << col;
            // Columns 3 and 9 can be 0 wide as well, but are not held at that width.
            const bool vetoable = col == 0 || col == 5 || col == 6 || col == 7;
            EXPECT_EQ(list.IsResizeVetoed(col), vetoable && c.widths[size_t(col)] == 0) << col;
        }
    }
}

TEST_F(FileListModelTest, CellAndStatusTexts)
{
    view.SetFlag(SViewSettings::kDependencyTexts, true);
    Apply();
    // A size of 1 is rounded up to one unit, 4096; a size of -1 leaves the cell empty.
    owner.unit = 4096;
    owner.dependencies["deps"] = 2;
    owner.marks["marked"] = "*";
    // One character outside ASCII in the name is enough to add the substitute sentence to the
    // status, after a comma when other text precedes it.
    const wxString nonAscii = wxString::FromUTF8("caf\xC3\xA9");
    Put(files, MakeFile("plain", 0, 0, 1));
    Put(files, MakeFile("deps", 0, 1));
    Put(files, MakeFile("marked", 0, 2));
    Put(files, MakeFile(nonAscii, 0, 3, 100, 2));
    Put(files, MakeFile("nosize", 0, 4, -1));
    // Validity s lands on row 4 + s: the five files of bank 0 fill rows 0 to 4, then bank 1 starts
    // with "state1" on row 5.
    for (int32_t s = 1; s <= 9; ++s)
        Put(files, MakeFile(wxString::Format("state%d", s), 1, s, 100, s));
    list.SetFiles(files, false, false);

    EXPECT_EQ(list.GetCellText(0, 6), "4096 B") << "rounded by the owner";
    EXPECT_EQ(list.GetCellText(4, 6), "");
    EXPECT_EQ(list.GetCellText(0, 8), "");
    EXPECT_EQ(list.GetCellText(1, 8), "2 deps");
    EXPECT_EQ(list.GetCellText(2, 8), "* ");
    EXPECT_EQ(list.GetCellText(3, 8), "Broken - Invalid checksum, Please Substitute this file with a new one from " +
                                          Kivo::Product::kMakerWebAddress + ".");
    EXPECT_EQ(list.GetCellText(0, 4), "V1");
    EXPECT_EQ(list.GetCellText(0, 9), "");
    EXPECT_EQ(list.GetCellText(0, 10), "err col");
    EXPECT_EQ(list.GetCellText(0, -1), "err col");
    EXPECT_EQ(list.GetCellText(list.GetRowCount(), 0), "err item");
    const char* states[] = {"Unknown file status",     "Broken - Invalid checksum", "Unsupported version",
                            "Unsupported type",        "Unsupported format",        "Name error",
                            "Memory pool is exhausted", "Unknown state",            "Unknown state"};
    for (int32_t s = 1; s <= 9; ++s)
        EXPECT_EQ(list.GetCellText(size_t(4 + s), 8), states[s - 1]) << s;

    // A name-only non-ASCII file gets the sentence without a leading comma.
    CFile alone = MakeFile(nonAscii, 0, 0, 1);
    CItem row(alone, &list.GetRowModel());
    view.SetFlag(SViewSettings::kDependencyTexts, false);
    Apply();
    EXPECT_EQ(list.GetStatusText(row),
              "Please Substitute this file with a new one from " + Kivo::Product::kMakerWebAddress + ".");
}

TEST_F(FileListModelTest, TransferFlagsAndCompleted)
{
    CFile queued = MakeFile("q", 0, 0);
    queued.SetTransferFlag(1);
    CFile loading = MakeFile("d", 0, 1);
    loading.SetTransferFlag(3);
    loading.SetProgress(42);
    Put(files, queued);
    Put(files, loading);
    list.SetFiles(files, false, false);
    EXPECT_EQ(list.GetCellText(0, 8), "Queued");
    EXPECT_EQ(list.GetCellText(1, 8), "Downloading... (42%)");
    // The download ends: the fresh file has no flag and reads "Completed".
    CFile done = MakeFile("d", 0, 1);
    // The result is the row that took the new file, or -1 when no row matches, as for bank 5,
    // location 5.
    EXPECT_EQ(list.UpdateFile(done), 1);
    EXPECT_EQ(list.GetCellText(1, 8), "Completed");
    EXPECT_EQ(list.UpdateFile(MakeFile("x", 5, 5)), -1);

    // Disabled: flags do not show and nothing is cached.
    list.SetEnabled(false);
    CItem fresh(MakeFile("q", 0, 0), &list.GetRowModel());
    fresh.SetTransferFlag(1);
    EXPECT_EQ(list.GetStatusText(fresh), "");
    EXPECT_FALSE(fresh.m_statusCached);
}

TEST_F(FileListModelTest, AttributePrecedence)
{
    view.SetFlag(SViewSettings::kDependencyTexts, true);
    Apply();
    owner.dependencies["deps"] = 1;
    owner.dependencies["error"] = 1;
    owner.dependencies["marked"] = 1;
    owner.marks["marked"] = "*";
    owner.marks["error"] = "*";
    // The files overlap on purpose of the ranking: "error" also has a mark and a dependency,
    // "marked" also a dependency. That makes the order error, mark, dependencies visible.
    Put(files, MakeFile("plain", 0, 0));
    Put(files, MakeFile("error", 0, 1, 100, 9));
    Put(files, MakeFile("marked", 0, 2));
    Put(files, MakeFile("deps", 0, 3));
    CFile queued = MakeFile("queued", 0, 4);
    queued.SetTransferFlag(1);
    Put(files, queued);
    options.banks = {{0, 6}};
    Apply();
    list.SetFiles(files, true, false);
    ASSERT_EQ(list.GetRowCount(), 6u);

    const std::vector<ERowAttr> normal = {ERowAttr::kNormal, ERowAttr::kError, ERowAttr::kMarked,
                                          ERowAttr::kDependencies, ERowAttr::kNormal, ERowAttr::kNormal};
    for (size_t r = 0; r < 6; ++r)
        EXPECT_EQ(list.GetAttribute(r), normal[r]) << r;

    list.SetDownloadQueueMode(true);
    EXPECT_EQ(list.GetAttribute(4), ERowAttr::kQueued);
    EXPECT_EQ(list.GetAttribute(0), ERowAttr::kNotQueued);
    EXPECT_EQ(list.GetAttribute(5), ERowAttr::kNormal) << "an empty row";
    EXPECT_EQ(list.GetAttribute(1), ERowAttr::kError) << "errors come before queue marks";

    // Row 1 had an error and row 3 has a dependency; the highlight outranks both.
    list.SetHighlight(1, 3);
    EXPECT_EQ(list.GetAttribute(0), ERowAttr::kNotQueued);
    EXPECT_EQ(list.GetAttribute(1), ERowAttr::kMarked);
    EXPECT_EQ(list.GetAttribute(5), ERowAttr::kNormal);
    EXPECT_EQ(list.GetAttribute(3), ERowAttr::kMarked);
    EXPECT_EQ(list.GetAttribute(4), ERowAttr::kQueued);

    // Leaving is gradual: the flagged row keeps its mark while the leave is pending, but the file
    // without a flag loses its own at once.
    list.SetDownloadQueueMode(false);
    EXPECT_TRUE(list.IsLeaveQueuePending());
    EXPECT_EQ(list.GetAttribute(4), ERowAttr::kQueued) << "still marked while leaving";
    EXPECT_EQ(list.GetAttribute(0), ERowAttr::kNormal);

    // Disabled comes before everything else, the highlight and the pending queue mark included.
    list.SetEnabled(false);
    for (size_t r = 0; r < 6; ++r)
        EXPECT_EQ(list.GetAttribute(r), ERowAttr::kDisabled);
}

TEST_F(FileListModelTest, StatusSortWaitsForEnable)
{
    Put(files, MakeFile("a", 0, 0, 100, 3));
    Put(files, MakeFile("b", 0, 1, 100, 0));
    Put(files, MakeFile("c", 0, 2, 100, 1));
    list.GetRowModel().SetSort(CRowModel::kStatus, false);
    // The status sort is put off: the result says so and the rows stay as filled. SetEnabled(true)
    // then returns true to tell the caller that Sort is due, and false once that is done.
    const auto result = list.SetFiles(files, false, false);
    EXPECT_TRUE(result.sortPending);
    EXPECT_EQ(Names(list), (std::vector<wxString>{"a", "b", "c"})) << "fill order until Enable";
    EXPECT_TRUE(list.SetEnabled(true));
    list.Sort();
    EXPECT_EQ(Names(list), (std::vector<wxString>{"b", "c", "a"}));
    EXPECT_FALSE(list.SetEnabled(true));

    list.GetRowModel().SetSort(CRowModel::kName, false);
    // Sets column and direction itself and sorts at once, replacing the name sort.
    list.SortByStatus();
    EXPECT_EQ(list.GetRowModel().GetColumn(), CRowModel::kStatus);
    EXPECT_TRUE(list.GetRowModel().IsDescending());
    EXPECT_EQ(Names(list), (std::vector<wxString>{"a", "c", "b"}));
    EXPECT_EQ(list.GetHeaderText("", CRowModel::kStatus), wxString::FromUTF8("\u25BE"));
    // A first click on another column shows the down arrow, the one used for descending order; a
    // second click on the same column turns it round.
    list.ClickColumn(CRowModel::kName);
    EXPECT_EQ(list.GetHeaderText("Name", CRowModel::kName), wxString::FromUTF8("Name\u25BE"));
    list.ClickColumn(CRowModel::kName);
    EXPECT_EQ(list.GetHeaderText("Name", CRowModel::kName), wxString::FromUTF8("Name\u25B4"));
    EXPECT_EQ(list.GetHeaderText("Size", CRowModel::kSize), "Size");
}

TEST_F(FileListModelTest, OrganiseModeStartsWithLocationOrder)
{
    Put(files, MakeFile("z", 0, 0));
    Put(files, MakeFile("a", 0, 1));
    // The second argument means descending, hence "z" before "a". Listing empty locations later
    // replaces this choice with ascending locations.
    list.GetRowModel().SetSort(CRowModel::kName, true);
    list.SetFiles(files, false, false);
    EXPECT_EQ(Names(list), (std::vector<wxString>{"z", "a"}));
    options.banks = {{0, 2}};
    Apply();
    list.SetFiles(files, true, false);
    EXPECT_EQ(list.GetRowModel().GetColumn(), CRowModel::kLocation);
    EXPECT_FALSE(list.GetRowModel().IsDescending());
}

TEST_F(FileListModelTest, SelectionTests)
{
    view.SetFlag(SViewSettings::kUsedByOthers, true);
    Apply();
    owner.users["used"] = 2;
    Put(files, MakeFile("used", 0, 0));
    Put(files, MakeFile("free", 0, 1));
    CFile loading = MakeFile("loading", 0, 2);
    loading.SetTransferFlag(3);
    Put(files, loading);
    options.banks = {{0, 4}};
    Apply();
    list.SetFiles(files, true, false);

    // Row 3 is an empty slot. It may be part of a deletion but cannot be the whole of it.
    EXPECT_TRUE(list.CanDeleteSelection({0, 3}));
    EXPECT_FALSE(list.CanDeleteSelection({3}));
    EXPECT_FALSE(list.CanDeleteSelection({}));
    EXPECT_TRUE(list.CanDeleteSelection({2}));
    // Relinking is refused once "free", which has no users, is in the selection; substituting does
    // not ask for users.
    EXPECT_TRUE(list.CanRelinkSelection({0}));
    EXPECT_FALSE(list.CanRelinkSelection({1})) << "no users";
    EXPECT_FALSE(list.CanRelinkSelection({0, 1}));
    EXPECT_TRUE(list.CanSubstituteSelection({1}));
    EXPECT_FALSE(list.CanSubstituteSelection({3}));
    list.SetDownloadQueueMode(true);
    // The downloading row blocks deletion in queue mode, though it could be deleted outside it.
    EXPECT_FALSE(list.CanDeleteSelection({0, 2}));
    EXPECT_TRUE(list.CanDeleteSelection({0}));
    EXPECT_FALSE(list.CanRelinkSelection({0}));
    EXPECT_FALSE(list.CanSubstituteSelection({1}));
}

TEST_F(FileListModelTest, SelectedSizeIsSixtyFourBit)
{
    // Three files near 2 GiB: the sum passes 4 GiB.
    Put(files, MakeFile("a", 0, 0, 0x7FFFFFF0));
    Put(files, MakeFile("b", 0, 1, 0x7FFFFFF0));
    Put(files, MakeFile("c", 0, 2, 0x7FFFFFF0));
    list.SetFiles(files, false, false);
    owner.unit = 4096;
    // Each size is rounded up to 0x80000000 and the sum is 0x180000000; in 32 bits it would wrap
    // to 0x80000000. The cast makes the expected product 64 bits wide as well.
    EXPECT_EQ(list.GetSelectedSize({0, 1, 2}), 3 * uint64_t(0x80000000));
    owner.unit = 0;
    EXPECT_EQ(list.GetSelectedSize({0, 1, 2}), 3 * uint64_t(0x7FFFFFF0)) << "unit 0 rounds nothing";
}

TEST(FileListLoadKeys, NextRow)
{
    // Moving down starts after the last selected row and moving up before the first: {2, 4} gives
    // 5 or 1. The second argument counts when nothing is selected, and -1 means there is no row to
    // go to.
    EXPECT_EQ(CFileListModel::NextLoadRow({2, 4}, 0, true, 10), 5);
    EXPECT_EQ(CFileListModel::NextLoadRow({2, 4}, 0, false, 10), 1);
    EXPECT_EQ(CFileListModel::NextLoadRow({9}, 0, true, 10), -1);
    EXPECT_EQ(CFileListModel::NextLoadRow({0}, 0, false, 10), -1);
    EXPECT_EQ(CFileListModel::NextLoadRow({}, 3, true, 10), 4);
    EXPECT_EQ(CFileListModel::NextLoadRow({}, -1, true, 10), -1);
}

}  // namespace

namespace {

// The Date column in the C locale and UTC; empty without the flag, the option or a time.
TEST_F(FileListModelTest, DateColumn)
{
    const char* oldTz = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    // The time is in milliseconds: 1000000 is 1000 seconds, or 16 minutes 40 seconds after the
    // start of 1970. A time of 0 counts as unset.
    Put(files, MakeFile("dated", 0, 0, 100, 0, 1, 1000000));
    Put(files, MakeFile("undated", 0, 1, 100, 0, 1, 0));
    struct SCase {
        bool flag, option;
        const char* dated;
    } const cases[] = {{true, true, "Thu Jan  1 00:16:40 1970"}, {false, true, ""}, {true, false, ""}};
    for (const SCase& c : cases) {
        view.SetFlag(SViewSettings::kDateColumn, c.flag);
        options.showDate = c.option;
        Apply();
        list.SetFiles(files, false, false);
        EXPECT_EQ(list.GetCellText(0, 7), c.dated);
        EXPECT_EQ(list.GetCellText(1, 7), "");
    }
    // Restores the process-wide zone for tests that run later, and tells an unset TZ from an empty
    // one. The expectations above are non-fatal, so this point is reached after a mismatch too.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace

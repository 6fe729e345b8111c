// The bank list's rows and the librarian's rules: shown banks, page rounding, bank
// selector entries and order, filters, slot layout, duplicate walk and question texts.

#include <gtest/gtest.h>

#include "ListFixtures.h"
#include "kivo/filemanager/view/logic/BankListModel.h"
#include "kivo/filemanager/view/logic/LibrarianRules.h"
#include "kivo/filemanager/view/logic/SelectionDependencies.h"

namespace {

using namespace Kivo::FileManager::View;
using Kivo::FileManager::SPartitionInfo;
using ListTest::kPartition;
using ListTest::MakeFile;
using ListTest::Put;

using ListTest::CFileMapOwner;
using Tumo::Protocol::FileTransfer::SDepSpec;

// Makes one bank for each count, labelled from "Bank A" on. The counts must not outnumber the
// entries of m_banks.
SPartitionInfo Banks(std::vector<uint32_t> counts)
{
    SPartitionInfo info;
    info.m_name = "Samp Lib";
    info.m_bankCount = int32_t(counts.size());
    for (size_t i = 0; i < counts.size(); ++i) {
        info.m_banks[i].SetLocationCount(counts[i]);
        info.m_banks[i].SetLabel(wxString::Format("Bank %c", char('A' + i)));
    }
    return info;
}

TEST(BankListModelTest, BankAndCategoryForms)
{
    CBankListModel model;
    CFileMapOwner files;
    Put(files, MakeFile("a", 0, 0));
    Put(files, MakeFile("b", 2, 1));
    // Fill returns true when it rebuilt the rows. Four banks give five rows, the last being "All",
    // so SelectionFor accepts 4 and answers -1 for 5.
    EXPECT_TRUE(model.Fill(Banks({8, 8, 8, 8}), files, {}));
    EXPECT_EQ(model.GetTitle(), "Bank");
    EXPECT_EQ(model.GetRows(), (std::vector<wxString>{"Bank A", "Bank B", "Bank C", "Bank D", "All"}));
    EXPECT_TRUE(model.GetRowKeys().empty());
    EXPECT_EQ(model.SelectionFor(4), 4);
    EXPECT_EQ(model.SelectionFor(5), -1);
    EXPECT_EQ(model.SelectionFor(-1), -1);

    // The same files again: nothing rebuilt. A file moved to another bank: rebuilt.
    EXPECT_FALSE(model.Fill(Banks({8, 8, 8, 8}), files, {}));
    // The number of files is unchanged, but the counts per bank go from 1, 0, 1, 0 to 0, 1, 1, 0;
    // comparing totals would miss it.
    CFileMapOwner moved;
    Put(moved, MakeFile("a", 1, 0));
    Put(moved, MakeFile("b", 2, 1));
    EXPECT_TRUE(model.Fill(Banks({8, 8, 8, 8}), moved, {}));
    EXPECT_EQ(model.GetCounts(), (std::vector<int32_t>{0, 1, 1, 0}));

    // One bank with library categories.
    std::vector<SLibraryBankRow> library;
    for (int i = 0; i < 6; ++i)
        library.push_back({wxString::Format("Cat %d", i), (i + 1) << 16 | 2});
    // A single bank with library rows lists categories instead of banks; the row keys run parallel
    // to the rows, with -1 for "All".
    CBankListModel one;
    EXPECT_TRUE(one.Fill(Banks({100}), files, library));
    EXPECT_EQ(one.GetTitle(), "Category");
    EXPECT_EQ(one.GetRows().size(), 7u);
    EXPECT_EQ(one.GetRows().back(), "All");
    EXPECT_EQ(one.GetRowKeys(),
              (std::vector<int32_t>{0x10002, 0x20002, 0x30002, 0x40002, 0x50002, 0x60002, -1}));

    CBankListModel plain;
    EXPECT_TRUE(plain.Fill(Banks({100}), files, {}));
    EXPECT_EQ(plain.GetTitle(), "Bank");
    EXPECT_EQ(plain.GetRows(), (std::vector<wxString>{"Bank A", "All"}));
}

// Banks 5 and -1 lie outside the two banks, so using them as an index into the counts would leave
// the array. Those files are passed over and "c" alone is counted.
TEST(BankListModelTest, FilesOutsideTheBanksAreNotCounted)
{
    CBankListModel model;
    CFileMapOwner files;
    Put(files, MakeFile("a", 5, 0));
    Put(files, MakeFile("b", -1, 0));
    Put(files, MakeFile("c", 1, 0));
    EXPECT_TRUE(model.Fill(Banks({4, 4}), files, {}));
    EXPECT_EQ(model.GetCounts(), (std::vector<int32_t>{0, 1}));
}

// A negative selection shows everything. With several banks so does the number of banks, the index
// of the "All" row. With one bank the selection is compared with the number of keys instead: 7 of
// 7 is all, 6 is not, and 0 is all when there are no keys.
TEST(LibrarianRulesTest, ShowingAllAndPageRounding)
{
    struct SCase {
        int32_t selected, banks;
        size_t keys;
        bool all;
    } cases[] = {
        {-1, 4, 0, true}, {-2, 4, 0, true}, {4, 4, 0, true}, {3, 4, 0, false}, {0, 4, 0, false},
        {2, 2, 0, true}, {7, 1, 7, true}, {6, 1, 7, false}, {1, 1, 0, false}, {0, 1, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsShowingAll(c.selected, c.banks, c.keys), c.all) << c.selected << " " << c.banks;

    EXPECT_EQ(RoundToPage(1, 4096, 0), 4096u);
    EXPECT_EQ(RoundToPage(4096, 4096, 0), 4096u);
    EXPECT_EQ(RoundToPage(4097, 4096, 0), 8192u);
    // The third argument is added before rounding: 4000 + 100 is 4100, which needs two pages of
    // 4096. A page size of 0 turns the rounding off.
    EXPECT_EQ(RoundToPage(4000, 4096, 100), 8192u);
    EXPECT_EQ(RoundToPage(4000, 0, 100), 4100u);
}

TEST(LibrarianRulesTest, BankEntryKeepsAtLeastOneBlank)
{
    // Every character 7 pixels wide.
    const auto measure = [](const wxString& text) { return int32_t(text.length() * 7); };
    // 200 - 14 ("AB") - 56 ("3 sound"+"s") - 24 = 106 -> 15 blanks.
    EXPECT_EQ(FormatBankEntry("AB", 3, "sound", measure, 200, 300, 24), "AB" + wxString(15, ' ') + "3 sounds");
    // A zero width takes the fallback.
    EXPECT_EQ(FormatBankEntry("AB", 3, "sound", measure, 0, 200, 24), "AB" + wxString(15, ' ') + "3 sounds");
    // A label wider than the selector still gets one blank.
    EXPECT_EQ(FormatBankEntry(wxString(40, 'x'), 3, "sound", measure, 100, 200, 24),
              wxString(40, 'x') + " 3 sounds");
    // Blanks that measure 0 pixels would mean dividing by zero, so the count falls back to one.
    EXPECT_EQ(BankEntryBlankCount(100, 10, 10, 0, 0), 1);
}

TEST(LibrarianRulesTest, BankOrder)
{
    CBankOrder order;
    EXPECT_EQ(order.ToBank(2, 8), 2);
    const uint32_t values[8] = {3, 2, 1, 0, 5, 4, 7, 6};
    // Eight values are passed but six are kept: position 0 goes to bank 3, while position 6
    // ignores the 7 given for it.
    order.Set(values, 8);
    EXPECT_TRUE(order.IsActive());
    EXPECT_EQ(order.GetValues().size(), 6u);
    EXPECT_EQ(order.ToBank(0, 8), 3);
    EXPECT_EQ(order.ToBank(5, 8), 4);
    EXPECT_EQ(order.ToBank(6, 8), 6);  // beyond six: the bank itself
    // Indexes that are no bank, such as an "All" row at 8 or a negative selection, pass through
    // unchanged.
    EXPECT_EQ(order.ToBank(8, 8), 8);
    EXPECT_EQ(order.ToBank(-2, 8), -2);
    // The inverse lookup: bank 3 is found at position 0, and bank 7, not among the six kept,
    // retains its own number.
    EXPECT_EQ(order.ToPosition(3, 8), 0);
    EXPECT_EQ(order.ToPosition(7, 8), 7);
    order.Set(values, 0);
    EXPECT_FALSE(order.IsActive());
    order.Set(nullptr, 4);
    EXPECT_FALSE(order.IsActive());
    EXPECT_EQ(order.ToBank(0, 8), 0);
}

TEST(LibrarianRulesTest, BankCategoryAndSearchFilters)
{
    // The alternative codes come with their halves exchanged.
    const auto alternatives = [](uint32_t key) {
        return key == 0x00010002 ? std::vector<uint32_t>{0x00050003} : std::vector<uint32_t>{};
    };
    const auto keys = BuildCategoryKeys({0x00010002}, alternatives);
    EXPECT_EQ(keys, (std::vector<uint32_t>{0x00010002, 0x00030005}));

    // The keys apply because the fourth field is set. Categories 0 and -1 pass without being
    // listed; 0x00050003 fails, as only its exchanged form is a key.
    SListFilter library{false, 0, false, true, keys};
    struct SCase {
        int32_t category;
        bool passes;
    } cases[] = {{0x00010002, true}, {0x00030005, true}, {0, true}, {-1, true}, {0x00050003, false}, {7, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PassesBankFilter(library, 0, c.category), c.passes) << c.category;
    // A key of -1, as the "All" row carries, lets an unlisted category through, and so does an
    // empty list.
    library.categoryKeys = {uint32_t(-1)};
    EXPECT_TRUE(PassesBankFilter(library, 0, 7));
    library.categoryKeys.clear();
    EXPECT_TRUE(PassesBankFilter(library, 0, 7));

    // Without the library field the bank decides and the category is not looked at; setting the
    // first field lets another bank pass too.
    const SListFilter banks{false, 1, false, false, {}};
    EXPECT_TRUE(PassesBankFilter(banks, 1, 5));
    EXPECT_FALSE(PassesBankFilter(banks, 0, 5));
    EXPECT_TRUE(PassesBankFilter({true, 1, false, false, {}}, 0, 5));

    // An empty search matches, case is ignored, and the last text is searched along with the name.
    // The fourth text counts only if the flag before it is set, as the two "strings" lines show.
    EXPECT_TRUE(MatchesSearch("", "Pad", false, "", ""));
    EXPECT_TRUE(MatchesSearch("PA", "soft pad", false, "", ""));
    EXPECT_TRUE(MatchesSearch("queued", "Pad", false, "", "Queued"));
    EXPECT_FALSE(MatchesSearch("strings", "Pad", false, "Strings", ""));
    EXPECT_TRUE(MatchesSearch("strings", "Pad", true, "Strings", ""));

    EXPECT_EQ(FormatSearchResult(0), "Found no matches");
    EXPECT_EQ(FormatSearchResult(1), "Found 1 matches");
    EXPECT_EQ(FormatSearchResult(3), "Found 3 matches");
}

TEST(LibrarianRulesTest, SlotLayoutIsClamped)
{
    // The pairs are bank and number of locations. With false just the selected bank is laid out,
    // and an index beyond the banks gives nothing; a single bank is used even for selection 3,
    // since the selected row can then be a category.
    const SPartitionInfo info = Banks({4, 5000, 16});
    EXPECT_EQ(BuildSlotLayout(info, true, 0),
              (std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {1, 1024}, {2, 16}}));
    EXPECT_EQ(BuildSlotLayout(info, false, 1), (std::vector<std::pair<int32_t, int32_t>>{{1, 1024}}));
    EXPECT_TRUE(BuildSlotLayout(info, false, 9).empty());
    EXPECT_EQ(BuildSlotLayout(Banks({64}), false, 3), (std::vector<std::pair<int32_t, int32_t>>{{0, 64}}));
}

TEST(LibrarianRulesTest, DuplicateWalk)
{
    // In banks of four this leaves locations 0 and 1 free in bank 0, and 1 and 2 in bank 1.
    CFileMapOwner files;
    Put(files, MakeFile("a", 0, 2));
    Put(files, MakeFile("b", 0, 3));
    Put(files, MakeFile("c", 1, 0));
    Put(files, MakeFile("d", 1, 3));
    using TLocations = std::vector<SFileLocation>;
    // The walk goes on after the start location, moves to the next bank and wraps to bank 0. It
    // ends after one round with what it found, so six wanted give four, and banks without
    // locations give an empty result.
    struct SCase {
        const char* what;
        SPartitionInfo info;
        SFileLocation start;
        size_t needed;
        TLocations expected;
    } cases[] = {
        {"next bank", Banks({4, 4}), {kPartition, 0, 3}, 2, {{kPartition, 1, 1}, {kPartition, 1, 2}}},
        {"wraps to bank 0", Banks({4, 4}), {kPartition, 1, 3}, 2, {{kPartition, 0, 0}, {kPartition, 0, 1}}},
        {"too few", Banks({4, 4}), {kPartition, 0, 3}, 6,
         {{kPartition, 1, 1}, {kPartition, 1, 2}, {kPartition, 0, 0}, {kPartition, 0, 1}}},
        {"no banks", Banks({}), {kPartition, 0, 3}, 1, {}},
        {"empty banks", Banks({0, 0}), {kPartition, 0, 0}, 1, {}},
        {"start beyond its bank", Banks({4, 4}), {kPartition, 0, 9}, 1, {{kPartition, 1, 1}}},
        {"full", Banks({2, 1}), {kPartition, 0, 1}, 1, {}},
    };
    CFileMapOwner full;
    Put(full, MakeFile("a", 0, 0));
    Put(full, MakeFile("b", 0, 1));
    Put(full, MakeFile("c", 1, 0));
    for (const auto& c : cases) {
        // Wrapped in std::string because comparing two char pointers would compare addresses, not
        // text.
        const CFileMap& map = std::string(c.what) == "full" ? full : files;
        EXPECT_EQ(FindDuplicateDestinations(c.info, map, c.start, c.needed), c.expected) << c.what;
    }
}

TEST(LibrarianRulesTest, DeleteQuestionAndInUseWarning)
{
    EXPECT_EQ(BuildDeleteQuestion(1, "Pad", "sample", "programs", false, ""),
              "Are you sure you want to delete the sample \"Pad\"?");
    EXPECT_EQ(BuildDeleteQuestion(3, "", "sample", "programs", false, ""),
              "Are you sure you want to delete these 3 samples?");
    EXPECT_EQ(BuildDeleteQuestion(3, "", "sample", "programs", true, ""),
              "Are you sure you want to delete these 3 samples from download queue?");

    // The leading blank belongs to this form, used when part of the selection is in use. If the
    // whole selection is in use the text begins with "This" or "These", and with none in use it is
    // empty.
    const wxString warning = BuildInUseWarning(3, 2, 4, "sample", "programs");
    EXPECT_EQ(warning, " 2 of these samples are in use. If you proceed, the 4 programs using these samples will be "
                       "incomplete.");
    // The tip about substituting comes along with a warning; the questions without one end after
    // the first sentence.
    EXPECT_EQ(BuildDeleteQuestion(3, "", "sample", "programs", false, warning),
              "Are you sure you want to delete these 3 samples?\n\n 2 of these samples are in use. If you proceed, "
              "the 4 programs using these samples will be incomplete.\n\nTip: If you want to replace a sample with "
              "another, and relink the programs using the old sample to use the new sample, please use the "
              "\"Substitute\" command from the toolbar.");
    EXPECT_EQ(BuildInUseWarning(1, 1, 1, "sample", "programs"),
              "This sample is in use. If you proceed, the 1 programs using this sample will be incomplete.");
    EXPECT_EQ(BuildInUseWarning(2, 2, 5, "sample", "programs"),
              "These samples are in use. If you proceed, the 5 programs using these samples will be incomplete.");
    EXPECT_TRUE(BuildInUseWarning(3, 0, 0, "sample", "programs").empty());
}

TEST(LibrarianRulesTest, DownloadResultsAndRestorePrompt)
{
    // Starts as true, so the false after code 2 must have been written by the call; after code 7
    // it is true again. The passed text appears for 7, while 2, 3 and 20 have wording of their
    // own.
    bool box = true;
    EXPECT_EQ(DownloadResultText(2, "x", box), "All files already downloaded.");
    EXPECT_FALSE(box);
    EXPECT_EQ(DownloadResultText(3, "x", box), "Download cancelled.");
    EXPECT_EQ(DownloadResultText(20, "x", box), "Download is not supported by this file system.");
    EXPECT_EQ(DownloadResultText(7, "Instrument is not ready", box), "Download failed: Instrument is not ready");
    EXPECT_TRUE(box);

    // Of these combinations the first alone prompts: true, then false, with the last argument
    // false.
    EXPECT_TRUE(ShouldPromptRestore({true, false}, false));
    EXPECT_FALSE(ShouldPromptRestore({true, false}, true));
    EXPECT_FALSE(ShouldPromptRestore({true, true}, false));
    EXPECT_FALSE(ShouldPromptRestore({false, false}, false));
}

CFile Program(const wxString& name, int32_t bank, int32_t location, std::vector<SDepSpec> deps, int32_t validity = 0)
{
    CFile file = MakeFile(name, bank, location);
    file.SetPartition(1);
    file.SetDependencies(deps);
    file.SetValidity(validity);
    return file;
}

// The length leaves out the terminating zero, so an empty name has length 0; such a record is
// refused in the last test.
SDepSpec ByName(int32_t partition, const char* name)
{
    SDepSpec spec;
    spec.m_partition = partition;
    spec.SetName(name, uint32_t(strlen(name)));
    return spec;
}

TEST(SelectionDependenciesTest, PanelsShareEntries)
{
    CSelectionDependencies list;
    const CFile first = Program("P1", 0, 0, {ByName(2, "Pad"), SDepSpec(2, 0, 5)});
    const CFile second = Program("P2", 0, 1, {ByName(2, "Pad")});
    // Update replaces the whole selection of one panel. The two files hold three records, but
    // "Pad" occurs twice and is shared, leaving two entries.
    list.Update(1, {&first, &second});
    ASSERT_EQ(list.GetEntries().size(), 2u);
    EXPECT_EQ(list.GetEntries()[0].partitions, (std::set<int32_t>{1}));

    // Another panel selecting a file that uses the same sample keeps it until both drop it.
    const CFile third = Program("P3", 0, 0, {ByName(2, "Pad")});
    list.Update(3, {&third});
    EXPECT_EQ(list.GetEntries()[0].partitions, (std::set<int32_t>{1, 3}));
    // Panel 1 was the sole user of the record by location, so that entry goes; "Pad" stays for
    // panel 3.
    list.Update(1, {});
    ASSERT_EQ(list.GetEntries().size(), 1u);
    EXPECT_EQ(list.GetEntries()[0].partitions, (std::set<int32_t>{3}));

    CFile pad = MakeFile("Pad", 0, 9);
    pad.SetPartition(2);
    EXPECT_EQ(GetSelectionText(list, pad), "Included in current Program/Preset selection");
    // Same name, other partition: a match by name needs both.
    pad.SetPartition(4);
    EXPECT_TRUE(GetSelectionText(list, pad).empty());
    list.Update(3, {nullptr});
    EXPECT_TRUE(list.GetEntries().empty());
}

// Entries dropped from the front move the others: later updates still find them once.
TEST(SelectionDependenciesTest, EntriesFoundAgainAfterOthersLeave)
{
    CSelectionDependencies list;
    const CFile first = Program("P1", 0, 0, {ByName(2, "Pad"), ByName(2, "Bass")});
    const CFile second = Program("P2", 0, 1, {ByName(2, "Bass"), ByName(2, "Horn")});
    list.Update(1, {&first});
    list.Update(3, {&second});
    ASSERT_EQ(list.GetEntries().size(), 3u);
    list.Update(1, {});  // "Pad" leaves, "Bass" and "Horn" move up
    ASSERT_EQ(list.GetEntries().size(), 2u);
    // "Bass" and "Horn" must be found at their new places. A lookup still holding the old
    // positions could add them twice or mark the wrong entry.
    list.Update(3, {&second, &first});
    ASSERT_EQ(list.GetEntries().size(), 3u);
    std::set<std::string> names;
    for (const auto& entry : list.GetEntries()) {
        EXPECT_EQ(entry.partitions, (std::set<int32_t>{3}));
        names.insert(entry.record.m_name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Pad", "Bass", "Horn"}));
    // After a clear the same records must be able to enter anew.
    list.Clear();
    list.Update(1, {&first});
    EXPECT_EQ(list.GetEntries().size(), 2u);
}

TEST(SelectionDependenciesTest, RecordsThatNeverEnter)
{
    CSelectionDependencies list;
    SDepSpec unsetLocation(2, -1, 5);
    // Validity 2 keeps the file's record out, though the record itself is complete.
    const CFile invalid = Program("P1", 0, 0, {ByName(2, "Pad")}, 2);
    const CFile none = Program("P2", 0, 1, {});
    // Each of the three records lacks part of its target: the location, the name or the partition.
    const CFile unset = Program("P3", 0, 2, {unsetLocation, ByName(2, ""), ByName(-1, "Pad")});
    list.Update(1, {&invalid, &none, &unset});
    EXPECT_TRUE(list.GetEntries().empty());

    // By location matches bank and location only; other kinds never match.
    const CFile byLocation = Program("P4", 0, 3, {SDepSpec(2, 0, 5)});
    list.Update(1, {&byLocation});
    CFile sample = MakeFile("Any", 0, 5);
    sample.SetPartition(2);
    EXPECT_FALSE(GetSelectionText(list, sample).empty());
    SDepSpec other = ByName(2, "Any");
    // Mode 7 still gets an entry, but the sample does not match it even though name and partition
    // agree.
    other.m_mode = 7;
    const CFile odd = Program("P5", 0, 4, {other});
    list.Update(1, {&odd});
    ASSERT_EQ(list.GetEntries().size(), 1u);
    EXPECT_TRUE(GetSelectionText(list, sample).empty());
}

}  // namespace

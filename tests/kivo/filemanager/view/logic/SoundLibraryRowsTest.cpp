// The sound-library panel's rows and command rules: size and progress texts, status,
// version mark, chosen file, search, sync decision, sort, size variants, targets and
// the space check.

#include <gtest/gtest.h>

#include "kivo/filemanager/view/logic/BankListModel.h"
#include "kivo/filemanager/view/logic/SoundLibraryRows.h"

namespace {

using namespace Kivo::FileManager::View;
using Kivo::SoundLibrary::SFile;
using Kivo::SoundLibrary::SItem;

// The marks that MarkTitles adds to a column title, up for ascending and down for descending.
const wxString kUp = wxString::FromUTF8("\xE2\x96\xB4");
const wxString kDown = wxString::FromUTF8("\xE2\x96\xBE");

// Two partition names map to a library type. A name that is not known comes back unchanged and
// does not count as a library partition.
TEST(SoundLibraryRowsTest, LibraryTypeOfPartitions)
{
    const struct {
        const char* partition;
        const char* type;
        bool library;
    } cases[] = {
        {"Samp Lib", "sample", true}, {"Piano", "piano", true}, {"Program", "Program", false}, {"", "", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(LibraryType(c.partition), c.type) << c.partition;
        EXPECT_EQ(IsLibraryPartition(c.partition), c.library) << c.partition;
    }
}

// The two texts switch units at different points. SizeText stays with kB up to 1024 kB and then
// divides by 1024 again, dropping the fraction. FormatBytes stays with kB up to 1000 kB, and its
// MB is 1000 kB of 1024 bytes each: 5 << 30 bytes are 5242880 kB, shown as 5242.8 because the
// second decimal is cut off and not rounded.
TEST(SoundLibraryRowsTest, SizeTextsUseSixtyFourBits)
{
    const struct {
        int64_t bytes;
        const char* size;
        const char* received;
    } cases[] = {
        {0, "0 kB", "0 kB"},
        {1023, "0 kB", "0 kB"},
        {1048576, "1024 kB", "1.0 MB"},
        {1048576 + 1024, "1 MB", "1.0 MB"},
        {1024 * 1000, "1000 kB", "1000 kB"},
        {1024 * 1001, "1001 kB", "1.0 MB"},
        {1536000, "1 MB", "1.5 MB"},
        {int64_t(5) << 30, "5120 MB", "5242.8 MB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SizeText(c.bytes), c.size) << c.bytes;
        EXPECT_EQ(FormatBytes(c.bytes), c.received) << c.bytes;
    }
}

// Covers the order in which the state flags win. Downloading goes before queued, and failed goes
// before done. Bold marks a row that is waiting or running, so a finished one is plain whatever
// its result.
TEST(SoundLibraryRowsTest, StatusTextBoldAndVersion)
{
    const int64_t mb30 = int64_t(30) << 20;
    SLibraryRowState queued;
    queued.queued = true;
    SLibraryRowState half;
    // Both flags are set on purpose for this row, and the text must be the progress and not
    // "Queued".
    half.queued = true;
    half.downloading = true;
    half.received = mb30 / 2;
    half.total = mb30;  // 32-bit received x 100 overflows here
    SLibraryRowState unknown;
    unknown.downloading = true;
    unknown.received = 1536000;
    // With no known total a percentage can't be worked out, so the text gives the amount received:
    // 1536000 / 1024000 = 1.5 MB.
    unknown.total = 0;
    SLibraryRowState done;
    done.done = true;
    SLibraryRowState failed;
    failed.done = true;
    failed.failed = true;
    const struct {
        SLibraryRowState state;
        const char* text;
        bool bold;
    } cases[] = {
        {{}, "", false},
        {queued, "Queued", true},
        {half, "Downloading... (50%)", true},
        {unknown, "Downloading... 1.5 MB", true},
        {done, "Download Done", false},
        {failed, "Download Fail", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LibraryStatusText(c.state), c.text);
        EXPECT_EQ(IsLibraryRowBold(c.state), c.bold) << c.text;
    }

    SLibraryRowState update;
    update.updateAvailable = true;
    EXPECT_EQ(LibraryVersionText("1.2", update), "1.2*");
    // The star disappears once the sound is on the instrument, even though updateAvailable is
    // still set.
    update.onInstrument = true;
    EXPECT_EQ(LibraryVersionText("1.2", update), "1.2");
    EXPECT_EQ(LibraryVersionText("1.2", {}), "1.2");
}

// The chosen file is the first whose URL the callback accepts, or index 0 if it accepts none. The
// row key is that file's URL.
TEST(SoundLibraryRowsTest, ChosenFileKeyAndSearch)
{
    SItem item;
    item.files = {{"S", "u0", 1}, {"M", "u1", 2}, {"L", "u2", 3}};
    // Both "u1" and "u2" are accepted, and the earlier one wins.
    EXPECT_EQ(ChooseLibraryFile(item, [](const wxString& url) { return url == "u1" || url == "u2"; }), 1u);
    EXPECT_EQ(ChooseLibraryFile(item, [](const wxString&) { return false; }), 0u);
    EXPECT_EQ(LibraryRowKey(item, 2), "u2");
    // An index past the last file, or an item without files, gives an empty key and no access out
    // of range.
    EXPECT_EQ(LibraryRowKey(item, 3), "");
    EXPECT_EQ(LibraryRowKey(SItem{}, 0), "");

    // An empty search matches any name here. Otherwise the text may stand anywhere in the name,
    // and case is ignored.
    const struct {
        const char* search;
        const char* name;
        bool match;
    } cases[] = {
        {"", "Grand", true},  {"gra", "Grand Piano", true}, {"PIANO", "Grand Piano", true},
        {"x", "Grand", false}, {"pad", "\xC3\x89t\xC3\xA9 PAD", true}, {"\xC3\xA9", "\xC3\x89t\xC3\xA9", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesLibrarySearch(wxString::FromUTF8(c.search), wxString::FromUTF8(c.name)), c.match)
            << c.search << " in " << c.name;
}

// Decides from the key of the last build and the key of the host. Equal keys need only a refresh,
// and a bank's name does not count as a difference. A changed category position, bank count,
// device or partition forces a rebuild, as does having built nothing yet.
TEST(SoundLibraryRowsTest, SyncHidesRefreshesOrRebuilds)
{
    // The variants below are copies of this key with one thing changed, so each shows the effect
    // of that field alone.
    const SLibraryBuildKey built{7, "Samp Lib", {{"A", 1, 2}, {"B", 3, 4}}};
    SLibraryBuildKey renamed = built;
    renamed.banks[0].name = "Other";
    SLibraryBuildKey moved = built;
    moved.banks[1].categoryY = 5;
    SLibraryBuildKey shorter = built;
    shorter.banks.pop_back();
    SLibraryBuildKey device = built;
    device.deviceId = 8;
    SLibraryBuildKey piano = built;
    piano.partitionName = "Piano";
    // "Program" is not a library partition. It hides the panel only while an instrument is
    // connected; without a connection the same key leads to a rebuild.
    SLibraryBuildKey program = built;
    program.partitionName = "Program";
    const struct {
        std::optional<SLibraryBuildKey> built;
        SLibraryBuildKey host;
        bool connected;
        ELibrarySync action;
    } cases[] = {
        {std::nullopt, built, true, ELibrarySync::kRebuild},
        {built, built, true, ELibrarySync::kRefresh},
        {built, renamed, true, ELibrarySync::kRefresh},
        {built, moved, true, ELibrarySync::kRebuild},
        {built, shorter, true, ELibrarySync::kRebuild},
        {built, device, true, ELibrarySync::kRebuild},
        {built, piano, false, ELibrarySync::kRebuild},
        {built, program, true, ELibrarySync::kHide},
        {built, program, false, ELibrarySync::kRebuild},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(PlanLibrarySync(cases[i].built, cases[i].host, cases[i].connected), cases[i].action) << i;
}

// Checks both directions for each column. The rows are built so that the way of comparing shows:
// versions compare as text, so "10" comes before "2", while sizes compare as numbers, so 20 comes
// before 300. False flags and empty texts come first when ascending.
TEST(SoundLibraryRowsTest, SortColumnsAndMarks)
{
    SLibrarySortRow a{false, true, "Alpha", "2", "L", 300, "Queued"};
    SLibrarySortRow b{true, false, "Beta", "10", "M", 20, ""};
    const struct {
        int32_t column;
        bool aFirst;
    } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {4, true}, {5, false}, {6, false}};
    for (const auto& c : cases) {
        CLibrarySort sort;
        // Moves away from column 0 first. The click below is then a change of column, which starts
        // ascending, and not a second click on the same column, which would turn the direction.
        if (c.column == 0)
            sort.Click(1);
        sort.Click(c.column);
        ASSERT_TRUE(sort.IsAscending());
        EXPECT_EQ(sort.Before(a, b), c.aFirst) << c.column;
        EXPECT_EQ(sort.Before(b, a), !c.aFirst) << c.column;
        sort.Click(c.column);
        EXPECT_FALSE(sort.IsAscending());
        EXPECT_EQ(sort.Before(a, b), !c.aFirst) << c.column;
    }

    CLibrarySort sort;
    std::vector<wxString> titles = {"Cache", "Inst", "Name", "Version", "", "Size", ""};
    sort.Click(2);
    // The marked titles are fed back in each time, so MarkTitles has to take off the old mark
    // before it adds a new one. Otherwise the marks would pile up.
    titles = sort.MarkTitles(titles);
    EXPECT_EQ(titles[2], "Name" + kUp);
    sort.Click(2);
    titles = sort.MarkTitles(titles);
    EXPECT_EQ(titles[2], "Name" + kDown);
    // Unlike the row model of the plain lists, changing the column here goes back to ascending, so
    // "Size" gets the up mark although "Name" was descending.
    sort.Click(5);
    titles = sort.MarkTitles(titles);
    EXPECT_EQ(titles[2], "Name");
    EXPECT_EQ(titles[5], "Size" + kUp);
    EXPECT_EQ(titles[4], "");
}

// A single file gives a button only if it has a size description, and no menu in either case. With
// several files the buttons stop at kLibrarySizeButtons, while the menu texts list the 12 files in
// full.
TEST(SoundLibraryRowsTest, SizeVariants)
{
    SItem one;
    one.files = {{"", "u", 2048}};
    EXPECT_TRUE(LibrarySizeButtons(one).empty());
    EXPECT_TRUE(LibrarySizeMenu(one).empty());
    one.files[0].sizeDescription = "Full";
    EXPECT_EQ(LibrarySizeButtons(one), std::vector<wxString>{"Full - 2 kB"});
    EXPECT_TRUE(LibrarySizeMenu(one).empty());

    SItem many;
    for (int i = 0; i < 12; ++i)
        many.files.push_back({wxString::Format("S%d", i), wxString::Format("u%d", i), int64_t(i + 1) << 21});
    const auto buttons = LibrarySizeButtons(many);
    ASSERT_EQ(buttons.size(), kLibrarySizeButtons);
    EXPECT_EQ(buttons[0], "S0 - 2 MB");
    EXPECT_EQ(buttons[4], "S4 - 10 MB");
    const auto menu = LibrarySizeMenu(many);
    ASSERT_EQ(menu.size(), many.files.size());
    EXPECT_EQ(menu[1], "S1 4 MB");
    EXPECT_EQ(kLibrarySizeMenuLast - kLibrarySizeMenuFirst + 1, 10);
    EXPECT_EQ(LibrarySizeButtonChoice(4), 4u);
    // An index past the last button falls back to the first file.
    EXPECT_EQ(LibrarySizeButtonChoice(5), 0u);
}

// The first argument says how many of the chosen slots are occupied. With none occupied the slots
// are used as targets, and missing ones are filled with the unset location. With all occupied the
// slots are ignored. A mixture gives no plan at all.
TEST(SoundLibraryRowsTest, TransferTargets)
{
    const SFileLocation unset(-1, -1, -1);
    const SFileLocation e1(2, 0, 4), e2(2, 0, 5), o1(2, 0, 1);
    // two empty slots, three sounds: the third placed by the library
    auto t = PlanTransferTargets(0, {e1, e2}, 3);
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, (std::vector<SFileLocation>{e1, e2, unset}));
    // only occupied slots: every sound placed by the library
    t = PlanTransferTargets(2, {o1, e1}, 2);
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, (std::vector<SFileLocation>{unset, unset}));
    // mixed
    EXPECT_FALSE(PlanTransferTargets(1, {o1, e1}, 2));
    // more slots than sounds keeps the slots
    t = PlanTransferTargets(0, {e1, e2}, 1);
    ASSERT_TRUE(t);
    // One sound and two slots still give two targets, so the size of the result is not the number
    // of sounds.
    EXPECT_EQ(t->size(), 2u);

    // With both arguments true the step is a skip, so the first goes before the second.
    EXPECT_EQ(PlanTransferStep(true, true), ELibraryTransferStep::kSkip);
    EXPECT_EQ(PlanTransferStep(false, true), ELibraryTransferStep::kTransferCached);
    EXPECT_EQ(PlanTransferStep(false, false), ELibraryTransferStep::kRequestDownload);
}

// Space that is exactly enough passes, and the message is empty on success. The case of 3 GiB free
// and 5 GiB needed depends on 64 bits: cut to 32 bits, 5 GiB would become 1 GiB and seem to fit.
// The figures in the message are whole MB rounded down, so 1 byte reads as 0 MB.
TEST(SoundLibraryRowsTest, SpaceCheckInSixtyFourBits)
{
    const uint64_t mib = uint64_t(1) << 20;
    const uint64_t gib = uint64_t(1) << 30;
    const struct {
        uint64_t available;
        uint64_t needed;
        const char* message;
    } cases[] = {
        {100 * mib, 110 * mib, "Not enough available space in partition. 100 MB free. 110 MB required"},
        {6 * gib, 5 * gib, ""},
        {5 * gib, 5 * gib, ""},
        {3 * gib, 5 * gib, "Not enough available space in partition. 3072 MB free. 5120 MB required"},
        {0, 1, "Not enough available space in partition. 0 MB free. 0 MB required"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckTransferSpace(c.available, c.needed), c.message) << c.available << " " << c.needed;
}

// Caching needs at least one selected row that is not cached, and works without a connection.
// Transfer needs a connection and at least one row that is not on the instrument. Substitute needs
// a connection, the ctrl flag, and exactly one file selected on each side.
TEST(SoundLibraryRowsTest, MenuStatesAndTexts)
{
    SLibraryRowState cached;
    cached.cached = true;
    SLibraryRowState on;
    on.cached = true;
    on.onInstrument = true;
    const struct {
        std::vector<SLibraryRowState> selected;
        bool connected;
        bool ctrl;
        size_t ctrlSelection;
        bool cache, transfer, substitute;
    } cases[] = {
        {{}, true, true, 1, false, false, false},
        {{SLibraryRowState{}}, true, true, 1, true, true, true},
        {{SLibraryRowState{}}, false, true, 1, true, false, false},
        {{SLibraryRowState{}}, true, false, 1, true, true, false},
        {{SLibraryRowState{}}, true, true, 2, true, true, false},
        {{cached, SLibraryRowState{}}, true, true, 1, true, true, false},
        {{cached, on}, true, true, 1, false, true, false},
        {{on}, true, true, 1, false, false, true},
    };
    // The index goes into the failure message, as the cases carry no names.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const auto s = PlanLibraryMenu(c.selected, c.connected, c.ctrl, c.ctrlSelection);
        EXPECT_EQ(s.cacheEnabled, c.cache) << i;
        EXPECT_EQ(s.transferEnabled, c.transfer) << i;
        EXPECT_EQ(s.substituteEnabled, c.substitute) << i;
    }

    EXPECT_EQ(LibraryTransferBusyText("Zerk"), "Transfer file not available. Zerk is busy");
    EXPECT_EQ(LibrarySubstituteBusyText("Zerk"), "Substitute not available. Zerk is busy");
    EXPECT_EQ(LibrarySubstituteSelectText("Zerk"), "Select 1 file in Sound Library and 1 file on Zerk to substitute sounds");
    // The reason is appended as it was given, after the file name and a colon.
    EXPECT_EQ(LibraryRestoreErrorText("a.vsb", "Unknown file stream type: 0"),
              "Unable to restore a.vsb: Unknown file stream type: 0");
}

}  // namespace

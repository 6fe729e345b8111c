// The suggested file list against the utilities' test instrument: deletion keys, the order
// of picks, batches, trimming, repeated builds and the restore's view of the list.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "AutoDeleteTestModel.h"

using namespace AutoDeleteTest;
using namespace FmUtilTest;

namespace {

constexpr int64_t kMiB = 1024 * 1024;
constexpr uint64_t kBit32 = uint64_t(1) << 32;
constexpr uint64_t kLive = uint64_t(1) << 33;
constexpr uint64_t kNotInLibrary = uint64_t(1) << 49;
constexpr uint64_t kLastOfBank = uint64_t(1) << 50;

uint64_t SizeBits(uint64_t sizeClass)
{
    return sizeClass << 24;
}

TEST(SuggestedFileListKey, EachRuleSetsItsBits)
{
    // One candidate "X" at Samp Lib 0:0 of 2048 bytes (size class 20), "Y" beside it unless
    // a case says otherwise; X's key is computed with the given amount still missing.
    struct SCase {
        const char* rule;
        std::function<void(CModel&)> setup;
        std::set<wxString> inLibrary;
        int64_t remaining;
        uint64_t key;
    };
    const auto withY = [](CModel& m) { m.Sound({kSampLib, 0, 1}, "Y", 100); };
    const SCase cases[] = {
        {"no users, in the library, not last", withY, {"X", "Y"}, 4096, SizeBits(20)},
        {"larger than what is missing", withY, {"X", "Y"}, 2047, SizeBits(20) | kBit32},
        {"missing amount equal to the size", withY, {"X", "Y"}, 2048, SizeBits(20)},
        {"a negative amount reads as a huge one", withY, {"X", "Y"}, -1, SizeBits(20)},
        {"not in the library", withY, {"Y"}, 4096, SizeBits(20) | kNotInLibrary},
        {"last candidate of its bank", [](CModel& m) { m.Sound({kSampLib, 1, 0}, "Y", 100); }, {"X", "Y"}, 4096,
         SizeBits(20) | kLastOfBank},
        {"one user: its place and a live user",
         [&](CModel& m) {
             withY(m);
             m.User({kProgram, 1, 2}, "P", {{kSampLib, "X"}});
         },
         {"X", "Y"}, 4096, SizeBits(20) | kLive | (0xFFFFFF - ((1u << 16) | (2u << 8) | uint32_t(kProgram)))},
        {"two users: the earlier place decides, both count",
         [&](CModel& m) {
             withY(m);
             m.User({kProgram, 1, 2}, "P", {{kSampLib, "X"}});
             m.User({kProgram, 0, 5}, "Q", {{kSampLib, "X"}});
         },
         {"X", "Y"}, 4096, SizeBits(20) | 2 * kLive | (0xFFFFFF - ((5u << 8) | uint32_t(kProgram)))},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.rule);
        CModel model;
        model.Sound({kSampLib, 0, 0}, "X", 2048);
        c.setup(model);
        auto list = model.MakeList(c.inLibrary);
        list->AnalyzePartition(&model.m_command, model.Partition(kSampLib), {});
        const auto& candidates = list->GetCandidates(uint32_t(kSampLib));
        ASSERT_EQ(wxString("X"), candidates.front()->m_file->GetName());
        EXPECT_EQ(c.key, list->ComputeKey(*candidates.front(), uint32_t(kSampLib), c.remaining));
    }
}

TEST(SuggestedFileListKey, SizeClassAndAllocation)
{
    const struct {
        uint64_t allocated;
        uint64_t sizeClass;
    } classes[] = {{0, 31}, {1, 31}, {2, 30}, {3, 30}, {1024, 21}, {uint64_t(1) << 31, 0}, {uint64_t(1) << 40, 0}};
    for (const auto& c : classes)
        EXPECT_EQ(c.sizeClass, CSuggestedFileList::SizeClass(c.allocated)) << c.allocated;

    CModel model;
    CPartition& samples = model.Partition(kSampLib);
    samples.GetBanks().m_fileOverhead = 24;
    EXPECT_EQ(1024u, CSuggestedFileList::Allocated(samples, 1000));
    EXPECT_EQ(2048u, CSuggestedFileList::Allocated(samples, 1001));
    EXPECT_EQ(1024u, CSuggestedFileList::Allocated(samples, 0));
    // Units above 2 GiB stay exact in 64 bits.
    model.SetRoom(kSampLib, 0x7FFFFFFF, 0x7FFFFFFF);
    EXPECT_EQ(int64_t(0xFFFFFFFE) * 1024, CSuggestedFileList::AvailableSpace(samples));
    samples.GetBanks().m_blockSize = 0;
    EXPECT_EQ(0u, CSuggestedFileList::Allocated(samples, 5000));
}

class SuggestedFileList : public ::testing::Test {
protected:
    std::vector<wxString> BuildSamples(int64_t required, std::set<const CFile*> disregard = {})
    {
        m_answer = m_list->Build(m_model.Partition(kSampLib), std::move(disregard), required);
        return Names(*m_list);
    }
    void Analyze(std::set<wxString> exclude = {})
    {
        m_list->AnalyzePartition(&m_model.m_command, m_model.Partition(kSampLib), std::move(exclude));
    }

    CModel m_model;
    std::unique_ptr<CSuggestedFileList> m_list = m_model.MakeList();
    int32_t m_answer = -1;
};

TEST_F(SuggestedFileList, AmountsAroundTheAvailableSpace)
{
    m_model.SetRoom(kSampLib, 3);  // 3 KiB available
    m_model.Sound({kSampLib, 0, 0}, "A", 2048);
    m_model.Sound({kSampLib, 0, 1}, "B", 1024);
    Analyze();

    // Less than the room: the first pick is trimmed again.
    EXPECT_TRUE(BuildSamples(2 * kKiB).empty());
    EXPECT_EQ(0, m_answer);
    EXPECT_EQ(0u, m_list->GetCount());
    EXPECT_FALSE(m_list->HasUncoveredShortfall());
    EXPECT_EQ(1u, m_list->CountShortPartitions());

    // Exactly the room: one file stays suggested.
    EXPECT_EQ(std::vector<wxString>{"A"}, BuildSamples(3 * kKiB));
    EXPECT_EQ(0, m_answer);
    EXPECT_EQ(0u, m_list->CountShortPartitions());

    // More than every candidate frees: all picked, still short.
    EXPECT_EQ((std::vector<wxString>{"A", "B"}), BuildSamples(7 * kKiB));
    EXPECT_EQ(1, m_answer);
    EXPECT_TRUE(m_list->HasUncoveredShortfall());
    EXPECT_EQ(4 * kKiB, m_list->GetShortfalls().at(uint32_t(kSampLib)));
    EXPECT_EQ(3 * kKiB, m_list->GetFreed(uint32_t(kSampLib)));
}

TEST_F(SuggestedFileList, EqualKeysDeleteTheEarlierCandidateFirst)
{
    // Each sort leaves the equal records in reverse, so the next pick comes from the other end.
    for (int32_t i = 0; i < 4; ++i)
        m_model.Sound({kSampLib, 0, i}, wxString::Format("S%d", i), 1024);
    Analyze();
    EXPECT_EQ((std::vector<wxString>{"S0"}), BuildSamples(kKiB));
    Analyze();
    EXPECT_EQ((std::vector<wxString>{"S0", "S3", "S1"}), BuildSamples(3 * kKiB));
}

TEST_F(SuggestedFileList, DisregardedUsersAreNotLiveButStayListed)
{
    m_model.Sound({kSampLib, 0, 0}, "Used", 1024);
    m_model.Sound({kSampLib, 0, 1}, "Free", 1024);
    m_model.Sound({kSampLib, 0, 2}, "Spare", 1024);
    m_model.User({kProgram, 0, 0}, "Song", {{kSampLib, "Used"}});
    Analyze();
    // Counted: the unused file goes first.
    EXPECT_EQ(std::vector<wxString>{"Free"}, BuildSamples(kKiB));

    // The user is about to be replaced: its use does not count, the earlier file goes.
    const CFile* song = m_model.FileAt({kProgram, 0, 0});
    ASSERT_NE(nullptr, song);
    EXPECT_EQ(std::vector<wxString>{"Used"}, BuildSamples(kKiB, {song}));
    ASSERT_EQ(1u, m_list->GetEntries().front().m_users.size());
    EXPECT_EQ(wxString("Song"), m_list->GetEntries().front().m_users.front().m_name);
    EXPECT_EQ((SFileLocation{kProgram, 0, 0}), m_list->GetEntries().front().m_users.front().m_location);
}

TEST_F(SuggestedFileList, ExcludedNamesAreNeverSuggested)
{
    m_model.Sound({kSampLib, 0, 0}, "Kept", 4096);
    m_model.Sound({kSampLib, 0, 1}, "Other", 1024);
    Analyze({"Kept", "kept other"});
    EXPECT_EQ(std::vector<wxString>{"Other"}, BuildSamples(8 * kKiB));
    EXPECT_EQ(1, m_answer);
}

TEST_F(SuggestedFileList, LargeShortfallsTakeLog2PicksPerSort)
{
    // Every file is used by one program: after the first pick that use is affected, so a
    // record picked after a fresh sort no longer counts a live user.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < 16; ++i)
            n.push_back(std::string("S").append(std::to_string(i)));
        return n;
    }();
    for (int32_t i = 0; i < 16; ++i)
        m_model.Sound({kSampLib, i / 8, i % 8}, names[size_t(i)], int32_t(kMiB));
    CFile song = CFakeCommand::MakeFile({kProgram, 0, 0}, "Song");
    Kivo::Protocol::FileTransfer::TDepList deps;
    for (const std::string& name : names) {
        Kivo::Protocol::FileTransfer::SDepSpec spec;
        spec.m_state = Kivo::FileManager::Util::kDepNamed;
        spec.m_partition = kSampLib;
        spec.m_mode = Kivo::FileManager::Util::kDepByName;
        spec.SetName(name.c_str(), uint32_t(name.size()));
        spec.m_reserved = int32_t(Tumo::MurmurHash2(name.c_str()));
        deps.push_back(spec);
    }
    song.SetDependencies(deps);
    song.SetValidity(Kivo::Protocol::FileTransfer::kDepsRead);
    m_model.Partition(kProgram).AddFile(song);
    Analyze();

    const struct {
        int64_t required;
        size_t firstBatch;
    } cases[] = {{14 * kMiB, 4}, {10 * kMiB, 1}};
    for (const auto& c : cases) {
        BuildSamples(c.required);
        const auto& picked = m_list->GetPicked(uint32_t(kSampLib));
        ASSERT_GT(picked.size(), c.firstBatch);
        for (size_t i = 0; i < picked.size(); ++i)
            EXPECT_EQ(i < c.firstBatch, (picked[i]->m_key & kLive) != 0) << c.required << " pick " << i;
        // The next analysis clears the affected marks.
        Analyze();
    }
}

TEST_F(SuggestedFileList, ASecondBuildReplacesOnlyItsPartition)
{
    m_model.Sound({kPiano, 0, 0}, "Grand", 4096);
    m_model.Sound({kPiano, 0, 1}, "Upright", 4096);
    for (int32_t i = 0; i < 4; ++i)
        m_model.Sound({kSampLib, 0, i}, wxString::Format("S%d", i), 1024);
    Analyze();
    m_list->AnalyzePartition(&m_model.m_command, m_model.Partition(kPiano), {});
    BuildSamples(3 * kKiB);
    m_list->Build(m_model.Partition(kPiano), {}, 4 * kKiB);
    EXPECT_EQ((std::vector<wxString>{"S0", "S3", "S1", "Grand"}), Names(*m_list));
    // The undone picks join the candidates after the one left over, which now goes first.
    EXPECT_EQ((std::vector<wxString>{"Grand", "S2"}), BuildSamples(kKiB));
    EXPECT_EQ(1 * kKiB, m_list->GetRequired(uint32_t(kSampLib)));
    EXPECT_EQ(4 * kKiB, m_list->GetRequired(uint32_t(kPiano)));
}

TEST_F(SuggestedFileList, TrimKeepsAFileWhoseRemovalLeavesExactlyTheShortfall)
{
    // "Small" goes first (the larger ones are in use); then "Large", used least, covers the rest.
    m_model.Sound({kSampLib, 0, 0}, "Large", 2048);
    m_model.Sound({kSampLib, 0, 1}, "Small", 1024);
    m_model.Sound({kSampLib, 0, 2}, "Big", 8192);
    m_model.User({kProgram, 0, 0}, "Song", {{kSampLib, "Large"}, {kSampLib, "Big"}});
    m_model.User({kProgram, 0, 1}, "Tune", {{kSampLib, "Big"}});
    Analyze();
    const struct {
        int64_t shortfall;
        std::vector<wxString> kept;
    } cases[] = {{2048, {"Small", "Large"}}, {2000, {"Large"}}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.kept, BuildSamples(c.shortfall)) << c.shortfall;
        EXPECT_EQ(0, m_answer);
        // Trimmed records stay picked.
        EXPECT_EQ(2u, m_list->GetPicked(uint32_t(kSampLib)).size());
        Analyze();
    }
}

TEST_F(SuggestedFileList, MoreThanAThousandEqualKeysStillPickTheUsedSoundLast)
{
    // The used sound comes last in the file order, where an order left unsorted would
    // offer it first.
    for (int32_t i = 0; i < 1001; ++i)
        m_model.Sound({kSampLib, 0, i}, wxString::Format("S%04d", i), 1024);
    m_model.Sound({kSampLib, 0, 1001}, "Used", 1024);
    m_model.User({kProgram, 0, 0}, "Song", {{kSampLib, "Used"}});
    Analyze();
    BuildSamples(8 * kMiB);
    const auto& picked = m_list->GetPicked(uint32_t(kSampLib));
    ASSERT_EQ(1002u, picked.size());
    EXPECT_EQ(wxString("S0000"), picked.front()->m_file->GetName());
    EXPECT_EQ(wxString("Used"), picked.back()->m_file->GetName());
}

TEST_F(SuggestedFileList, AZeroAllocationUnitGivesZeroSizes)
{
    m_model.Partition(kSampLib).GetBanks().m_blockSize = 0;
    m_model.Sound({kSampLib, 0, 0}, "A", 5000);
    m_model.Sound({kSampLib, 0, 1}, "B", 0);
    Analyze();
    for (const auto& record : m_list->GetCandidates(uint32_t(kSampLib))) {
        EXPECT_EQ(0u, record->m_allocated);
        EXPECT_EQ(31u, record->m_sizeClass);
    }
    EXPECT_EQ((std::vector<wxString>{"A", "B"}), BuildSamples(kKiB));
    EXPECT_EQ(1, m_answer);
    EXPECT_EQ(0, m_list->GetFreed(uint32_t(kSampLib)));
}

TEST_F(SuggestedFileList, ClearDropsResultsAndRecords)
{
    m_model.Sound({kSampLib, 0, 0}, "A", 1024);
    Analyze();
    BuildSamples(4 * kKiB);
    m_list->Clear();
    EXPECT_EQ(0u, m_list->GetCount());
    EXPECT_FALSE(m_list->HasUncoveredShortfall());
    EXPECT_EQ(0, m_list->GetShortfalls().at(uint32_t(kSampLib)));
    EXPECT_TRUE(m_list->GetCandidates(uint32_t(kSampLib)).empty());
}

// What the restore reaches through its seam: partitions by index, wanted locations as files
// to disregard, a copy that keeps the plan as it was built.
TEST_F(SuggestedFileList, TheRestoresViewByIndex)
{
    m_model.Sound({kSampLib, 0, 0}, "Used", 2048);
    m_model.Sound({kSampLib, 0, 1}, "Free", 1024);
    m_model.Sound({kSampLib, 0, 2}, "Protected", 512);
    m_model.User({kProgram, 0, 0}, "Song", {{kSampLib, "Used"}});
    Kivo::FileManager::Util::ISuggestedFileList& seam = *m_list;
    seam.Exclude(&m_model.m_command, m_model.Partition(kSampLib), {"Protected"});
    EXPECT_NE(0, seam.Build(kSampLib, {}, kKiB));
    EXPECT_EQ(std::vector<wxString>{"Free"}, Names(*m_list));
    // The user is wanted: its use does not count, the larger file goes.
    EXPECT_NE(0, seam.Build(kSampLib, {SFileLocation{kProgram, 0, 0}}, 2 * kKiB));
    EXPECT_EQ(std::vector<wxString>{"Used"}, Names(*m_list));
    EXPECT_EQ(0, seam.Build(kSampLib, {}, -kKiB));  // fits: nothing picked
    EXPECT_EQ(0, seam.Build(17, {}, kKiB));           // no such partition
    EXPECT_EQ((std::set<int32_t>{kSampLib, 17}), seam.GetRequestedPartitions());

    seam.Build(kSampLib, {}, 3 * kKiB);
    const std::unique_ptr<Kivo::FileManager::Util::ISuggestedFileList> copy = seam.Clone();
    seam.Clear();
    EXPECT_TRUE(seam.GetFiles().empty());
    std::set<wxString> copied;
    for (const CFile* file : copy->GetFiles())
        copied.insert(file->GetName());
    EXPECT_EQ((std::set<wxString>{"Free", "Used"}), copied);
}

// The scenario and the picks an independent implementation of the rules gave for it.
std::map<std::string, std::string> ReadExpected(const std::string& path)
{
    // The reference prints one "name": value per line; the picks one name per line.
    std::ifstream in(path);
    std::map<std::string, std::string> values;
    std::string line;
    bool inPicks = false;
    while (std::getline(in, line)) {
        const size_t open = line.find('"');
        if (open == std::string::npos) {
            inPicks = inPicks && line.find(']') == std::string::npos;
            continue;
        }
        const size_t close = line.find('"', open + 1);
        const std::string name = line.substr(open + 1, close - open - 1);
        if (inPicks) {
            values["picks"] += (values["picks"].empty() ? "" : ",") + name;
            continue;
        }
        if (name == "picks") {
            inPicks = true;
            continue;
        }
        const size_t colon = line.find(": ", close);
        if (colon != std::string::npos)
            values[name] = line.substr(colon + 2, line.find_first_of(",", colon) - colon - 2);
    }
    return values;
}

TEST_F(SuggestedFileList, ScenarioMatchesTheReference)
{
    // tests/data/autodelete/scenario.json: two banks, a user, library membership.
    m_model.SetRoom(kSampLib, 100);
    m_model.Sound({kSampLib, 0, 0}, "Pad", 300000);
    m_model.Sound({kSampLib, 0, 1}, "Strings", 120000);
    m_model.Sound({kSampLib, 0, 2}, "Bell", 90000);
    m_model.Sound({kSampLib, 1, 0}, "Choir", 200000);
    m_model.User({kProgram, 0, 3}, "Ballad", {{kSampLib, "Strings"}});
    m_list = m_model.MakeList({"Pad", "Strings", "Choir"});
    Analyze();
    const auto expected = ReadExpected(std::string(VASK_SOURCE_DIR) + "/tests/data/autodelete/scenario_expected.json");
    const int64_t shortfall = std::stoll(expected.at("shortfall"));
    for (const auto& record : m_list->GetCandidates(uint32_t(kSampLib))) {
        const std::string name = record->m_file->GetName().ToStdString();
        EXPECT_EQ(std::stoull(expected.at(name)), m_list->ComputeKey(*record, uint32_t(kSampLib), shortfall)) << name;
    }
    const std::vector<wxString> picks = BuildSamples(102400 + shortfall);
    wxString joined;
    for (const wxString& name : picks)
        joined += (joined.empty() ? "" : ",") + name;
    EXPECT_EQ(wxString(expected.at("picks")), joined);
    EXPECT_EQ(std::stoi(expected.at("answer")), m_answer);
    EXPECT_EQ(std::stoll(expected.at("freed")), m_list->GetFreed(uint32_t(kSampLib)));
}

}  // namespace

namespace {

// Users found through the one-pass index (records by name) and through the per-file look-up
// (a record by location anywhere makes the list ask for each file): the same users either way.
TEST_F(SuggestedFileList, UsersByNameAndByLocation)
{
    m_model.Sound({kSampLib, 0, 0}, "Pad", 1024);
    m_model.Sound({kSampLib, 0, 1}, "Bass", 1024);
    m_model.User({kProgram, 0, 0}, "Song", {{kSampLib, "Pad"}, {kSampLib, "Pad"}});
    m_model.User({kProgram, 0, 1}, "Tune", {{kSampLib, "Pad"}, {kSampLib, "Bass"}});
    const auto usersOf = [this](const char* name) {
        std::vector<wxString> users;
        for (const auto& record : m_list->GetCandidates(uint32_t(kSampLib)))
            if (record->m_file->GetName() == name)
                for (const auto& user : record->m_users)
                    users.push_back(user.m_name);
        return users;
    };
    Analyze();
    EXPECT_EQ((std::vector<wxString>{"Song", "Tune"}), usersOf("Pad"));
    EXPECT_EQ((std::vector<wxString>{"Tune"}), usersOf("Bass"));
    EXPECT_EQ(2u, m_list->GetCandidates(uint32_t(kSampLib)).front()->m_references.size());

    CFile chord = CFakeCommand::MakeFile({kProgram, 0, 2}, "Chord");
    Kivo::Protocol::FileTransfer::SDepSpec byLocation(kSampLib, 0, 1);
    byLocation.m_state = Kivo::FileManager::Util::kDepNamed;
    byLocation.m_mode = Kivo::FileManager::Util::kDepByLocation;
    chord.SetDependencies({byLocation});
    chord.SetValidity(Kivo::Protocol::FileTransfer::kDepsRead);
    m_model.Partition(kProgram).AddFile(chord);
    Analyze();
    EXPECT_EQ((std::vector<wxString>{"Song", "Tune"}), usersOf("Pad"));
    EXPECT_EQ((std::vector<wxString>{"Tune", "Chord"}), usersOf("Bass"));
}

}  // namespace

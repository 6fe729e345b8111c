// Planning a restore and pruning an update, over plain file lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>

#include "kivo/filemanager/feature/RestorePlan.h"

using namespace Kivo::FileManager::Feature;
using Kivo::Protocol::FileTransfer::SFileLocation;

namespace {

using PlacedFiles = std::vector<SPlacedFile>;
using PlanLocs = std::vector<SFileLocation>;

// Partition 1, bank 0 unless a bank is given.
SFileLocation PL(int32_t location, int32_t bank = 0)
{
    // SFileLocation takes partition, bank, location, while PL takes the location first so that the
    // bank can be left out: PL(2, 3) is location 2 in bank 3.
    return SFileLocation(1, bank, location);
}

// PlanRestore writes into the plan it is given, so each call starts from a fresh one; tests can
// then compare whole lists without entries of an earlier layout.
SRestorePlan PlanAll(const PlacedFiles& instrument, const PlacedFiles& archive, bool whole)
{
    SRestorePlan plan;
    PlanRestore(instrument, archive, whole, plan);
    return plan;
}

// Runs a plan on a partition as the file manager would: deletes, then swaps, then moves;
// a move onto an occupied place or from an empty one is a fault of the plan.
std::map<SFileLocation, wxString> ApplyPlan(const PlacedFiles& instrument, const SRestorePlan& plan)
{
    // One name per place: the layout is replayed on this map step by step, so each later step sees
    // what the earlier ones left.
    std::map<SFileLocation, wxString> at;
    for (const SPlacedFile& f : instrument)
        at[f.m_location] = f.m_name;
    // erase returns how many places it removed, so a delete of a place that is empty, or a second
    // delete of the same place, fails here.
    for (const SFileLocation& l : plan.m_deletes)
        EXPECT_EQ(1u, at.erase(l));
    // Swaps are applied in list order, since a later one names places as the earlier ones left
    // them. With a, b, c at 0, 1, 2, swapping 0 with 1 gives b, a, c, and then 0 with 2 gives c,
    // a, b.
    for (size_t i = 0; i < plan.m_swapSources.size(); ++i) {
        // Both places are emptied before either is filled again, so neither name overwrites the
        // other. A side that was empty puts nothing back, which makes such a swap act as a move.
        auto s = at.extract(plan.m_swapSources[i]);
        auto t = at.extract(plan.m_swapTargets[i]);
        if (!s.empty())
            at[plan.m_swapTargets[i]] = s.mapped();
        if (!t.empty())
            at[plan.m_swapSources[i]] = t.mapped();
    }
    // Moves run after the swaps and one at a time, because a target may be the place an earlier
    // move has just left: a goes from 0 to 5, then b from 1 to 0.
    for (size_t i = 0; i < plan.m_moveSources.size(); ++i) {
        auto s = at.extract(plan.m_moveSources[i]);
        EXPECT_FALSE(s.empty()) << "move from an empty place";
        EXPECT_EQ(0u, at.count(plan.m_moveTargets[i])) << "move onto an occupied place";
        if (!s.empty())
            at[plan.m_moveTargets[i]] = s.mapped();
    }
    return at;
}

// After the plan every archive file still on the instrument sits at its recorded place, no
// other file is left, and the places of the files to download are free.
void ExpectMatchesArchive(const PlacedFiles& instrument, const PlacedFiles& archive, const SRestorePlan& plan)
{
    // Presence is judged from the layout after the plan has run, so a file counts as still on the
    // instrument only if the deletes spared it.
    const std::map<SFileLocation, wxString> at = ApplyPlan(instrument, plan);
    std::set<wxString> present;
    for (const auto& [loc, name] : at)
        present.insert(name);
    std::set<wxString> archived;
    for (const SPlacedFile& f : archive) {
        archived.insert(f.m_name);
        const auto it = at.find(f.m_location);
        // A name still present must sit exactly at its recorded place. A name that is absent will
        // be downloaded, so nothing may occupy its place.
        if (present.count(f.m_name) != 0)
            EXPECT_TRUE(it != at.end() && it->second == f.m_name) << f.m_name << " not at its place";
        else
            EXPECT_TRUE(it == at.end()) << "the place of " << f.m_name << " is taken";
    }
    // The other direction: a leftover name that the archive does not list should have been
    // deleted, even if it blocks no recorded place.
    for (const wxString& name : present)
        EXPECT_EQ(1u, archived.count(name)) << name << " should have gone";
}

}  // namespace

// Each row gives both layouts and the exact lists expected, in order. Two plans reaching the same
// layout through different steps do not count as equal here, so a change in the planner's order of
// work shows up in this test.
TEST(RestorePlan, LayoutsWorkedOutByHand)
{
    // In each row the five lists after the flag are deletes, swap sources, swap targets, move
    // sources and move targets. Source i belongs to target i, so the two lists of a pair have the
    // same length.
    const struct {
        const char* what;
        PlacedFiles instrument;
        PlacedFiles archive;
        bool whole;
        // The row with two carrying swaps, traced: a, b, c, d start at 0 to 3. Swapping 0 and 1
        // gives b, a, c, d; swapping 2 and 0 gives c, a, b, d; swapping 2 and 3 gives c, a, d, b.
        // So b is fetched from 2, not from its original place 1, and d needs no step of its own.
        PlanLocs deletes, swapSources, swapTargets, moveSources, moveTargets;
    } cases[] = {
        {"identical content queues nothing", {{"a", PL(0)}, {"b", PL(1)}}, {{"a", PL(0)}, {"b", PL(1)}}, false, {}, {},
         {}, {}, {}},
        {"two exchanged files are one swap", {{"a", PL(0)}, {"b", PL(1)}}, {{"a", PL(1)}, {"b", PL(0)}}, false, {},
         {PL(0)}, {PL(1)}, {}, {}},
        {"a place held by a file the archive lacks: deleted, then moved into", {{"a", PL(0)}, {"x", PL(1)}},
         {{"a", PL(1)}}, false, {PL(1)}, {}, {}, {PL(0)}, {PL(1)}},
        {"a free place is a move", {{"a", PL(0)}}, {{"a", PL(2, 3)}}, false, {}, {}, {}, {PL(0)}, {PL(2, 3)}},
        {"a file the instrument lacks is left to the download", {{"a", PL(0)}}, {{"a", PL(0)}, {"c", PL(3)}}, false,
         {}, {}, {}, {}, {}},
        {"a whole partition deletes every file and moves nothing", {{"a", PL(0)}, {"b", PL(1)}},
         {{"a", PL(1)}, {"c", PL(2)}}, true, {PL(0), PL(1)}, {}, {}, {}, {}},
        {"a place left by a move is a move", {{"a", PL(0)}, {"b", PL(1)}}, {{"a", PL(5)}, {"b", PL(0)}}, false, {},
         {}, {}, {PL(0), PL(1)}, {PL(5), PL(0)}},
        {"a ring of three: the last one is already home", {{"a", PL(0)}, {"b", PL(1)}, {"c", PL(2)}},
         {{"a", PL(1)}, {"b", PL(2)}, {"c", PL(0)}}, false, {}, {PL(0), PL(0)}, {PL(1), PL(2)}, {}, {}},
        {"a file carried along by two swaps is taken from where they leave it",
         {{"a", PL(0)}, {"b", PL(1)}, {"c", PL(2)}, {"d", PL(3)}},
         {{"a", PL(1)}, {"c", PL(0)}, {"b", PL(3)}, {"d", PL(2)}}, false, {}, {PL(0), PL(2), PL(2)},
         {PL(1), PL(0), PL(3)}, {}, {}},
        {"the first instrument file of a name counts", {{"a", PL(0)}, {"a", PL(1)}}, {{"a", PL(1)}}, false, {},
         {PL(0)}, {PL(1)}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SRestorePlan plan = PlanAll(c.instrument, c.archive, c.whole);
        EXPECT_EQ(c.deletes, plan.m_deletes);
        EXPECT_EQ(c.swapSources, plan.m_swapSources);
        EXPECT_EQ(c.swapTargets, plan.m_swapTargets);
        EXPECT_EQ(c.moveSources, plan.m_moveSources);
        EXPECT_EQ(c.moveTargets, plan.m_moveTargets);
        // The plan counts as empty when it holds no delete, swap or move. That includes the row
        // where the archive has a file the instrument lacks, because a download is not part of the
        // plan.
        EXPECT_EQ(c.deletes.empty() && c.swapSources.empty() && c.moveSources.empty(), plan.IsEmpty());
    }
}

// Shuffled layouts of unique names and places: the plan always brings the instrument to the
// archive's places.
TEST(RestorePlan, AnyShuffleEndsAtTheArchivesPlaces)
{
    // A fixed seed gives the same engine output on each run, so a failing round can be repeated.
    // How std::shuffle uses that output is up to the standard library, so another library may see
    // other layouts.
    std::mt19937 random(75);
    for (int round = 0; round < 400; ++round) {
        // Between 2 and 13 places: small enough that chains, rings and blocked places come up
        // often and a failing layout can still be read by eye.
        const int places = 2 + int(random() % 12);
        std::vector<int> slots(static_cast<size_t>(places));
        for (int i = 0; i < places; ++i)
            slots[size_t(i)] = i;
        PlacedFiles instrument;
        PlacedFiles archive;
        std::shuffle(slots.begin(), slots.end(), random);
        // From 1 to places names, so slots[i] stays in range and no two files of one list share a
        // place.
        const int names = 1 + int(random() % size_t(places));
        for (int i = 0; i < names; ++i)
            if (random() % 4 != 0)
                instrument.push_back({wxString::Format("f%d", i), PL(slots[size_t(i)])});
        // The second shuffle gives the archive its own places. Each list leaves out about a
        // quarter of the names independently, so some names are on both sides and others on one
        // side or neither.
        std::shuffle(slots.begin(), slots.end(), random);
        for (int i = 0; i < names; ++i)
            if (random() % 4 != 0)
                archive.push_back({wxString::Format("f%d", i), PL(slots[size_t(i)])});
        // The archive list stays in random order while the instrument list is sorted by place, so
        // the end result must not depend on the order in which the archive names its files.
        std::shuffle(archive.begin(), archive.end(), random);
        std::sort(instrument.begin(), instrument.end(),
                  [](const SPlacedFile& a, const SPlacedFile& b) { return a.m_location < b.m_location; });
        SCOPED_TRACE(round);
        const SRestorePlan plan = PlanAll(instrument, archive, false);
        ExpectMatchesArchive(instrument, archive, plan);
        // On the first bad round the full input and plan are printed and the loop ends, so the
        // output describes one layout and is not buried under those of later rounds.
        if (HasFailure()) {
            for (const SPlacedFile& f : instrument)
                ADD_FAILURE() << "instrument " << f.m_name << " at " << f.m_location.m_location;
            for (const SPlacedFile& f : archive)
                ADD_FAILURE() << "archive " << f.m_name << " to " << f.m_location.m_location;
            for (size_t i = 0; i < plan.m_swapSources.size(); ++i)
                ADD_FAILURE() << "swap " << plan.m_swapSources[i].m_location << " " << plan.m_swapTargets[i].m_location;
            for (size_t i = 0; i < plan.m_moveSources.size(); ++i)
                ADD_FAILURE() << "move " << plan.m_moveSources[i].m_location << " " << plan.m_moveTargets[i].m_location;
            for (const auto& d : plan.m_deletes)
                ADD_FAILURE() << "delete " << d.m_location;
            break;
        }
    }
}

// Names are matched exactly, however long they are and whatever characters they hold.
TEST(RestorePlan, NamesMatchExactlyWhateverTheirLengthOrCharacters)
{
    // This name has 42 characters, and the literal "twenty-three characters" has exactly 23. The
    // pairs therefore cover lengths at and beyond 23, a name against its own first 23 characters,
    // and a difference in the last character alone.
    const wxString longName = "a name longer than twenty-three characters";
    const struct {
        wxString instrument, archive;
        bool same;
    } pairs[] = {
        {"Kick", "Kick", true},
        {"Kick", "kick", false},
        {"Kick", "Kick ", false},
        {"", "", true},
        {"", "a", false},
        {wxString::FromUTF8("B\xc3\xa4ss"), wxString::FromUTF8("B\xc3\xa4ss"), true},
        {wxString::FromUTF8("B\xc3\xa4ss"), "Bass", false},
        {wxString::FromUTF8("\xce\xa9mega"), wxString::FromUTF8("\xce\xa9mega"), true},
        {wxString::FromUTF8("\xce\xa9mega"), wxString::FromUTF8("\xce\xa8mega"), false},
        {longName, longName, true},
        {longName, longName + "!", false},
        {longName, longName.Left(23), false},
        {"twenty-three characters", "twenty-three characters", true},
        {"twenty-three characters", "twenty-three characterz", false},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(p.instrument.utf8_string() + " | " + p.archive.utf8_string());
        SRestorePlan plan;
        // Both files are at place 0, so no move is needed. Equal names leave the plan without
        // deletes; different names make the instrument's file one the archive lacks, and it must
        // be deleted.
        PlanRestore({{p.instrument, PL(0)}}, {{p.archive, PL(0)}}, false, plan);
        EXPECT_EQ(p.same, plan.m_deletes.empty());
        // The same two names put into one list at different places must count as duplicates under
        // exactly the same rule; otherwise the result is an empty name.
        EXPECT_EQ(p.same ? p.archive : wxString(), FindDuplicateName({{p.instrument, PL(0)}, {p.archive, PL(1)}}));
    }
}

// Thousands of files, with long, accented and duplicate names among them: every plan still
// brings the instrument to the archive's places.
TEST(RestorePlan, LargeShufflesWithAllKindsOfNames)
{
    std::mt19937 random(7500);
    const wxString stems[] = {"f", "a rather long sample name number ", wxString::FromUTF8("\xce\xa9-"),
                              wxString::FromUTF8("B\xc3\xa4ss ")};
    for (int round = 0; round < 6; ++round) {
        // From 500 to 3499 places. The number of names below starts at half of that and stays
        // under the number of places, for example 250 to 499 for 501 places, so slots[i] is in
        // range.
        const int places = 500 + int(random() % 3000);
        std::vector<int> slots(static_cast<size_t>(places));
        for (int i = 0; i < places; ++i)
            slots[size_t(i)] = i;
        // The stem is chosen by the number modulo the number of stems and the number is appended,
        // so different numbers give different names.
        const auto name = [&](int i) { return stems[size_t(i) % std::size(stems)] + wxString::Format("%d", i); };
        PlacedFiles instrument;
        PlacedFiles archive;
        std::shuffle(slots.begin(), slots.end(), random);
        const int names = places / 2 + int(random() % size_t(places / 2));
        // A slot number becomes a bank and a location by dividing by 128: slot 300 is location 44
        // in bank 2. Different slots give different places.
        for (int i = 0; i < names; ++i)
            if (random() % 5 != 0)
                instrument.push_back({name(i), PL(slots[size_t(i)] % 128, slots[size_t(i)] / 128)});
        std::shuffle(slots.begin(), slots.end(), random);
        for (int i = 0; i < names; ++i)
            if (random() % 5 != 0)
                archive.push_back({name(i), PL(slots[size_t(i)] % 128, slots[size_t(i)] / 128)});
        std::shuffle(archive.begin(), archive.end(), random);
        std::sort(instrument.begin(), instrument.end(),
                  [](const SPlacedFile& a, const SPlacedFile& b) { return a.m_location < b.m_location; });
        SCOPED_TRACE(round);
        ExpectMatchesArchive(instrument, archive, PlanAll(instrument, archive, false));
        EXPECT_EQ("", FindDuplicateName(archive));
        // Copying the middle entry to the end creates exactly one repeated name, so there is only
        // one right answer.
        PlacedFiles doubled = archive;
        doubled.push_back(archive[archive.size() / 2]);
        EXPECT_EQ(archive[archive.size() / 2].m_name, FindDuplicateName(doubled));
    }
}

// Places packed into a few banks and places scattered wide apart (which the planner keeps
// in different tables) give the same plan, place for place.
TEST(RestorePlan, PlacesFarApartPlanAsPlacesCloseTogether)
{
    using Layout = SFileLocation (*)(int);
    // Each layout turns a slot number into a place and must give different places for different
    // slots, since results are translated back to slots. Slot 300 becomes location -20 in bank -5
    // in the first layout and location 300 in bank 7 in the second.
    const struct {
        const char* what;
        Layout at;
    } layouts[] = {
        {"negative banks and slots", [](int s) { return PL(s % 128 - 64, -(s / 128) - 3); }},
        {"one long bank", [](int s) { return PL(s, 7); }},
        {"scattered", [](int s) { return PL(int32_t(int64_t(s) * 7919 % 1000003), s * 31); }},
        {"extreme values", [](int s) { return PL(INT32_MAX - s, s % 2 == 0 ? INT32_MIN + s : INT32_MAX - s); }},
    };
    const auto packed = [](int s) { return PL(s % 128, s / 128); };
    std::mt19937 random(4242);
    for (int round = 0; round < 4; ++round) {
        const int places = 300 + int(random() % 2000);
        std::vector<int> slots(static_cast<size_t>(places));
        for (int i = 0; i < places; ++i)
            slots[size_t(i)] = i;
        std::vector<std::pair<wxString, int>> inSlots, arSlots;
        std::shuffle(slots.begin(), slots.end(), random);
        // Names repeat on the instrument side: with 300 places, i runs to 149 but the name number
        // wraps at 100, so n0 to n49 can occur twice. The layouts must then agree on which of the
        // two files counts.
        for (int i = 0; i < places / 2; ++i)
            if (random() % 5 != 0)
                inSlots.push_back({wxString::Format("n%d", i % (places / 3)), slots[size_t(i)]});
        std::shuffle(slots.begin(), slots.end(), random);
        for (int i = 0; i < places / 2; ++i)
            if (random() % 5 != 0)
                arSlots.push_back({wxString::Format("n%d", i), slots[size_t(i)]});
        // Sorted by slot number, not by place, so every layout hands the planner its files in the
        // same order. Only the values of the places differ between the plans.
        std::sort(inSlots.begin(), inSlots.end(), [](const auto& a, const auto& b) { return a.second < b.second; });

        // Builds both lists through the given layout, plans them, and returns the five lists of
        // the plan as slot numbers, which can be compared between layouts.
        const auto plan = [&](auto at) {
            PlacedFiles instrument, archive;
            for (const auto& [n, s] : inSlots)
                instrument.push_back({n, at(s)});
            for (const auto& [n, s] : arSlots)
                archive.push_back({n, at(s)});
            // Every slot is registered, including those without a file. A place in the plan that
            // belongs to no slot makes slotOf.at throw and fails the test.
            std::map<SFileLocation, int> slotOf;
            for (int s = 0; s < places; ++s)
                slotOf[at(s)] = s;
            const SRestorePlan p = PlanAll(instrument, archive, false);
            std::vector<std::vector<int>> bySlot(5);
            const PlanLocs* lists[] = {&p.m_deletes, &p.m_swapSources, &p.m_swapTargets, &p.m_moveSources,
                                       &p.m_moveTargets};
            for (size_t k = 0; k < 5; ++k)
                for (const SFileLocation& l : *lists[k])
                    bySlot[k].push_back(slotOf.at(l));
            return bySlot;
        };
        // The packed layout serves as the reference that the other layouts must match list for
        // list, in the same order.
        const auto expected = plan(packed);
        for (const auto& layout : layouts) {
            SCOPED_TRACE(std::string(layout.what) + " round " + std::to_string(round));
            EXPECT_EQ(expected, plan(layout.at));
        }
    }
}

TEST(RestorePlan, PlansOfPartitionsAppendInOrder)
{
    // The first plan deletes x at 1 and moves a there from 0. The second covers a whole partition,
    // so it adds one delete and no move, and the appended delete must come after the first
    // partition's.
    SRestorePlan first = PlanAll({{"a", PL(0)}, {"x", PL(1)}}, {{"a", PL(1)}}, false);
    const SRestorePlan second = PlanAll({{"b", SFileLocation(2, 0, 0)}}, {}, true);
    first.Append(second);
    EXPECT_EQ((PlanLocs{PL(1), SFileLocation(2, 0, 0)}), first.m_deletes);
    EXPECT_EQ((PlanLocs{PL(0)}), first.m_moveSources);
}

TEST(RestorePlan, DuplicateNamesAndRoom)
{
    EXPECT_EQ("", FindDuplicateName({{"a", PL(0)}, {"A", PL(1)}, {"a.x", PL(2)}}));  // exact comparison
    // Both b and c occur twice. The answer is b, because its second occurrence comes first in the
    // list.
    EXPECT_EQ("b", FindDuplicateName({{"a", PL(0)}, {"b", PL(1)}, {"c", PL(2)}, {"b", PL(3)}, {"c", PL(4)}}));

    // Each file is rounded up on its own: 1, 4096 and 4097 bytes take 1 + 1 + 2 = 4 units of 4096.
    // An overhead of 100 is added to each file before rounding, giving 1 + 2 + 2 = 5. Without
    // files there is no overhead either, and with unit 0 the sum is 13 + 23 = 36 bytes.
    const struct {
        std::vector<uint64_t> sizes;
        uint64_t overhead, unit, units;
    } rooms[] = {
        {{1, 4096, 4097}, 0, 4096, 4},
        {{1, 4096, 4097}, 100, 4096, 5},
        {{}, 100, 4096, 0},
        {{10, 20}, 3, 0, 36},  // a unit of 0 counts bytes
        {{5}, 0, 1, 5},
    };
    for (const auto& r : rooms)
        EXPECT_EQ(r.units, UnitsNeeded(r.sizes, r.overhead, r.unit)) << r.overhead << " " << r.unit;
}

TEST(RestorePlan, AnUpdateKeepsOnlyFilesOfConfiguredBanks)
{
    // A bank counts only below its own partition: "Bank A" is kept under "Samp Lib" and dropped
    // under "Program". Names are compared with their letter case, and a folder below a bank is
    // dropped.
    const std::vector<SPartitionFolders> partitions = {{"Samp Lib", {"Bank A", "Bank B"}}, {"Program", {"User"}}};
    const struct {
        const char* folder;
        bool kept;
    } files[] = {
        {"", false},  // "meta.xml" and anything else at the top
        {"Samp Lib", true},
        {"Samp Lib/Bank A", true},
        {"Samp Lib/Bank C", false},  // a vanished bank
        {"Samp Lib/Bank A/deeper", false},
        {"Program/User", true},
        {"Program/Bank A", false},
        {"Piano/Bank A", false},  // an unconfigured partition
        {"samp lib/Bank A", false},
    };
    for (const auto& f : files)
        EXPECT_EQ(f.kept, KeepsExtractedFile(f.folder, partitions)) << f.folder;
}

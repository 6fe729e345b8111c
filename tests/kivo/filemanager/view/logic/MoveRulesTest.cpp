// Moves, swaps and duplicates by dragging: destinations, checks, the choice of
// operation, the span rules and the order of the moves.

#include <gtest/gtest.h>

#include <set>

#include "kivo/filemanager/view/logic/MoveRules.h"

namespace {

using namespace Kivo::FileManager::View;

constexpr int32_t kPart = 2;

SFileLocation L(int32_t bank, int32_t slot) { return SFileLocation(kPart, bank, slot); }

// Two banks of four slots; `files` are occupied.
struct SPartitionFixture {
    // The three sets are independent. A test that places a spanning file lists each of its
    // locations in files and also names its head and continuations.
    std::set<SFileLocation> files;
    std::set<SFileLocation> heads;
    std::set<SFileLocation> continuations;
    bool spans = false;

    // The callbacks capture this, so a context sees later edits to the sets and must not outlive
    // the fixture. The spans flag is copied, so a test that changes it has to call Context()
    // again.
    SMoveContext Context() const
    {
        SMoveContext context;
        context.partition = kPart;
        context.bankCounts = {4, 4};
        context.occupied = [this](const SFileLocation& l) { return files.count(l) != 0; };
        context.spans = spans;
        context.isSpanHead = [this](const SFileLocation& l) { return heads.count(l) != 0; };
        context.isSpanContinuation = [this](const SFileLocation& l) { return continuations.count(l) != 0; };
        return context;
    }
};

TEST(MoveRulesTest, LinearPositionsWalkTheBanks)
{
    const std::vector<int32_t> counts = {3, 0, 2};
    // Position is the size of the earlier banks plus the slot. For bank 2, slot 1 below, that is 3
    // + 0 + 1 = 4.
    EXPECT_EQ(LinearPosition(counts, L(0, 2)), 2);
    EXPECT_EQ(LinearPosition(counts, L(2, 1)), 4);
    EXPECT_EQ(LinearPosition(counts, L(1, 0)), -1);  // empty bank
    EXPECT_EQ(LinearPosition(counts, L(3, 0)), -1);
    // Position 3 is just past bank 0, and the empty bank 1 is stepped over. The five slots have
    // positions 0 to 4, so 5 gives the invalid location.
    EXPECT_EQ(LocationAt(counts, kPart, 3), L(2, 0));
    EXPECT_EQ(LocationAt(counts, kPart, 5), L(-1, -1));
}

TEST(MoveRulesTest, DestinationsStayInTheShownBankUnlessAllAreShown)
{
    std::vector<SFileLocation> out;
    // Three files from slot 2 would need slots 2, 3 and 4 of a four-slot bank. A refusal leaves no
    // partial list behind.
    EXPECT_FALSE(ComputeMoveDestinations({4, 4}, L(0, 2), 3, false, out));
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(ComputeMoveDestinations({4, 4}, L(0, 2), 3, true, out));
    EXPECT_EQ(out, (std::vector<SFileLocation>{L(0, 2), L(0, 3), L(1, 0)}));
    // Beyond the last bank even with all banks shown.
    EXPECT_FALSE(ComputeMoveDestinations({4, 4}, L(1, 2), 3, true, out));
}

// One drop and its expected outcome. An operation of kNone with an empty status is a drop that is
// ignored without a message. A status alone is a plain refusal, and a status with errorTitle also
// comes with an error box text.
struct SDropCase {
    const char* name;
    std::vector<SFileLocation> files;
    std::vector<SFileLocation> sources;
    SFileLocation target;
    bool copy;
    bool showingAll;
    SMovePermissions permissions;
    EMoveOperation operation;
    std::vector<SFileLocation> destinations;
    const char* status;
    const char* errorTitle;
};

TEST(MoveRulesTest, LocationDropsChooseTheOperationOrRefuse)
{
    const SMovePermissions all{true, true, true};
    const SMovePermissions none{false, false, false};
    const char* movePlural = "Move failed.";
    // Only files outside the drag block a move. Slots 0 and 1 onto 1 and 2 is accepted because
    // slot 1 is vacated by the drag itself, while the same pair onto 2 and 3 is refused when
    // another file holds slot 3. A single file dropped on an occupied slot becomes a swap, which
    // needs a file at both ends and its own permission.
    const std::vector<SDropCase> cases = {
        {"three onto the last two slots of a shown bank", {L(1, 0), L(1, 1), L(1, 2)}, {L(1, 0), L(1, 1), L(1, 2)},
         L(0, 2), false, false, all, EMoveOperation::kNone, {}, "Files will not fit in this bank.", ""},
        {"with all banks shown the third goes on", {L(1, 1), L(1, 2), L(1, 3)}, {L(1, 1), L(1, 2), L(1, 3)}, L(0, 2),
         false, true, all, EMoveOperation::kMove, {L(0, 2), L(0, 3), L(1, 0)}, "", ""},
        {"onto their own positions", {L(0, 0), L(0, 1)}, {L(0, 0), L(0, 1)}, L(0, 0), false, false, all,
         EMoveOperation::kNone, {}, "", ""},
        {"another partition's rows", {L(0, 0)}, {SFileLocation(kPart + 1, 0, 0)}, L(0, 3), false, false, all,
         EMoveOperation::kNone, {}, "", ""},
        {"no location under the drop", {L(0, 0)}, {L(0, 0)}, L(-1, -1), false, false, all, EMoveOperation::kNone, {},
         "", ""},
        {"a block one slot down is a move", {L(0, 0), L(0, 1)}, {L(0, 0), L(0, 1)}, L(0, 1), false, false, all,
         EMoveOperation::kMove, {L(0, 1), L(0, 2)}, "", ""},
        {"copy onto an occupied slot", {L(0, 0), L(0, 3)}, {L(0, 0)}, L(0, 3), true, false, all,
         EMoveOperation::kNone, {}, "Duplicate failed: The destination is occupied.", "Duplicate Failed"},
        {"copy onto a free slot", {L(0, 0)}, {L(0, 0)}, L(0, 3), true, false, all, EMoveOperation::kDuplicate,
         {L(0, 3)}, "", ""},
        {"copy not allowed", {L(0, 0)}, {L(0, 0)}, L(0, 3), true, false, none, EMoveOperation::kNone, {},
         "Duplicate is not supported on this file system.", ""},
        {"move not allowed", {L(0, 0)}, {L(0, 0)}, L(0, 3), false, false, none, EMoveOperation::kNone, {},
         "Move is not supported on this file system.", ""},
        {"one occupied pair swaps", {L(0, 0), L(0, 3)}, {L(0, 0)}, L(0, 3), false, false, all, EMoveOperation::kSwap,
         {L(0, 3)}, "", ""},
        {"swap not allowed", {L(0, 0), L(0, 3)}, {L(0, 0)}, L(0, 3), false, false, SMovePermissions{true, true, false},
         EMoveOperation::kNone, {}, "Swap is not supported on this file system.", ""},
        {"one file onto an occupied slot from an empty one", {L(0, 3)}, {L(0, 0)}, L(0, 3), false, false, all,
         EMoveOperation::kNone, {}, "Move / swap failed.", "Move/Swap Failed"},
        {"several files onto occupied slots", {L(0, 0), L(0, 1), L(0, 3)}, {L(0, 0), L(0, 1)}, L(0, 2), false, false,
         all, EMoveOperation::kNone, {}, movePlural, "Move Failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SPartitionFixture fixture;
        fixture.files.insert(c.files.begin(), c.files.end());
        // The dragged data's partition comes from the first source, so the row built with kPart +
        // 1 disagrees with the context's partition and is ignored.
        const int32_t dataPartition = c.sources.front().m_partition;
        const auto drop =
            DecideLocationDrop(fixture.Context(), dataPartition, c.sources, c.target, c.copy, c.showingAll,
                               c.permissions);
        EXPECT_EQ(drop.operation, c.operation);
        EXPECT_EQ(drop.destinations, c.destinations);
        EXPECT_EQ(drop.status, wxString(c.status));
        EXPECT_EQ(drop.errorTitle, wxString(c.errorTitle));
        // Sources are compared for accepted drops only; what a refused drop leaves in them is not
        // pinned down here.
        if (drop.operation != EMoveOperation::kNone) {
            EXPECT_EQ(drop.sources, c.sources);
        }
    }
}

TEST(MoveRulesTest, RefusalBoxTexts)
{
    SPartitionFixture fixture;
    fixture.files = {L(0, 0), L(0, 1), L(0, 3)};
    const auto duplicate =
        DecideLocationDrop(fixture.Context(), kPart, {L(0, 0)}, L(0, 3), true, false, {true, true, true});
    EXPECT_EQ(duplicate.errorText, "The duplicate operation could not be completed since the destination is "
                                   "occupied.\n\nPlease try again with an empty destination.");
    // The targets are slots 2 and 3. Slot 3 belongs to a file that is not dragged, so the whole
    // move is refused although slot 2 is free.
    const auto several =
        DecideLocationDrop(fixture.Context(), kPart, {L(0, 0), L(0, 1)}, L(0, 2), false, false, {true, true, true});
    EXPECT_EQ(several.errorText, "The move operation could not be completed since the destination is occupied.\n\n"
                                 "Please try again with empty any destination.");
    // With a file at the target only, there is nothing at the source to exchange, which gives the
    // combined move / swap text.
    fixture.files = {L(0, 3)};
    const auto one = DecideLocationDrop(fixture.Context(), kPart, {L(0, 0)}, L(0, 3), false, false, {true, true, true});
    EXPECT_EQ(one.errorText, "The move / swap operation could not be completed.");
}

TEST(MoveRulesTest, CanSwapWithSpanningFiles)
{
    SPartitionFixture fixture;
    fixture.spans = true;
    // One pair: the destination heads a four-location file, so the source needs three
    // free locations after it.
    fixture.files = {L(0, 0), L(1, 0), L(1, 1), L(1, 2), L(1, 3)};
    fixture.heads = {L(1, 0)};
    fixture.continuations = {L(1, 1), L(1, 2), L(1, 3)};
    // The four-location file would land on slots 0 to 3 of bank 0. Slot 0 is given up by the
    // source and slots 1 to 3 are free.
    EXPECT_TRUE(CanSwap(fixture.Context(), {L(0, 0)}, {L(1, 0)}));
    // One file in the middle of the needed room is enough to refuse the swap.
    fixture.files.insert(L(0, 2));
    EXPECT_FALSE(CanSwap(fixture.Context(), {L(0, 0)}, {L(1, 0)}));
    // Not a head: no room needed.
    EXPECT_TRUE(CanSwap(fixture.Context(), {L(1, 0)}, {L(0, 0)}));
    // A source near the end of its bank has no three slots after it.
    fixture.files = {L(0, 2), L(1, 0)};
    // L(1, 0) is still marked as a head from the first setup, so three slots are needed after slot
    // 2, but only slot 3 exists. The room may not run on into the next bank.
    EXPECT_FALSE(CanSwap(fixture.Context(), {L(0, 2)}, {L(1, 0)}));
    // Both must hold a file.
    fixture.files = {L(0, 2)};
    EXPECT_FALSE(CanSwap(fixture.Context(), {L(0, 2)}, {L(0, 3)}));

    // Four pairs: a whole four-location file onto a file with three free slots after it.
    fixture.files = {L(0, 0), L(0, 1), L(0, 2), L(0, 3), L(1, 0)};
    fixture.heads = {L(0, 0)};
    fixture.continuations = {L(0, 1), L(0, 2), L(0, 3)};
    // Sources and destinations are paired by index, so the head goes to L(1, 0) and its three
    // continuations to the slots behind it.
    const std::vector<SFileLocation> sources = {L(0, 0), L(0, 1), L(0, 2), L(0, 3)};
    const std::vector<SFileLocation> destinations = {L(1, 0), L(1, 1), L(1, 2), L(1, 3)};
    EXPECT_TRUE(CanSwap(fixture.Context(), sources, destinations));
    // A second file inside the destination range blocks the exchange, since only the first
    // destination may be occupied here.
    fixture.files.insert(L(1, 2));
    EXPECT_FALSE(CanSwap(fixture.Context(), sources, destinations));
    fixture.files.erase(L(1, 2));
    // The four-pair swap exists only for spanning files, so the same drag that passed above fails
    // once spans is off.
    fixture.spans = false;
    EXPECT_FALSE(CanSwap(fixture.Context(), sources, destinations));
    fixture.spans = true;
    // Two pairs are refused even with spans on, and so are lists of different lengths.
    EXPECT_FALSE(CanSwap(fixture.Context(), {L(0, 0), L(0, 1)}, {L(1, 0), L(1, 1)}));
    EXPECT_FALSE(CanSwap(fixture.Context(), {L(0, 0)}, {}));
}

TEST(MoveRulesTest, SpanRulesDropContinuationPairs)
{
    SPartitionFixture fixture;
    fixture.spans = true;
    fixture.heads = {L(0, 0)};
    fixture.continuations = {L(0, 1), L(1, 1)};
    // Source continuation: dropped. Destination continuation: kept only for a head.
    std::vector<SFileLocation> sources = {L(0, 0), L(0, 1), L(0, 2), L(0, 3)};
    std::vector<SFileLocation> destinations = {L(1, 1), L(1, 2), L(1, 1), L(1, 3)};
    // Both vectors are edited in place and stay paired. Pair by pair: a head onto a continuation
    // is kept; a source continuation is dropped; the plain file at L(0, 2) onto the continuation
    // L(1, 1) is dropped; the plain file onto the plain slot L(1, 3) is kept.
    ApplySpanRules(fixture.Context(), sources, destinations);
    EXPECT_EQ(sources, (std::vector<SFileLocation>{L(0, 0), L(0, 3)}));
    EXPECT_EQ(destinations, (std::vector<SFileLocation>{L(1, 1), L(1, 3)}));
    // Without spanning files nothing is dropped.
    fixture.spans = false;
    sources = {L(0, 1)};
    destinations = {L(1, 1)};
    // Source and destination are both continuations here, yet the pair survives because spans is
    // off.
    ApplySpanRules(fixture.Context(), sources, destinations);
    EXPECT_EQ(sources.size(), 1u);
}

TEST(MoveRulesTest, DropOfOnlyContinuationsSendsNothing)
{
    SPartitionFixture fixture;
    fixture.spans = true;
    fixture.files = {L(0, 1)};
    fixture.continuations = {L(0, 1)};
    // The single pair starts at a continuation, so the span rules leave no pairs. That must end as
    // kNone without a message, not as a move with empty lists.
    const auto drop = DecideLocationDrop(fixture.Context(), kPart, {L(0, 1)}, L(1, 0), false, true, {true, true, true});
    EXPECT_EQ(drop.operation, EMoveOperation::kNone);
    EXPECT_TRUE(drop.status.empty());
}

// A planning case. Files in movedFrom are listed in the order they must run, and stayed holds
// pairs whose source equals their target. A source in neither list could not be scheduled.
struct SPlanCase {
    const char* name;
    std::vector<SFileLocation> files;
    std::vector<SFileLocation> sources;
    std::vector<SFileLocation> targets;
    std::vector<SFileLocation> movedFrom;  // expected move order, by source
    std::vector<SFileLocation> stayed;
};

TEST(MoveRulesTest, PlanMovesOrdersChainsAndLeavesCycles)
{
    const SFileLocation a = L(0, 0), b = L(0, 1), c = L(0, 2), d = L(0, 3);
    // A move may run only once its destination is free. In the chain A to B, B to C, B goes first,
    // or A would land on an occupied slot. In the cycle case A and B wait for each other forever,
    // so only C to D is planned. An outside file in D blocks A the same way.
    const std::vector<SPlanCase> cases = {
        {"chain A to B, B to C with C empty", {a, b}, {a, b}, {b, c}, {b, a}, {}},
        {"block one slot down goes last first", {a, b, c}, {a, b, c}, {b, c, d}, {c, b, a}, {}},
        {"block one slot up goes first first", {b, c, d}, {b, c, d}, {a, b, c}, {b, c, d}, {}},
        {"pair in place stays", {a, b}, {a, b}, {a, c}, {b}, {a}},
        {"a cycle is never scheduled", {a, b, c}, {a, b, c}, {b, a, d}, {c}, {}},
        {"destination held by a file outside the drag", {a, d}, {a}, {d}, {}, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const std::set<SFileLocation> files(k.files.begin(), k.files.end());
        // Occupancy describes the state before any move and does not change during planning, so
        // the planner has to track by itself which slots earlier moves have freed.
        const auto occupied = [&files](const SFileLocation& l) { return files.count(l) != 0; };
        const auto plan = PlanMoves(k.sources, k.targets, occupied);
        EXPECT_EQ(plan.sources, k.movedFrom);
        EXPECT_EQ(plan.stayed, k.stayed);
        for (size_t i = 0; i < plan.sources.size(); ++i) {
            // Looks up each planned source in the input to check that reordering did not separate
            // it from its own target. The sources within a case are distinct, so the match is
            // unambiguous.
            const auto at = std::find(k.sources.begin(), k.sources.end(), plan.sources[i]) - k.sources.begin();
            EXPECT_EQ(plan.targets[i], k.targets[size_t(at)]);
        }
        // The pass-based planner serves as the reference. The comparison includes order, so
        // PlanMoves must also agree where several moves are possible at the same time.
        const auto reference = PlanMovesByPasses(k.sources, k.targets, occupied);
        EXPECT_EQ(plan.sources, reference.sources);
        EXPECT_EQ(plan.targets, reference.targets);
        EXPECT_EQ(plan.stayed, reference.stayed);
    }
}

TEST(MoveRulesTest, PlanMovesMatchesThePassWalkOnMixedInput)
{
    // Interleaved chains in both directions across two banks, some pairs in place.
    std::vector<SFileLocation> sources;
    std::vector<SFileLocation> targets;
    std::set<SFileLocation> files;
    for (int32_t i = 0; i < 40; ++i) {
        // Stepping by 7 modulo 40 and by 11 modulo 45 scatters the slots without repeats over 40
        // rounds. Round 1 goes from bank 1 slot 7 to bank 0 slot 14, which is the source of round
        // 2, so round 2 has to be planned before it.
        const SFileLocation from(kPart, i % 2, (i * 7) % 40);
        const SFileLocation to(kPart, (i / 3) % 2, (i * 11 + 3) % 45);
        // Keeps sources and targets unique, so no two files compete for one slot.
        if (std::find(targets.begin(), targets.end(), to) != targets.end() ||
            std::find(sources.begin(), sources.end(), from) != sources.end())
            continue;
        sources.push_back(from);
        targets.push_back(to);
        files.insert(from);
    }
    // Source slots end at 39, so this file is outside the drag. It blocks round 16, whose target
    // is bank 1 slot 44, and with it round 19, which waits for round 16 to leave bank 0 slot 32.
    files.insert(L(1, 44));
    const auto occupied = [&files](const SFileLocation& l) { return files.count(l) != 0; };
    const auto plan = PlanMoves(sources, targets, occupied);
    const auto reference = PlanMovesByPasses(sources, targets, occupied);
    // Two empty plans would also match each other, so the comparison means something only if moves
    // were planned.
    EXPECT_FALSE(plan.sources.empty());
    EXPECT_EQ(plan.sources, reference.sources);
    EXPECT_EQ(plan.targets, reference.targets);
    EXPECT_EQ(plan.stayed, reference.stayed);
}

}  // namespace

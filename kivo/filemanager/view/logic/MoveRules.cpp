/*
 * Turns a drag of file rows onto a location into a duplicate, a move, a swap or a refusal, and
 * puts sets of moves into an order in which they can be sent. DecideLocationDrop derives the
 * destinations by treating the banks as one continuous run of slots, tests whether they are free,
 * picks the operation and last filters the pairs by the span rules. The two ordering functions
 * stand apart from that path. Sources and destinations are parallel vectors, matched by index. No
 * state is held between calls; occupancy and span questions go to callbacks the caller supplies.
 */
#include "kivo/filemanager/view/logic/MoveRules.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <queue>

namespace Kivo::FileManager::View {

// Adds the sizes of the earlier banks to the slot: with counts {10, 20}, bank 1 slot 3 gives 10 +
// 3 = 13. LocationAt undoes this, so both must go on reading a negative count as 0.
int64_t LinearPosition(const std::vector<int32_t>& bankCounts, const SFileLocation& location)
{
    if (location.m_bank < 0 || size_t(location.m_bank) >= bankCounts.size())
        return -1;
    const int32_t count = std::max<int32_t>(bankCounts[size_t(location.m_bank)], 0);
    // A slot of -1 is read as slot 0, so a target that names just a bank starts at its first
    // location. An empty bank is still refused, because 0 >= count.
    const int32_t slot = std::max<int32_t>(location.m_location, 0);
    if (slot >= count)
        return -1;
    int64_t position = 0;
    for (int32_t bank = 0; bank < location.m_bank; ++bank)
        position += std::max<int32_t>(bankCounts[size_t(bank)], 0);
    return position + slot;
}

// Takes each bank's count off the position until the rest falls inside a bank: with {10, 20}, 13
// becomes slot 3 of bank 1. Empty banks are passed over.
SFileLocation LocationAt(const std::vector<int32_t>& bankCounts, int32_t partition, int64_t position)
{
    if (position < 0)
        return SFileLocation(partition, -1, -1);
    for (size_t bank = 0; bank < bankCounts.size(); ++bank) {
        const int64_t count = std::max<int32_t>(bankCounts[bank], 0);
        if (position < count)
            return SFileLocation(partition, int32_t(bank), int32_t(position));
        position -= count;
    }
    return SFileLocation(partition, -1, -1);
}

bool ComputeMoveDestinations(const std::vector<int32_t>& bankCounts, const SFileLocation& target, size_t count,
                             bool showingAll, std::vector<SFileLocation>& destinations)
{
    destinations.clear();
    const int64_t start = LinearPosition(bankCounts, target);
    if (start < 0)
        return false;
    // Built apart so that a refusal halfway leaves the caller's vector empty, not partly filled.
    std::vector<SFileLocation> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const SFileLocation here = LocationAt(bankCounts, target.m_partition, start + int64_t(i));
        if (here.m_bank < 0)
            return false;
        // With counts {10, 20}, three files dropped on bank 0 slot 8 get slots 8 and 9 and then
        // bank 1 slot 0, which passes only when all banks are shown.
        if (!out.empty() && here.m_bank != out.front().m_bank && !showingAll)
            return false;
        out.push_back(here);
    }
    destinations = std::move(out);
    return true;
}

namespace {

// The three locations after `location` lie inside its bank and hold no file.
bool ThreeFreeAfter(const SMoveContext& context, const SFileLocation& location)
{
    if (location.m_bank < 0 || size_t(location.m_bank) >= context.bankCounts.size() || location.m_location < 0)
        return false;
    const int32_t count = context.bankCounts[size_t(location.m_bank)];
    for (int32_t k = 1; k <= 3; ++k) {
        const SFileLocation next(location.m_partition, location.m_bank, location.m_location + k);
        // The bound is tested first, so occupancy is not asked for a slot past the bank. With
        // count 10, location 7 fails at k = 3.
        if (next.m_location >= count || context.IsOccupied(next))
            return false;
    }
    return true;
}

struct SLocationHash {
    size_t operator()(const SFileLocation& l) const
    {
        // The cast through uint32_t keeps a negative slot from sign-extending over the bank in the
        // upper half.
        const uint64_t v = (uint64_t(uint32_t(l.m_bank)) << 32) | uint32_t(l.m_location);
        return std::hash<uint64_t>()(v) ^ (std::hash<int32_t>()(l.m_partition) << 1);
    }
};

}  // namespace

// Accepts two shapes: a single pair with a file on both sides or, with spans, exactly four sources
// given as a head and then three continuations.
bool CanSwap(const SMoveContext& context, const std::vector<SFileLocation>& sources,
             const std::vector<SFileLocation>& destinations)
{
    if (sources.size() != destinations.size() || sources.empty())
        return false;
    if (sources.size() == 1) {
        const auto& source = sources.front();
        const auto& destination = destinations.front();
        if (!context.IsOccupied(source) || !context.IsOccupied(destination))
            return false;
        // A spanning file that comes back from the destination needs three free slots behind the
        // source.
        return !context.spans || !context.IsHead(destination) || ThreeFreeAfter(context, source);
    }
    if (!context.spans || sources.size() != 4 || !context.IsHead(sources.front()))
        return false;
    for (size_t i = 1; i < 4; ++i)
        if (!context.IsContinuation(sources[i]))
            return false;
    return ThreeFreeAfter(context, destinations.front());
}

// Filters both vectors in step, so index i still names one pair afterwards. Without spans they are
// left as they are.
void ApplySpanRules(const SMoveContext& context, std::vector<SFileLocation>& sources,
                    std::vector<SFileLocation>& destinations)
{
    if (!context.spans)
        return;
    std::vector<SFileLocation> keptSources;
    std::vector<SFileLocation> keptDestinations;
    for (size_t i = 0; i < sources.size() && i < destinations.size(); ++i) {
        // A continuation is not sent by itself: a dragged head with its three continuations comes
        // down to one pair.
        if (context.IsContinuation(sources[i]))
            continue;
        // A head may land on a continuation, as when a span starting at slot 0 is moved to slot 1,
        // inside itself.
        if (context.IsContinuation(destinations[i]) && !context.IsHead(sources[i]))
            continue;
        keptSources.push_back(sources[i]);
        keptDestinations.push_back(destinations[i]);
    }
    sources = std::move(keptSources);
    destinations = std::move(keptDestinations);
}

// Gives the order of a repeated sweep over the pairs, but visits only those that a sent move
// unblocks. With pair 0 as A to B, pair 1 as B to C and C free, pair 1 goes first and pair 0
// follows in the next pass. If A and B trade places and both are occupied, neither becomes ready
// and neither is sent.
SMovePlan PlanMoves(const std::vector<SFileLocation>& sources, const std::vector<SFileLocation>& targets,
                    const std::function<bool(const SFileLocation&)>& occupied)
{
    SMovePlan plan;
    const size_t n = std::min(sources.size(), targets.size());
    std::vector<char> ready(n, 0);
    std::vector<char> done(n, 0);
    // Pairs by destination, in pair order, for "the pair that moves into this source":
    // the first pair of each destination, then a chain to the next one.
    std::unordered_map<SFileLocation, size_t, SLocationHash> byTarget;
    byTarget.reserve(n);
    // The value n marks the end of a chain, since valid indices stop at n - 1.
    std::vector<size_t> nextSameTarget(n, n);
    using TMinHeap = std::priority_queue<size_t, std::vector<size_t>, std::greater<>>;
    TMinHeap pass;
    std::vector<size_t> nextPass;
    for (size_t i = 0; i < n; ++i) {
        if (sources[i] == targets[i]) {
            plan.stayed.push_back(sources[i]);
            continue;
        }
        const auto [first, inserted] = byTarget.emplace(targets[i], i);
        if (!inserted) {
            // Appending at the tail keeps pair order, which decides who gets a vacated location
            // first.
            size_t last = first->second;
            while (nextSameTarget[last] != n)
                last = nextSameTarget[last];
            nextSameTarget[last] = i;
        }
        if (!(occupied && occupied(targets[i]))) {
            ready[i] = 1;
            pass.push(i);
        }
    }
    // A pair made ready after its place in the current pass waits for the next one.
    while (!pass.empty()) {
        while (!pass.empty()) {
            const size_t i = pass.top();
            pass.pop();
            if (done[i] || !ready[i])
                continue;
            ready[i] = 0;
            done[i] = 1;
            plan.sources.push_back(sources[i]);
            plan.targets.push_back(targets[i]);
            const auto found = byTarget.find(sources[i]);
            if (found == byTarget.end())
                continue;
            // One vacated location releases at most one pair, the first unsent one in the chain.
            // If that pair is already ready, nothing more is released.
            for (size_t j = found->second; j != n; j = nextSameTarget[j]) {
                if (done[j])
                    continue;
                if (!ready[j]) {
                    ready[j] = 1;
                    // A sweep at i has already gone past a smaller j, so sending it now would
                    // break the agreement with PlanMovesByPasses.
                    if (j > i)
                        pass.push(j);
                    else
                        nextPass.push_back(j);
                }
                break;
            }
        }
        for (const size_t j : nextPass)
            pass.push(j);
        nextPass.clear();
    }
    return plan;
}

SMovePlan PlanMovesByPasses(const std::vector<SFileLocation>& sources, const std::vector<SFileLocation>& targets,
                            const std::function<bool(const SFileLocation&)>& occupied)
{
    SMovePlan plan;
    const size_t n = std::min(sources.size(), targets.size());
    std::vector<char> ready(n, 0);
    std::vector<char> done(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (sources[i] == targets[i])
            plan.stayed.push_back(sources[i]);
        else
            ready[i] = !(occupied && occupied(targets[i]));
    }
    // A round that finds a ready pair sends at least one, so n rounds cover even a chain that is
    // unblocked strictly backwards.
    for (size_t round = 0; round < n; ++round) {
        for (size_t i = 0; i < n; ++i) {
            if (!ready[i])
                continue;
            ready[i] = 0;
            done[i] = 1;
            plan.sources.push_back(sources[i]);
            plan.targets.push_back(targets[i]);
            for (size_t j = 0; j < n; ++j) {
                // Pairs that stay in place are not marked done, so without the source and target
                // comparison they could be released and sent.
                if (!done[j] && sources[j] != targets[j] && targets[j] == sources[i]) {
                    ready[j] = 1;
                    break;
                }
            }
        }
    }
    return plan;
}

// The early returns without a text leave the operation at kNone, so the caller has nothing to do
// or report. A missing permission fills only the status, while an occupied destination fills the
// error box as well.
SLocationDrop DecideLocationDrop(const SMoveContext& context, int32_t dataPartition,
                                 const std::vector<SFileLocation>& sources, const SFileLocation& target, bool copy,
                                 bool showingAll, const SMovePermissions& permissions)
{
    SLocationDrop drop;
    if (sources.empty() || dataPartition != target.m_partition || dataPartition != context.partition)
        return drop;
    if (target.m_bank == -1 && target.m_location == -1)
        return drop;
    std::vector<SFileLocation> destinations;
    if (!ComputeMoveDestinations(context.bankCounts, target, sources.size(), showingAll, destinations)) {
        drop.status = "Files will not fit in this bank.";
        return drop;
    }
    bool same = true;
    for (size_t i = 0; i < sources.size(); ++i)
        same = same && sources[i] == destinations[i];
    if (same)
        return drop;
    // A destination that is itself being dragged away does not count as taken: moving slots 3 and
    // 4 to 4 and 5 needs only slot 5 to be empty.
    bool free = true;
    for (const auto& destination : destinations) {
        if (std::find(sources.begin(), sources.end(), destination) == sources.end() && context.IsOccupied(destination))
            free = false;
    }
    EMoveOperation operation = EMoveOperation::kNone;
    if (copy) {
        if (!free) {
            drop.errorText = "The duplicate operation could not be completed since the destination is occupied.\n\n"
                             "Please try again with an empty destination.";
            drop.errorTitle = "Duplicate Failed";
            drop.status = "Duplicate failed: The destination is occupied.";
            return drop;
        }
        if (!permissions.duplicate) {
            drop.status = "Duplicate is not supported on this file system.";
            return drop;
        }
        operation = EMoveOperation::kDuplicate;
    } else if (free) {
        if (!permissions.move) {
            drop.status = "Move is not supported on this file system.";
            return drop;
        }
        operation = EMoveOperation::kMove;
    } else {
        // Tested before the swap permission, so an impossible swap gives the error box even where
        // swapping is not permitted.
        if (!CanSwap(context, sources, destinations)) {
            if (sources.size() < 2) {
                drop.status = "Move / swap failed.";
                drop.errorText = "The move / swap operation could not be completed.";
                drop.errorTitle = "Move/Swap Failed";
            } else {
                drop.status = "Move failed.";
                drop.errorText = "The move operation could not be completed since the destination is occupied.\n\n"
                                 "Please try again with empty any destination.";
                drop.errorTitle = "Move Failed";
            }
            return drop;
        }
        if (!permissions.swap) {
            drop.status = "Swap is not supported on this file system.";
            return drop;
        }
        operation = EMoveOperation::kSwap;
    }
    // The span rules must come after CanSwap, which needs to see the continuations that are
    // removed here.
    std::vector<SFileLocation> kept = sources;
    ApplySpanRules(context, kept, destinations);
    if (kept.empty())
        return drop;
    drop.operation = operation;
    drop.sources = std::move(kept);
    drop.destinations = std::move(destinations);
    return drop;
}

}  // namespace Kivo::FileManager::View

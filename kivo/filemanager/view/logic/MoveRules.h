#pragma once
// Moves, swaps and duplicates by dragging rows within one partition: the destinations
// of the dragged locations, the checks, the choice of operation, the span rules and the
// order in which moves are sent. No display.

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/string.h>

#include "kivo/protocol/filetransfer/records/FileLocation.h"

namespace Kivo::FileManager::View {

using Kivo::Protocol::FileTransfer::SFileLocation;

// What the rules read of the partition and the list.
struct SMoveContext {
    int32_t partition = -1;
    std::vector<int32_t> bankCounts;  // location count of every bank, bank 0 first
    std::function<bool(const SFileLocation&)> occupied;
    bool spans = false;  // the list shows files spanning several locations
    std::function<bool(const SFileLocation&)> isSpanHead;
    std::function<bool(const SFileLocation&)> isSpanContinuation;

    bool IsOccupied(const SFileLocation& l) const { return occupied && occupied(l); }
    bool IsHead(const SFileLocation& l) const { return isSpanHead && isSpanHead(l); }
    bool IsContinuation(const SFileLocation& l) const { return isSpanContinuation && isSpanContinuation(l); }
};

// The linear position of a location over all banks; -1 when it lies outside them.
int64_t LinearPosition(const std::vector<int32_t>& bankCounts, const SFileLocation& location);
// The location at a linear position; bank and slot -1 beyond the last bank.
SFileLocation LocationAt(const std::vector<int32_t>& bankCounts, int32_t partition, int64_t position);

// The destination of the i-th of `count` dragged locations dropped on `target`. False
// (nothing filled) when one falls beyond the last bank, or into another bank than the
// first destination's while a single bank is shown.
bool ComputeMoveDestinations(const std::vector<int32_t>& bankCounts, const SFileLocation& target, size_t count,
                             bool showingAll, std::vector<SFileLocation>& destinations);

// Whether the pairs can be exchanged.
bool CanSwap(const SMoveContext& context, const std::vector<SFileLocation>& sources,
             const std::vector<SFileLocation>& destinations);

// Drops the pairs that must not be sent when files span several locations.
void ApplySpanRules(const SMoveContext& context, std::vector<SFileLocation>& sources,
                    std::vector<SFileLocation>& destinations);

// The moves in the order they can be sent: each one goes to a free location, or to the
// location the move before it vacates. Pairs that stay in place are reported apart;
// pairs caught in a cycle are left out.
struct SMovePlan {
    std::vector<SFileLocation> sources;
    std::vector<SFileLocation> targets;
    std::vector<SFileLocation> stayed;
};
SMovePlan PlanMoves(const std::vector<SFileLocation>& sources, const std::vector<SFileLocation>& targets,
                    const std::function<bool(const SFileLocation&)>& occupied);
// The same plan found by walking all pairs once per pass; quadratic, kept as the
// reference the planner is checked against.
SMovePlan PlanMovesByPasses(const std::vector<SFileLocation>& sources, const std::vector<SFileLocation>& targets,
                            const std::function<bool(const SFileLocation&)>& occupied);

enum class EMoveOperation { kNone, kDuplicate, kMove, kSwap };

// The partition's permissions for dragging.
struct SMovePermissions {
    bool duplicate = false;
    bool move = false;
    bool swap = false;
};

// What a location drop comes to before any command is sent.
struct SLocationDrop {
    EMoveOperation operation = EMoveOperation::kNone;
    std::vector<SFileLocation> sources;
    std::vector<SFileLocation> destinations;
    wxString status;      // status text of a refusal (empty: none)
    wxString errorText;   // error box of a refusal (empty: none)
    wxString errorTitle;
};

// Dragged `sources` of `dataPartition` dropped on `target`; `copy` asks for a
// duplicate. Organise mode and the dragging check are the caller's.
SLocationDrop DecideLocationDrop(const SMoveContext& context, int32_t dataPartition,
                                 const std::vector<SFileLocation>& sources, const SFileLocation& target, bool copy,
                                 bool showingAll, const SMovePermissions& permissions);

}  // namespace Kivo::FileManager::View

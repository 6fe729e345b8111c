#pragma once
// Keeper of the zones' key ranges: neighbours, clamps, refits, joins, detaches,
// edge drags, transposition and the derivation of bottom and top notes from the
// root keys. The zone at root key 126 (recording zone) takes no part in the
// derivation. GUI thread only.

#include "project/EditModes.h"

namespace Project {

class CProject;
class CZone;

// Zone clamps: a bottom note stays above the lower neighbour's root (or at the
// lowest key) and not above the root; a top note stays at or above the root,
// within 24 keys of it, below the upper neighbour's root and within the keyboard.
int ClampBottom(const CZone& zone, const CZone* lower, int value);
int ClampTop(const CZone& zone, const CZone* upper, int value);

class CZoneKeyRange {
public:
    enum : int { kBottom = 0, kTop = 1 };
    static constexpr int kRecordingKey = 126;

    explicit CZoneKeyRange(CProject& project);

    // Queries.
    void FindNeighbours(int key, CZone*& lower, CZone*& upper) const;
    bool IsEdgeClosed(int rootKey, int side) const;
    bool IsGapClosed(int key) const;
    static bool IsKeyRangeParam(int paramId);

    // Edge proposals, already clamped.
    int ComputeBottom(CZone* lower, CZone& zone, EZoneJoin join) const;
    int ComputeTop(CZone& zone, CZone* upper, EZoneJoin join) const;
    void ComputeRange(CZone* lower, CZone& zone, CZone* upper, EZoneJoin join, int& bottom, int& top) const;

    // Edits.
    void SetZoneKeyParam(CZone& zone, int paramId, double value);
    void Refit(CZone* lower, CZone& zone, CZone* upper, EZoneJoin join);
    void FitZone(CZone& zone, EZoneJoin join);
    void JoinBelow(CZone& zone);
    void JoinAbove(CZone& zone);
    void Join(CZone* lower, CZone* upper);
    void DetachBelow(CZone& zone);
    void DetachAbove(CZone& zone);
    void CloseGap(int rootKey);
    void RefitZones(int rootKey, int mode);
    void DragZoneEdge(CZone& zone, int paramId, double value, bool free);
    void MoveSharedEdge(CZone& a, int idA, CZone& b, int idB, int delta);
    void Update();
    void BeginBatch() { ++m_useCount; }
    void EndBatch();
    bool IsBatching() const { return m_useCount > 0; }

    // Transposition.
    void TransposeZone(CZone& zone, int newRoot, bool keepOrigin, bool stretch);
    void ShiftZone(CZone& zone, int semitones, bool keepOrigin, bool stretch);
    void MoveZoneRoot(CZone& zone, int newRoot, bool keepOrigin, bool stretch);
    void TransposeZones(int semitones, int fromKey);
    bool CanTranspose(int semitones) const;
    bool IsInTransposeSet(const CZone& zone, int semitones, int fromKey) const;

private:
    // Keeps a batch open for the life of the guard.
    class CBatch {
    public:
        explicit CBatch(CZoneKeyRange& owner) : m_owner(owner) { m_owner.BeginBatch(); }
        ~CBatch() { m_owner.EndBatch(); }
        CBatch(const CBatch&) = delete;
        CBatch& operator=(const CBatch&) = delete;

    private:
        CZoneKeyRange& m_owner;
    };

    void Derive();
    void Detach(CZone& zone, int side);
    void SetNote(CZone& zone, int paramId, int value);
    void RecordMoved(CZone& zone);

    // Whether the last derivation stored nothing and neither the zone list, nor any zone's
    // values, nor the limits changed since: it would store nothing again.
    bool IsDerived() const;

    CProject& m_project;
    bool m_busy = false;
    int m_useCount = 0;
    // Change stamp taken after the last derivation that stored nothing (0: none), with the
    // limits it used.
    uint64_t m_derivedBefore = 0;
    int m_derivedLimits[3] = {0, 0, 0};
};

}  // namespace Project

#pragma once
// The current values of one object over one static table.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "project/ParamDesc.h"

namespace Project {

class CModifiable;

// Values shared by copies of a set until one of them changes a value, held in one block
// with their count and a count of holders.
class CSharedValues {
public:
    CSharedValues() = default;
    // A block of its own holding copies of count values; plain: none of them holds a text
    // (nor ever will: the rows take numbers only), so they copy and go as bytes.
    static CSharedValues Copy(const CParamValue* values, uint32_t count, bool plain = false);
    CSharedValues(const CSharedValues& other) noexcept : m_block(other.m_block)
    {
        if (m_block) {
            m_block->m_holders.fetch_add(1, std::memory_order_relaxed);
        }
    }
    CSharedValues(CSharedValues&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
    CSharedValues& operator=(const CSharedValues& other) noexcept
    {
        CSharedValues(other).Swap(*this);
        return *this;
    }
    CSharedValues& operator=(CSharedValues&& other) noexcept
    {
        CSharedValues(std::move(other)).Swap(*this);
        return *this;
    }
    ~CSharedValues()
    {
        if (m_block && m_block->m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            Destroy(m_block);
        }
    }
    void Swap(CSharedValues& other) noexcept { std::swap(m_block, other.m_block); }
    bool operator==(const CSharedValues& other) const { return m_block == other.m_block; }
    // No other holder: the values may change in place.
    bool IsOnlyHolder() const { return m_block->m_holders.load(std::memory_order_acquire) == 1; }
    CParamValue* Data() const { return reinterpret_cast<CParamValue*>(m_block + 1); }
    bool IsPlain() const { return m_block->m_plain; }

private:
    struct alignas(CParamValue) SBlock {
        std::atomic<uint32_t> m_holders;
        uint32_t m_count;
        bool m_plain;
    };
    static void Destroy(SBlock* block) noexcept;

    SBlock* m_block = nullptr;
};

// Results of CParamSet::SetValue.
enum ESetResult : int { kSetChanged = 0, kSetUnchanged = 1, kSetRejected = 2 };

class CParamSet {
public:
    CParamSet(const char* name, const CParamDesc* rows, uint32_t count);
    explicit CParamSet(const SParamTable& table);
    // A copy keeps the change stamp: it holds the same values.
    CParamSet(const CParamSet& other) = default;
    // Assignment takes the other's values as a change.
    CParamSet& operator=(const CParamSet& other);
    // Becomes what a copy of other is, its stamp included; values already shared with other
    // are left as they are.
    void CopyFrom(const CParamSet& other);

    const char* GetName() const { return m_name; }
    uint32_t GetRowCount() const { return m_count; }
    int32_t GetHighestId() const { return m_highestId; }
    const CParamDesc& GetRow(uint32_t pos) const { return m_rows[pos]; }
    // The same for every set whose ids find their rows the same way (copies of one set):
    // what a reader keeps its row plans by.
    const void* GetLayout() const { return m_index.get(); }

    bool IsKnown(int32_t id) const;
    // Unknown ids answer the shared empty value and row.
    const CParamValue& GetValue(int32_t id) const
    {
        const int32_t pos = Position(id);
        return pos < 0 ? EmptyValue() : m_values.Data()[pos];
    }
    const CParamDesc& GetDesc(int32_t id) const;
    // 0 changed, 1 unchanged, 2 rejected (unknown id, other tag, outside the bounds, NaN).
    int SetValue(int32_t id, const CParamValue& value);
    bool IsInVersion(int32_t id, int32_t fileVersion) const;
    // The row position of id when its row is in fileVersion, otherwise -1.
    int32_t PositionInVersion(int32_t id, int32_t fileVersion) const
    {
        const int32_t pos = Position(id);
        if (pos < 0 || m_rows[pos].m_firstVersion > fileVersion || fileVersion > m_rows[pos].m_lastVersion) {
            return -1;
        }
        return pos;
    }
    // SetValue on the row at pos (from PositionInVersion); a change takes value over.
    int SetValueAt(int32_t pos, CParamValue&& value);
    // Appends every id 0 .. row count - 1 whose value differs from other's.
    void Diff(const CParamSet& other, std::vector<int32_t>& ids) const;

    // Raised on every change of a value, from one process-wide sequence: a holder that noted
    // NextChangeStamp() - 1 earlier knows that nothing changed since when this is not above it.
    uint64_t GetChangeStamp() const { return m_stamp; }
    void MarkChanged();
    static uint64_t NextChangeStamp();
    // A stamp of its own for a change held elsewhere (a list's order or members).
    static uint64_t TakeChangeStamp();

    static const CParamValue& EmptyValue();
    static const CParamDesc& EmptyDesc();

    // Stores of a reader over many rows of one set: the values are unshared and the change
    // stamp raised at the first change only.
    class CBlockStore {
    public:
        explicit CBlockStore(CParamSet& set) : m_set(set) {}
        // SetValueAt of a number of the row's own type.
        int SetNumberAt(int32_t pos, EParamType type, double number)
        {
            const CParamDesc& row = m_set.m_rows[pos];
            // Written so that NaN fails.
            if (!(row.m_lower.GetNumber() <= number && number <= row.m_upper.GetNumber())) {
                return kSetRejected;
            }
            return SetCheckedNumberAt(pos, type, number);
        }
        // SetNumberAt of a number the caller found within the row's bounds.
        int SetCheckedNumberAt(int32_t pos, EParamType type, double number)
        {
            if (m_set.m_values.Data()[pos].GetNumber() == number) {
                return kSetUnchanged;
            }
            if (!m_values) {
                m_values = m_set.OwnValues();
            }
            m_values[pos] = CParamValue(type, number);
            return kSetChanged;
        }

    private:
        CParamSet& m_set;
        CParamValue* m_values = nullptr;
    };

private:
    // Read on every value look-up: kept inline.
    int32_t Position(int32_t id) const
    {
        if (id < 0 || id > m_highestId)
            return -1;
        const int32_t pos = (*m_index)[static_cast<size_t>(id)];
        return pos < 0 || m_rows[pos].m_id != id ? -1 : pos;
    }
    // The checks of SetValue on the row at pos: kSetRejected, kSetUnchanged or kSetChanged
    // (nothing stored yet).
    int CheckValueAt(int32_t pos, const CParamValue& value) const;
    // The values, unshared from every other holder.
    CParamValue* OwnValues();
    // No row of the table holds a text.
    bool HasNoTextRows() const;

    const char* m_name;
    const CParamDesc* m_rows;
    uint32_t m_count;
    int32_t m_highestId = 0;
    // Id to row position; fixed at construction and shared by every copy (snapshots
    // copy sets by the thousand).
    std::shared_ptr<const std::vector<int32_t>> m_index;
    // The values, shared between copies until one of them changes a value: undo
    // snapshots then cost a pointer per object, and objects an edit left alone compare
    // equal by pointer. Changed only where this set is the one holder.
    CSharedValues m_values;
    uint64_t m_stamp = 0;
};

// The defaults of a static table as one set, built once: objects copy it (sharing its
// index) instead of building their own.
template <const SParamTable& (&Table)()>
const CParamSet& DefaultParamSet()
{
    static const CParamSet defaults(Table());
    return defaults;
}

// SetValue on the owner's set; a change also marks the owner modified.
int SetValueMarked(CModifiable& owner, CParamSet& set, int32_t id, const CParamValue& value);

}  // namespace Project

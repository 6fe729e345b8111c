/*
 * Keeps an object's values over a static table and shares them between copies until one is
 * written. A write finds the row by id, checks type and bounds, and only for a real change goes
 * through OwnValues, which raises the change stamp and gives the set a block of its own if others
 * hold the old one. The stamps come from one atomic counter for the whole process. Values lie in a
 * counted block from CReadArena, which the last holder destroys.
 */
#include "project/ParamSet.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "project/Modifiable.h"
#include "project/ReadArena.h"

namespace Project {

CParamSet::CParamSet(const char* name, const CParamDesc* rows, uint32_t count)
    : m_name(name), m_rows(rows), m_count(count)
{
    for (uint32_t i = 0; i < count; ++i) {
        m_highestId = std::max(m_highestId, rows[i].m_id);
    }
    // With a highest id of 4 the index gets five entries, and -1 marks an id without a row.
    auto index = std::make_shared<std::vector<int32_t>>(static_cast<size_t>(m_highestId) + 1, -1);
    std::vector<CParamValue> values;
    values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A row with a negative id keeps its value slot but cannot be looked up; of two rows with
        // one id the later wins.
        if (rows[i].m_id >= 0) {
            (*index)[rows[i].m_id] = static_cast<int32_t>(i);
        }
        values.push_back(rows[i].m_default);
    }
    m_index = std::move(index);
    m_values = CSharedValues::Copy(values.data(), count, HasNoTextRows());
}

// The answer holds for as long as the set keeps its table, since CheckValueAt refuses a value of
// another type.
bool CParamSet::HasNoTextRows() const
{
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_rows[i].GetType() == EParamType::kText) {
            return false;
        }
    }
    return true;
}

CSharedValues CSharedValues::Copy(const CParamValue* values, uint32_t count, bool plain)
{
    // Header and values share one allocation, because Data() expects the values right behind the
    // header.
    void* memory = CReadArena::Allocate(sizeof(SBlock) + sizeof(CParamValue) * count);
    CSharedValues copy;
    copy.m_block = ::new (memory) SBlock{{1}, count, plain};
    if (plain) {
        // Numbers only: a value is its bytes.
        std::memcpy(static_cast<void*>(copy.Data()), values, sizeof(CParamValue) * count);
    } else {
        // Copying a value does not throw (a number, or a shared text).
        std::uninitialized_copy_n(values, count, copy.Data());
    }
    return copy;
}

void CSharedValues::Destroy(SBlock* block) noexcept
{
    // Destroying a value releases its hold on a shared text; plain values have none.
    if (!block->m_plain) {
        std::destroy_n(reinterpret_cast<CParamValue*>(block + 1), block->m_count);
    }
    block->~SBlock();
    CReadArena::Free(block);
}

CParamSet::CParamSet(const SParamTable& table) : CParamSet(table.m_name, table.m_rows, table.m_count) {}

bool CParamSet::IsKnown(int32_t id) const
{
    return Position(id) >= 0;
}

const CParamValue& CParamSet::EmptyValue()
{
    static const CParamValue empty;
    return empty;
}

const CParamDesc& CParamSet::EmptyDesc()
{
    static const CParamDesc empty;
    return empty;
}

const CParamDesc& CParamSet::GetDesc(int32_t id) const
{
    int32_t pos = Position(id);
    return pos < 0 ? EmptyDesc() : m_rows[pos];
}

int CParamSet::CheckValueAt(int32_t pos, const CParamValue& value) const
{
    const CParamDesc& row = m_rows[pos];
    // Tags must match exactly: a kInt value is refused by a kReal row even when its number fits.
    if (value.GetType() != row.GetType()) {
        return kSetRejected;
    }
    if (!value.IsText()) {
        double n = value.GetNumber();
        // Written so that NaN fails.
        if (!(row.m_lower.GetNumber() <= n && n <= row.m_upper.GetNumber())) {
            return kSetRejected;
        }
    }
    return m_values.Data()[pos].SameValue(value) ? kSetUnchanged : kSetChanged;
}

namespace {

std::atomic<uint64_t> g_changeStamps{1};

}  // namespace

uint64_t CParamSet::NextChangeStamp()
{
    // Reading does not advance the counter: at 5 a holder notes 4, and the next change takes 5,
    // which is above it.
    return g_changeStamps.load(std::memory_order_relaxed);
}

uint64_t CParamSet::TakeChangeStamp()
{
    return g_changeStamps.fetch_add(1, std::memory_order_relaxed);
}

void CParamSet::MarkChanged()
{
    m_stamp = TakeChangeStamp();
}

CParamSet& CParamSet::operator=(const CParamSet& other)
{
    // Self-assignment changes nothing, so it must not raise the stamp.
    if (this != &other) {
        m_name = other.m_name;
        m_rows = other.m_rows;
        m_count = other.m_count;
        m_highestId = other.m_highestId;
        m_index = other.m_index;
        m_values = other.m_values;
        MarkChanged();
    }
    return *this;
}

CParamValue* CParamSet::OwnValues()
{
    // Every write goes through here.
    MarkChanged();
    // With two holders the writer moves to a copy and the other keeps the old block, so a snapshot
    // does not see the write.
    if (!m_values.IsOnlyHolder()) {
        m_values = CSharedValues::Copy(m_values.Data(), m_count, m_values.IsPlain());
    }
    return m_values.Data();
}

int CParamSet::SetValue(int32_t id, const CParamValue& value)
{
    int32_t pos = Position(id);
    if (pos < 0) {
        return kSetRejected;
    }
    // Checked before OwnValues, so a refused or equal value neither unshares the block nor raises
    // the stamp.
    const int rc = CheckValueAt(pos, value);
    if (rc != kSetChanged) {
        return rc;
    }
    // value may lie in a shared vector, which its other holders keep alive.
    OwnValues()[pos] = value;
    return kSetChanged;
}

int CParamSet::SetValueAt(int32_t pos, CParamValue&& value)
{
    const int rc = CheckValueAt(pos, value);
    if (rc == kSetChanged) {
        OwnValues()[pos] = std::move(value);
    }
    return rc;
}

bool CParamSet::IsInVersion(int32_t id, int32_t fileVersion) const
{
    return PositionInVersion(id, fileVersion) >= 0;
}

void CParamSet::Diff(const CParamSet& other, std::vector<int32_t>& ids) const
{
    if (m_rows == other.m_rows && m_index == other.m_index) {
        // Copies of one set: an id has the same position in both, and an unknown id
        // gives the empty value on both sides. Shared values are the same values.
        if (m_values == other.m_values) {
            return;
        }
        const CParamValue* mine = m_values.Data();
        const CParamValue* theirs = other.m_values.Data();
        for (uint32_t id = 0; id < m_count; ++id) {
            const int32_t pos = Position(static_cast<int32_t>(id));
            if (pos >= 0 && !mine[pos].SameValue(theirs[pos])) {
                ids.push_back(static_cast<int32_t>(id));
            }
        }
        return;
    }
    // Sets built apart may keep an id in different rows, so each side looks it up through its own
    // index.
    for (uint32_t id = 0; id < m_count; ++id) {
        const CParamValue& a = GetValue(static_cast<int32_t>(id));
        const CParamValue& b = other.GetValue(static_cast<int32_t>(id));
        if (!a.SameValue(b)) {
            ids.push_back(static_cast<int32_t>(id));
        }
    }
}

int SetValueMarked(CModifiable& owner, CParamSet& set, int32_t id, const CParamValue& value)
{
    int rc = set.SetValue(id, value);
    // An equal or refused value leaves the owner's modify date as it was.
    if (rc == kSetChanged) {
        owner.SetModified(true);
    }
    return rc;
}

}  // namespace Project

/*
 * Turns a format descriptor into a working archive: the builder fills the tables, which then give
 * the payload's size, its length bytes and its defaults. Formats with a shared layout go through
 * this once per prototype; later archives take a reference to the layout and a copy of the
 * payload. Lookups use raw spans cached from a shared layout, so a change to the tables first goes
 * through GetUnique, which drops the spans and copies a layout others hold. The rest works on the
 * finished archive: version word, defaults and the sweep over parameter values.
 */
#include "programs/Archive.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace Programs {

namespace {

const ParamTable kEmptyTable;
const SParamDesc kAbsentEntry;

bool InRange(int number)
{
    return number >= 0 && number <= CArchive::kMaxNumber;
}

// The sweep's stepping rule: 1 below 21 values, otherwise a twentieth.
int SweepStep(int64_t span)
{
    // Integer division: spans of 21 to 39 still step by 1, 45 steps by 2 and 1000 by 50.
    return span < 21 ? 1 : static_cast<int>(span / 20);
}

}  // namespace

SProgramVersion SProgramVersion::Decode(uint16_t word)
{
    return SProgramVersion(static_cast<uint16_t>(word / 100), static_cast<uint16_t>(word % 100));
}

uint16_t SProgramVersion::Encode() const
{
    // A minor number above 99 loses its hundreds: 3 and 113 encode as 313, which decodes as 3 and
    // 13.
    return static_cast<uint16_t>(uint32_t(m_major) * 100 + m_minor % 100);
}

std::string FormatRevisionText(const SProgramVersion& version)
{
    return "format: " + std::to_string(version.m_major) + ", rev: " + std::to_string(version.m_minor);
}

const std::shared_ptr<CArchive::SLayout>& CArchive::CLayoutRef::Empty()
{
    // The static keeps a reference of its own, so a holder of this layout counts at least two and
    // GetUnique copies it before a change.
    static const std::shared_ptr<SLayout> empty = std::make_shared<SLayout>();
    return empty;
}

CArchive::CLayoutRef::CLayoutRef() : m_layout(Empty()) {}

// Has to run again whenever m_layout is replaced or its vectors are filled, since these are raw
// pointers into them.
void CArchive::CLayoutRef::Cache()
{
    m_slots = m_layout->m_slots.data();
    m_slotCount = m_layout->m_slots.size();
    m_compact = m_layout->m_compact.data();
}

CArchive::CLayoutRef::CLayoutRef(CLayoutRef&& other) noexcept
    : m_layout(std::move(other.m_layout)), m_slots(other.m_slots), m_slotCount(other.m_slotCount),
      m_compact(other.m_compact)
{
    // The copied pointers stay valid because the layout itself does not move; the source must drop
    // its own along with the ownership.
    other.m_layout = Empty();
    other.Cache();
}

CArchive::CLayoutRef& CArchive::CLayoutRef::operator=(CLayoutRef&& other) noexcept
{
    // Without this test a self-move would end with the empty layout in place of the held one.
    if (this != &other) {
        m_layout = std::move(other.m_layout);
        Cache();
        other.m_layout = Empty();
        other.Cache();
    }
    return *this;
}

CArchive::SLayout& CArchive::CLayoutRef::GetUnique()
{
    // A count of one means no other holder can reach it, on any thread.
    if (m_layout.use_count() != 1) {
        auto copy = std::make_shared<SLayout>(*m_layout);
        copy->m_slots.clear();  // they point into the shared tables
        copy->m_compactIndex.clear();
        copy->m_compact.clear();
        m_layout = std::move(copy);
    }
    // The caller may change the tables.
    m_slots = nullptr;
    // With no slots, lookups walk m_tables and see the caller's changes; kept spans would dangle
    // once a table grows.
    m_slotCount = 0;
    m_compact = nullptr;
    return *m_layout;
}

namespace {

// What every archive of a shared-layout format starts from.
struct SPrototype {
    // Held as void because SLayout is private to CArchive; the constructor casts it back.
    std::shared_ptr<void> layout;
    std::vector<uint8_t> payload;
};

}  // namespace

CArchive::SCompactEntry CArchive::Compact(const SParamDesc& entry, bool neverSigned)
{
    SCompactEntry c;
    // Within these limits a field ends at most 7 + 32 = 39 bits after the start of its first byte,
    // so one eight-byte window holds it. Other entries keep width 0.
    if (entry.m_bitPos >= 0 && entry.m_bitPos / 8 <= UINT16_MAX && entry.m_width >= 1 && entry.m_width <= 32) {
        c.m_byte = static_cast<uint16_t>(entry.m_bitPos / 8);
        c.m_bit = static_cast<uint8_t>(entry.m_bitPos % 8);
        // Widths need only the low six bits, leaving the top one for the sign: a signed 12-bit
        // field gives 0x8C.
        c.m_width = static_cast<uint8_t>(entry.m_width | (entry.m_signed != 0 && !neverSigned ? 0x80 : 0));
    }
    c.m_offset = static_cast<uint32_t>(entry.m_offset);
    c.m_min = entry.m_min;
    c.m_max = entry.m_max;
    return c;
}

CArchive::CArchive() = default;

CArchive::CArchive(const ProgramFormatDescriptor& format) : m_format(format), m_header(format.m_headerTemplate)
{
    using Builder = void (*)(CArchive&);
    // target finds a builder only if the function object holds a plain function pointer; a lambda
    // gives null and the archive builds a layout of its own.
    const Builder* builder = format.m_sharedLayout ? format.m_buildLayout.target<Builder>() : nullptr;
    if (builder == nullptr || *builder == nullptr) {
        BuildFromFormat();
        return;
    }
    // Built once per builder, version and signedness rule, under the lock, by the first
    // archive that needs it. Recursive: a builder may itself make archives.
    static std::recursive_mutex mutex;
    static std::map<std::tuple<Builder, uint16_t, bool>, SPrototype> prototypes;
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    // The signedness rule is in the key because it is baked into the compact entries. The map
    // keeps this reference valid while a nested builder adds prototypes, and if building throws,
    // the null layout makes the next archive try again.
    SPrototype& prototype = prototypes[{*builder, format.m_version.Encode(), format.m_neverSigned == 1}];
    if (!prototype.layout) {
        BuildFromFormat();  // plans the length bytes: the shared layout is never planned again
        SLayout& layout = m_layout.GetUnique();
        layout.m_slots.clear();
        layout.m_compactIndex.clear();
        // Entry 0 has width 0, so a parameter whose index stays 0 falls through to the full path.
        layout.m_compact.assign(1, SCompactEntry());
        for (const ParamTable& table : layout.m_tables) {
            std::vector<uint16_t>& index = layout.m_compactIndex.emplace_back(table.size(), 0);
            for (size_t i = 0; i < table.size(); ++i) {
                const SCompactEntry c = Compact(table[i], m_format.m_neverSigned == 1);
                // Indexes are 16 bits wide: once 65536 entries are stored, further fields keep
                // index 0.
                if (c.m_width != 0 && layout.m_compact.size() <= UINT16_MAX) {
                    index[i] = static_cast<uint16_t>(layout.m_compact.size());
                    layout.m_compact.push_back(c);
                }
            }
            // These pointers survive growth of m_compactIndex, which moves the inner vectors
            // without moving their elements.
            layout.m_slots.push_back({table.data(), index.data(), table.size()});
        }
        // Wrapped afresh to cache the spans just filled, as GetUnique had cleared them.
        m_layout = CLayoutRef(m_layout.Pointer());
        // This lasting reference keeps the count above one, so an archive that changes its layout
        // gets a copy and the prototype stays as built.
        prototype.layout = m_layout.Pointer();
        prototype.payload = m_payload;
        return;
    }
    m_layout = CLayoutRef(std::static_pointer_cast<SLayout>(prototype.layout));
    m_payload = prototype.payload;
}

void CArchive::BuildFromFormat()
{
    m_format.m_buildLayout(*this);
    // The size comes from the builder's tables, and the payload must have it before the next
    // steps, which skip whatever lies outside.
    m_payload.assign(static_cast<size_t>(GetPayloadSize()), 0);
    WriteLengthBytes();
    ResetToDefaults();
    if (m_payload.size() > 4)
        SetVersion(m_format.m_version);
}

CArchive::SLayout& CArchive::MutableLayout()
{
    return m_layout.GetUnique();
}

// The reference lasts only until a call for a higher buffer number, which may move the tables.
ParamTable& CArchive::GetBufferTable(int buffer)
{
    if (!InRange(buffer)) {
        static thread_local ParamTable scratch;
        scratch.clear();
        return scratch;
    }
    // The caller may change the table: plan the length bytes afresh.
    SLayout& layout = MutableLayout();
    layout.m_lengthBytesStale = true;
    if (layout.m_tables.size() <= static_cast<size_t>(buffer))
        layout.m_tables.resize(static_cast<size_t>(buffer) + 1);
    return layout.m_tables[static_cast<size_t>(buffer)];
}

SParamDesc& CArchive::GetParamEntry(ParamTable& table, int param)
{
    if (!InRange(param)) {
        static thread_local SParamDesc scratch;
        scratch = SParamDesc();
        return scratch;
    }
    // Entries added on the way to param are absent ones, so gaps in the numbering need no care
    // from a builder.
    if (table.size() <= static_cast<size_t>(param))
        table.resize(static_cast<size_t>(param) + 1);
    return table[static_cast<size_t>(param)];
}

const ParamTable& CArchive::EmptyTable()
{
    return kEmptyTable;
}

const SParamDesc& CArchive::AbsentEntry()
{
    return kAbsentEntry;
}

const SParamDesc& CArchive::FindWritableSlow(int buffer, int param)
{
    // With a buffer number in range this gives the archive a private layout, even though the write
    // that led here is refused.
    return GetParamEntry(GetBufferTable(buffer), param);
}

void CArchive::ResetToDefaults()
{
    const std::vector<ParamTable>& tables = Tables();
    for (size_t b = 0; b < tables.size(); ++b) {
        for (size_t p = 0; p < tables[b].size(); ++p) {
            const SParamDesc& entry = tables[b][p];
            // A default outside the entry's own minimum and maximum is refused, and the field
            // keeps the bits it had.
            if (entry.IsPresent())
                SetParam(static_cast<int>(b), static_cast<int>(p), entry.m_default);
        }
    }
}

SProgramVersion CArchive::GetVersion() const
{
    if (m_payload.size() <= 4)
        return SProgramVersion();
    // Bytes 0x01 and 0x39 make 313, version 3.13.
    return SProgramVersion::Decode(static_cast<uint16_t>(m_payload[2] << 8 | m_payload[3]));
}

void CArchive::SetVersion(const SProgramVersion& version)
{
    if (m_payload.size() <= 4)
        return;
    const uint16_t word = version.Encode();
    m_payload[2] = static_cast<uint8_t>(word >> 8);
    m_payload[3] = static_cast<uint8_t>(word & 0xFF);
}

int CArchive::GetPayloadSize() const
{
    int64_t end = 0;
    for (const ParamTable& table : Tables())
        for (const SParamDesc& entry : table)
            if (entry.IsPresent())
                end = std::max(end, int64_t(entry.m_bitPos) + entry.m_width);
    // Rounds up to whole bytes: a last field ending at bit 43 needs 6.
    return static_cast<int>((end + 7) / 8);
}

// Goes by bit position, not parameter number; of entries at the same position the lowest number
// wins. Without a present entry the result is absent too, which callers must test.
SParamDesc CArchive::FirstEntry(const ParamTable& table)
{
    const SParamDesc* best = nullptr;
    for (const SParamDesc& entry : table)
        if (entry.IsPresent() && (!best || entry.m_bitPos < best->m_bitPos))
            best = &entry;
    return best ? *best : (table.empty() ? SParamDesc() : table[0]);
}

SParamDesc CArchive::LastEntry(const ParamTable& table)
{
    const SParamDesc* best = nullptr;
    for (const SParamDesc& entry : table)
        if (entry.IsPresent() && (!best || entry.m_bitPos > best->m_bitPos))
            best = &entry;
    return best ? *best : (table.empty() ? SParamDesc() : table[0]);
}

void CArchive::PlanLengthBytes()
{
    SLayout& layout = MutableLayout();
    layout.m_lengthBytes.clear();
    for (const ParamTable& table : layout.m_tables) {
        if (table.empty())
            continue;
        const SParamDesc first = FirstEntry(table);
        const SParamDesc last = LastEntry(table);
        // With the first field at bit 40 and the last at bit 60, 12 bits wide, the length byte is
        // byte 4 and holds (60 + 12 - 40) / 8 = 4.
        const int64_t index = first.m_bitPos / 8 - 1;
        if (!first.IsPresent() || index < 0)
            continue;
        const int64_t length = (int64_t(last.m_bitPos) + last.m_width - first.m_bitPos) / 8;
        // Only the low eight bits are kept: a length of 300 is stored as 44.
        layout.m_lengthBytes.push_back({index, static_cast<uint8_t>(length & 0xFF)});
    }
    layout.m_lengthBytesStale = false;
}

void CArchive::WriteLengthBytes()
{
    // Planning changes the layout and so would unshare it; the constructor gets it done before the
    // layout becomes a prototype.
    if (m_layout.Get().m_lengthBytesStale)
        PlanLengthBytes();
    for (const SLengthByte& lengthByte : m_layout.Get().m_lengthBytes)
        if (lengthByte.m_index < int64_t(m_payload.size()))
            m_payload[static_cast<size_t>(lengthByte.m_index)] = lengthByte.m_value;
}

void CArchive::SweepParams(Observer observer)
{
    // Starting from defaults, and restoring each one after its turn, lets the sweep itself vary
    // one parameter at a time.
    ResetToDefaults();
    // The observer may reach the layout: each entry is looked up afresh.
    for (size_t b = 0; b < Tables().size(); ++b) {
        for (size_t p = 0; p < Tables()[b].size(); ++p) {
            // Copied, since a reference could dangle if the observer grows the tables.
            const SParamDesc entry = Tables()[b][p];
            if (!entry.IsPresent())
                continue;
            const int buffer = static_cast<int>(b);
            const int param = static_cast<int>(p);
            const int64_t lo = entry.m_min;
            int64_t hi = entry.m_max;
            if (m_format.m_paramName(param) == "Param_Pno_kEq")
                hi = 3;
            // Wider ranges are left out altogether: the parameter stays at its default and the
            // observer does not hear of it.
            if (hi - lo > 1000)
                continue;
            const int step = SweepStep(hi - lo);
            for (int64_t v = lo; v <= hi; v += step) {
                SetParam(buffer, param, static_cast<int>(v));
                observer(*this, buffer, param, static_cast<int>(v));
            }
            // Steps above 1 can miss the maximum: 0 to 45 goes by 2 up to 44, then 45 is added
            // here. Where the step does reach it, as with 0 to 100 by 5, the observer sees it
            // twice.
            if (step > 1) {
                SetParam(buffer, param, static_cast<int>(hi));
                observer(*this, buffer, param, static_cast<int>(hi));
            }
            SetParam(buffer, param, entry.m_default);
        }
    }
}

}  // namespace Programs

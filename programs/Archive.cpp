#include "programs/Archive.h"

#include <algorithm>

#include "tumo/BitStream.h"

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
    return span < 21 ? 1 : static_cast<int>(span / 20);
}

}  // namespace

SProgramVersion SProgramVersion::Decode(uint16_t word)
{
    return SProgramVersion(static_cast<uint16_t>(word / 100), static_cast<uint16_t>(word % 100));
}

uint16_t SProgramVersion::Encode() const
{
    return static_cast<uint16_t>(uint32_t(m_major) * 100 + m_minor % 100);
}

std::string FormatRevisionText(const SProgramVersion& version)
{
    return "format: " + std::to_string(version.m_major) + ", rev: " + std::to_string(version.m_minor);
}

CArchive::CArchive() = default;

CArchive::CArchive(const ProgramFormatDescriptor& format) : m_format(format), m_header(format.m_headerTemplate)
{
    m_format.m_buildLayout(*this);
    m_payload.assign(static_cast<size_t>(GetPayloadSize()), 0);
    WriteLengthBytes();
    ResetToDefaults();
    if (m_payload.size() > 4)
        SetVersion(m_format.m_version);
}

ParamTable& CArchive::GetBufferTable(int buffer)
{
    if (!InRange(buffer)) {
        static thread_local ParamTable scratch;
        scratch.clear();
        return scratch;
    }
    if (m_layout.size() <= static_cast<size_t>(buffer))
        m_layout.resize(static_cast<size_t>(buffer) + 1);
    return m_layout[static_cast<size_t>(buffer)];
}

const ParamTable& CArchive::GetBufferTable(int buffer) const
{
    if (buffer < 0 || static_cast<size_t>(buffer) >= m_layout.size())
        return kEmptyTable;
    return m_layout[static_cast<size_t>(buffer)];
}

SParamDesc& CArchive::GetParamEntry(ParamTable& table, int param)
{
    if (!InRange(param)) {
        static thread_local SParamDesc scratch;
        scratch = SParamDesc();
        return scratch;
    }
    if (table.size() <= static_cast<size_t>(param))
        table.resize(static_cast<size_t>(param) + 1);
    return table[static_cast<size_t>(param)];
}

const SParamDesc& CArchive::GetParamEntry(const ParamTable& table, int param)
{
    if (param < 0 || static_cast<size_t>(param) >= table.size())
        return kAbsentEntry;
    return table[static_cast<size_t>(param)];
}

bool CArchive::FitsPayload(const SParamDesc& entry) const
{
    return entry.IsPresent() && entry.m_width >= 0 &&
           int64_t(entry.m_bitPos) + entry.m_width <= int64_t(m_payload.size()) * 8;
}

const SParamDesc* CArchive::FindReadable(int buffer, int param) const
{
    const SParamDesc& entry = GetParamEntry(GetBufferTable(buffer), param);
    return FitsPayload(entry) ? &entry : nullptr;
}

int CArchive::ReadField(int buffer, int param, ESign sign) const
{
    const SParamDesc* entry = FindReadable(buffer, param);
    if (!entry)
        throw 1;
    const bool extend = sign == ESign::Signed ||
                        (sign == ESign::Entry && entry->m_signed != 0 && m_format.m_neverSigned != 1);
    const Tumo::CBitStreamI in(m_payload.data(), static_cast<uint32_t>(m_payload.size() * 8));
    const auto pos = static_cast<uint32_t>(entry->m_bitPos);
    const auto width = static_cast<uint32_t>(entry->m_width);
    // Widths of 32 and more read their low 32 bits, where extension changes nothing.
    const uint32_t raw = extend && width < 32 ? static_cast<uint32_t>(in.ReadSignedBitsAt(pos, width))
                                              : in.ReadBitsAt(pos, width);
    return static_cast<int>(raw - static_cast<uint32_t>(entry->m_offset));
}

int CArchive::GetParam(int buffer, int param) const
{
    return ReadField(buffer, param, ESign::Entry);
}

int CArchive::GetParamSigned(int buffer, int param) const
{
    return ReadField(buffer, param, ESign::Signed);
}

int CArchive::GetParamUnsigned(int buffer, int param) const
{
    return ReadField(buffer, param, ESign::Unsigned);
}

// The lookup grows the tables like a layout builder, so a pair beyond them is
// entered as absent and then refused.
bool CArchive::WriteField(int buffer, int param, int64_t value, uint32_t stored)
{
    const SParamDesc& entry = GetParamEntry(GetBufferTable(buffer), param);
    if (!FitsPayload(entry) || value < entry.m_min || value > entry.m_max)
        return false;
    const Tumo::CBitStreamO out(m_payload.data(), static_cast<uint32_t>(m_payload.size() * 8));
    out.WriteAt(static_cast<uint32_t>(entry.m_bitPos), stored, static_cast<uint32_t>(entry.m_width));
    return true;
}

bool CArchive::SetParam(int buffer, int param, int value)
{
    const SParamDesc& entry = GetParamEntry(GetBufferTable(buffer), param);
    const uint32_t stored = static_cast<uint32_t>(value) + static_cast<uint32_t>(entry.m_offset);
    return WriteField(buffer, param, value, stored);
}

bool CArchive::SetRawParam(int buffer, int param, int value)
{
    return WriteField(buffer, param, value, static_cast<uint32_t>(value));
}

bool CArchive::SetRawParam(int buffer, int param, unsigned value)
{
    return WriteField(buffer, param, static_cast<int64_t>(value), value);
}

void CArchive::ResetToDefaults()
{
    for (size_t b = 0; b < m_layout.size(); ++b) {
        for (size_t p = 0; p < m_layout[b].size(); ++p) {
            const SParamDesc& entry = m_layout[b][p];
            if (entry.IsPresent())
                SetParam(static_cast<int>(b), static_cast<int>(p), entry.m_default);
        }
    }
}

SProgramVersion CArchive::GetVersion() const
{
    if (m_payload.size() <= 4)
        return SProgramVersion();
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
    for (const ParamTable& table : m_layout)
        for (const SParamDesc& entry : table)
            if (entry.IsPresent())
                end = std::max(end, int64_t(entry.m_bitPos) + entry.m_width);
    return static_cast<int>((end + 7) / 8);
}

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

void CArchive::WriteLengthBytes()
{
    for (const ParamTable& table : m_layout) {
        if (table.empty())
            continue;
        const SParamDesc first = FirstEntry(table);
        const SParamDesc last = LastEntry(table);
        const int64_t index = first.m_bitPos / 8 - 1;
        if (!first.IsPresent() || index < 0 || index >= int64_t(m_payload.size()))
            continue;
        const int64_t length = (int64_t(last.m_bitPos) + last.m_width - first.m_bitPos) / 8;
        m_payload[static_cast<size_t>(index)] = static_cast<uint8_t>(length & 0xFF);
    }
}

void CArchive::SweepParams(Observer observer)
{
    ResetToDefaults();
    for (size_t b = 0; b < m_layout.size(); ++b) {
        for (size_t p = 0; p < m_layout[b].size(); ++p) {
            const SParamDesc entry = m_layout[b][p];
            if (!entry.IsPresent())
                continue;
            const int buffer = static_cast<int>(b);
            const int param = static_cast<int>(p);
            const int64_t lo = entry.m_min;
            int64_t hi = entry.m_max;
            if (m_format.m_paramName(param) == "Param_Pno_kEq")
                hi = 3;
            if (hi - lo > 1000)
                continue;
            const int step = SweepStep(hi - lo);
            for (int64_t v = lo; v <= hi; v += step) {
                SetParam(buffer, param, static_cast<int>(v));
                observer(*this, buffer, param, static_cast<int>(v));
            }
            if (step > 1) {
                SetParam(buffer, param, static_cast<int>(hi));
                observer(*this, buffer, param, static_cast<int>(hi));
            }
            SetParam(buffer, param, entry.m_default);
        }
    }
}

}  // namespace Programs

#pragma once
// A stored program in memory: the bit-packed payload, the layout that places
// every (buffer, parameter) pair in it, a copy of the format descriptor and
// the program-file header.
//
// Payload bit p is bit 7 - p % 8 of byte p / 8. Bytes 0 and 1 belong to no
// entry; bytes 2 and 3 hold the program version; each buffer follows its
// length byte. A field that does not lie wholly inside the payload (a short
// file) counts as absent, so no access ever leaves the payload.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "programs/FieldBits.h"
#include "programs/ProgramHeader.h"

namespace Programs {

// Where and how one parameter is stored; m_bitPos -1 means absent.
struct SParamDesc {
    int32_t m_bitPos = -1;
    int32_t m_width = 0;
    int32_t m_signed = 0;
    int32_t m_offset = 0;  // stored field = value + m_offset (modulo 2^32)
    int32_t m_min = 0;
    int32_t m_max = 0;
    int32_t m_default = 0;

    bool IsPresent() const { return m_bitPos >= 0; }
    bool operator==(const SParamDesc&) const = default;
};

struct SProgramVersion {
    uint16_t m_major = 0;
    uint16_t m_minor = 0;

    SProgramVersion() = default;
    SProgramVersion(uint16_t major, uint16_t minor) : m_major(major), m_minor(minor) {}
    // The big-endian payload word: major * 100 + minor % 100, modulo 65536.
    static SProgramVersion Decode(uint16_t word);
    uint16_t Encode() const;
    bool operator==(const SProgramVersion&) const = default;
};

// "format: 3, rev: 13"
std::string FormatRevisionText(const SProgramVersion& version);

class CArchive;

struct ProgramFormatDescriptor {
    int32_t m_neverSigned = 0;  // 1: every field reads zero-extended
    SArchiveHeader m_headerTemplate;
    SProgramVersion m_version;
    std::function<std::string(int)> m_bufferName;
    std::function<std::string(int)> m_paramName;
    std::function<void(CArchive&)> m_buildLayout;
    // True when m_buildLayout is a plain function that always builds the same layout:
    // archives of the format then share one read-only layout and start from one
    // prototype payload, both made once per builder and version.
    bool m_sharedLayout = false;
};

using ParamTable = std::vector<SParamDesc>;

// Where program files are written: the program and its tools install the file layer's safe
// writer at start-up (flushed, renamed into place, with the system's reason for a failure).
// Without one nothing is written: the write fails and says so.
using TProgramFileWriter = bool (*)(const std::string& path, const std::string& bytes, std::string& error);
void SetProgramFileWriter(TProgramFileWriter writer);

class CArchive {
public:
    // Buffer and parameter numbers above this are never stored.
    static constexpr int kMaxNumber = 10000;
    // File images and payloads read from a file are cut at this many bytes.
    static constexpr int kMaxFileBytes = 10000;

    using Observer = std::function<void(CArchive&, int buffer, int param, int value)>;

    CArchive();
    // Builds the layout, sizes the payload, writes length bytes, defaults and
    // version. Throws std::bad_function_call without a layout builder.
    explicit CArchive(const ProgramFormatDescriptor& format);
    CArchive(CArchive&&) noexcept = default;
    CArchive& operator=(CArchive&&) noexcept = default;
    CArchive(const CArchive&) = default;
    CArchive& operator=(const CArchive&) = default;

    // For layout builders: grow on demand; numbers above kMaxNumber (or
    // negative) give a scratch table or entry that is never kept.
    ParamTable& GetBufferTable(int buffer);
    const ParamTable& GetBufferTable(int buffer) const;
    static SParamDesc& GetParamEntry(ParamTable& table, int param);
    static const SParamDesc& GetParamEntry(const ParamTable& table, int param);
    int GetBufferCount() const { return static_cast<int>(Tables().size()); }

    // Reads throw int 1 for an absent parameter; writes answer false.
    int GetParam(int buffer, int param) const;
    int GetParamSigned(int buffer, int param) const;
    int GetParamUnsigned(int buffer, int param) const;
    bool SetParam(int buffer, int param, int value);
    bool SetRawParam(int buffer, int param, int value);
    bool SetRawParam(int buffer, int param, unsigned value);
    void ResetToDefaults();

    SProgramVersion GetVersion() const;
    void SetVersion(const SProgramVersion& version);
    const ProgramFormatDescriptor& GetFormat() const { return m_format; }
    int GetPayloadSize() const;
    static SParamDesc FirstEntry(const ParamTable& table);
    static SParamDesc LastEntry(const ParamTable& table);
    void WriteLengthBytes();
    void SweepParams(Observer observer);

    // Program files (ArchiveFile.cpp): 0 read, 1 cannot open, 2 bad checksum,
    // unknown container version or incomplete header.
    int ReadFile(const std::string& path);
    // The same from a seekable stream standing at the file's first byte.
    int Read(std::istream& in);
    bool IsCrcValid() const;
    void UpdateCrc();
    // Writes through the installed program-file writer: on failure the target is left
    // as it was and GetWriteError() tells why.
    bool WriteFile(const std::string& path);
    const std::string& GetWriteError() const { return m_writeError; }
    SArchiveHeader& GetHeader() { return m_header; }
    const SArchiveHeader& GetHeader() const { return m_header; }
    // Copies every field but the magic.
    void SetHeader(const SArchiveHeader& header);

    const std::vector<uint8_t>& GetPayload() const { return m_payload; }
    std::vector<uint8_t>& GetPayload() { return m_payload; }
    const std::vector<uint8_t>& GetFileImage() const { return m_fileImage; }

private:
    enum class ESign { Entry, Signed, Unsigned };

    int ReadField(int buffer, int param, ESign sign) const;
    int ReadFieldSlow(int buffer, int param, ESign sign) const;
    const SParamDesc& FindWritable(int buffer, int param);
    const SParamDesc& FindWritableSlow(int buffer, int param);
    static const ParamTable& EmptyTable();
    static const SParamDesc& AbsentEntry();
    bool WriteField(const SParamDesc& entry, int64_t value, uint32_t stored);
    bool FitsPayload(const SParamDesc& entry) const;
    void SealTrailer();
    void PlanLengthBytes();
    // Builds the layout through the descriptor and writes the fresh payload.
    void BuildFromFormat();
    // The layout for a change: a private copy first when it is shared.
    struct SLayout;
    SLayout& MutableLayout();
    const std::vector<ParamTable>& Tables() const;
    // GetParamEntry(GetBufferTable(buffer), param), through the spans where there are.
    const SParamDesc& Entry(int buffer, int param) const;

    // Where each buffer's length byte goes and what it holds, worked out from
    // the layout once; stale after any mutable access to a table.
    struct SLengthByte {
        int64_t m_index = 0;
        uint8_t m_value = 0;
    };

    // What a common field's access needs in 16 bytes (four to a cache line): the byte
    // holding its first bit, the bit in that byte, the width (1 to 32; 0 marks an entry
    // the full path handles: absent, wider than 32 bits or beyond byte 65535) and whether
    // a plain read extends the sign (the entry's signedness unless the format never
    // reads signed). The tables are sparse (most numbers absent), so the compact entries
    // of the present fields lie side by side and each buffer maps its numbers to them.
    struct SCompactEntry {
        uint16_t m_byte = 0;
        uint8_t m_bit = 0;
        uint8_t m_width = 0;  // | 0x80 when a plain read extends the sign
        uint32_t m_offset = 0;
        int32_t m_min = 0;
        int32_t m_max = 0;
    };
    static SCompactEntry Compact(const SParamDesc& entry, bool neverSigned);

    // A buffer's entries as one span, for lookups without divisions, and the index of
    // each one's compact entry (0: the full path's).
    struct SSlot {
        const SParamDesc* m_entries = nullptr;
        const uint16_t* m_compact = nullptr;
        size_t m_count = 0;
    };

    struct SLayout {
        std::vector<ParamTable> m_tables;
        std::vector<SLengthByte> m_lengthBytes;
        bool m_lengthBytesStale = true;
        // Spans over m_tables and m_compactIndex, one per buffer, and the compact entries
        // (the first one for the full path); filled only while the layout is shared (no
        // table can change then), empty in a private copy.
        std::vector<SSlot> m_slots;
        std::vector<std::vector<uint16_t>> m_compactIndex;
        std::vector<SCompactEntry> m_compact;
    };

    // Holds a layout that may be shared with other archives (and the format's
    // prototype): it is read freely but changed only where this holder is the only
    // one. Never empty: a default or moved-from holder refers to one empty layout.
    class CLayoutRef {
    public:
        CLayoutRef();
        explicit CLayoutRef(std::shared_ptr<SLayout> layout) : m_layout(std::move(layout)) { Cache(); }
        CLayoutRef(const CLayoutRef&) = default;
        CLayoutRef& operator=(const CLayoutRef&) = default;
        CLayoutRef(CLayoutRef&& other) noexcept;
        CLayoutRef& operator=(CLayoutRef&& other) noexcept;

        const SLayout& Get() const { return *m_layout; }
        // The held layout's slots (none once GetUnique was called): kept here so that
        // a lookup reaches them without going through the layout.
        const SSlot* Slots() const { return m_slots; }
        size_t SlotCount() const { return m_slotCount; }
        const SCompactEntry* Compact() const { return m_compact; }
        SLayout& GetUnique();
        const std::shared_ptr<SLayout>& Pointer() const { return m_layout; }

    private:
        static const std::shared_ptr<SLayout>& Empty();
        void Cache();
        std::shared_ptr<SLayout> m_layout;
        const SSlot* m_slots = nullptr;
        size_t m_slotCount = 0;
        const SCompactEntry* m_compact = nullptr;
    };

    CLayoutRef m_layout;
    std::vector<uint8_t> m_payload;
    std::string m_writeError;
    std::vector<uint8_t> m_fileImage;
    ProgramFormatDescriptor m_format;
    SArchiveHeader m_header;
};

// Parameter access is inline: it is the converters' inner loop.

inline const std::vector<ParamTable>& CArchive::Tables() const
{
    return m_layout.Get().m_tables;
}

inline const ParamTable& CArchive::GetBufferTable(int buffer) const
{
    const std::vector<ParamTable>& tables = Tables();
    if (buffer < 0 || static_cast<size_t>(buffer) >= tables.size())
        return EmptyTable();
    return tables[static_cast<size_t>(buffer)];
}

inline const SParamDesc& CArchive::GetParamEntry(const ParamTable& table, int param)
{
    if (param < 0 || static_cast<size_t>(param) >= table.size())
        return AbsentEntry();
    return table[static_cast<size_t>(param)];
}

inline bool CArchive::FitsPayload(const SParamDesc& entry) const
{
    return entry.m_bitPos >= 0 && entry.m_width >= 0 &&
           uint64_t(entry.m_bitPos) + uint64_t(entry.m_width) <= uint64_t(m_payload.size()) * 8;
}

inline const SParamDesc& CArchive::Entry(int buffer, int param) const
{
    if (static_cast<size_t>(static_cast<unsigned>(buffer)) < m_layout.SlotCount()) {
        const SSlot& slot = m_layout.Slots()[static_cast<size_t>(buffer)];
        if (static_cast<size_t>(static_cast<unsigned>(param)) < slot.m_count)
            return slot.m_entries[static_cast<size_t>(param)];
        return AbsentEntry();
    }
    return GetParamEntry(GetBufferTable(buffer), param);
}

// The common case: a shared layout, a field of 1 to 32 bits with eight payload bytes
// from its first byte on. Everything else takes the full path.
inline int CArchive::ReadField(int buffer, int param, ESign sign) const
{
    if (static_cast<size_t>(static_cast<unsigned>(buffer)) < m_layout.SlotCount()) {
        const SSlot& slot = m_layout.Slots()[static_cast<size_t>(buffer)];
        if (static_cast<size_t>(static_cast<unsigned>(param)) < slot.m_count) {
            const SCompactEntry& e = m_layout.Compact()[slot.m_compact[static_cast<size_t>(param)]];
            const uint32_t width = e.m_width & 63u;
            if (width != 0 && size_t(e.m_byte) + 8 <= m_payload.size()) {
                // The field moved to the top of the window, then shifted down logically
                // or arithmetically.
                const uint64_t top = FieldBits::LoadBE64(m_payload.data() + e.m_byte) << e.m_bit;
                const bool extend = sign == ESign::Signed || (sign == ESign::Entry && (e.m_width & 0x80u) != 0);
                const uint32_t shift = 64 - width;
                const uint64_t field = extend ? uint64_t(int64_t(top) >> shift) : top >> shift;
                return static_cast<int>(static_cast<uint32_t>(field) - e.m_offset);
            }
        }
    }
    return ReadFieldSlow(buffer, param, sign);
}

inline int CArchive::ReadFieldSlow(int buffer, int param, ESign sign) const
{
    const SParamDesc& entry = Entry(buffer, param);
    const auto pos = static_cast<uint32_t>(entry.m_bitPos);
    const auto width = static_cast<uint32_t>(entry.m_width);
    uint32_t field;
    if (FieldBits::HasWindow(m_payload.size(), pos, width))
        field = FieldBits::ReadWindow(m_payload.data(), pos, width);
    else if (FitsPayload(entry))
        field = FieldBits::Read(m_payload, pos, width);
    else
        throw 1;
    const uint32_t extend =
        uint32_t(sign == ESign::Signed) | (uint32_t(sign == ESign::Entry) & uint32_t(entry.m_signed != 0) &
                                           uint32_t(m_format.m_neverSigned != 1));
    // Fields of 32 bits and more read their low 32 bits, where extension changes nothing.
    // Chosen by mask, not by branch.
    const uint32_t keep = 0u - extend;
    const uint32_t raw = (static_cast<uint32_t>(FieldBits::SignExtend(field, width)) & keep) | (field & ~keep);
    return static_cast<int>(raw - static_cast<uint32_t>(entry.m_offset));
}

inline int CArchive::GetParam(int buffer, int param) const
{
    return ReadField(buffer, param, ESign::Entry);
}

inline int CArchive::GetParamSigned(int buffer, int param) const
{
    return ReadField(buffer, param, ESign::Signed);
}

inline int CArchive::GetParamUnsigned(int buffer, int param) const
{
    return ReadField(buffer, param, ESign::Unsigned);
}

// A pair inside the tables is found without growing them; any other goes
// through the growing lookup like a layout builder's, is entered as absent
// and then refused.
inline const SParamDesc& CArchive::FindWritable(int buffer, int param)
{
    if (static_cast<size_t>(static_cast<unsigned>(buffer)) < m_layout.SlotCount()) {
        const SSlot& slot = m_layout.Slots()[static_cast<size_t>(buffer)];
        if (static_cast<size_t>(static_cast<unsigned>(param)) < slot.m_count)
            return slot.m_entries[static_cast<size_t>(param)];
    }
    const std::vector<ParamTable>& tables = Tables();
    if (buffer >= 0 && static_cast<size_t>(buffer) < tables.size()) {
        const ParamTable& table = tables[static_cast<size_t>(buffer)];
        if (param >= 0 && static_cast<size_t>(param) < table.size())
            return table[static_cast<size_t>(param)];
    }
    return FindWritableSlow(buffer, param);
}

inline bool CArchive::WriteField(const SParamDesc& entry, int64_t value, uint32_t stored)
{
    if (value < entry.m_min || value > entry.m_max)
        return false;
    const auto pos = static_cast<uint32_t>(entry.m_bitPos);
    const auto width = static_cast<uint32_t>(entry.m_width);
    if (FieldBits::HasWindow(m_payload.size(), pos, width))
        FieldBits::WriteWindow(m_payload.data(), pos, width, stored);
    else if (FitsPayload(entry))
        FieldBits::Write(m_payload, pos, width, stored);
    else
        return false;
    return true;
}

inline bool CArchive::SetParam(int buffer, int param, int value)
{
    if (static_cast<size_t>(static_cast<unsigned>(buffer)) < m_layout.SlotCount()) {
        const SSlot& slot = m_layout.Slots()[static_cast<size_t>(buffer)];
        if (static_cast<size_t>(static_cast<unsigned>(param)) < slot.m_count) {
            const SCompactEntry& e = m_layout.Compact()[slot.m_compact[static_cast<size_t>(param)]];
            const uint32_t width = e.m_width & 63u;
            if (width != 0 && size_t(e.m_byte) + 8 <= m_payload.size()) {
                if (value < e.m_min || value > e.m_max)
                    return false;
                const uint32_t shift = 64 - e.m_bit - width;
                const uint64_t mask = ((uint64_t(1) << width) - 1) << shift;
                uint8_t* at = m_payload.data() + e.m_byte;
                const uint64_t stored = uint64_t(static_cast<uint32_t>(value) + e.m_offset) << shift;
                FieldBits::StoreBE64(at, (FieldBits::LoadBE64(at) & ~mask) | (stored & mask));
                return true;
            }
        }
    }
    const SParamDesc& entry = FindWritable(buffer, param);
    return WriteField(entry, value, static_cast<uint32_t>(value) + static_cast<uint32_t>(entry.m_offset));
}

inline bool CArchive::SetRawParam(int buffer, int param, int value)
{
    return WriteField(FindWritable(buffer, param), value, static_cast<uint32_t>(value));
}

inline bool CArchive::SetRawParam(int buffer, int param, unsigned value)
{
    return WriteField(FindWritable(buffer, param), static_cast<int64_t>(value), value);
}

// The program version in payload bytes 2 and 3 of a file, without loading
// it; false only when the file cannot be opened (a short file gives 0.0).
bool ReadProgramFileVersion(const std::string& path, SProgramVersion& out);
bool ReadProgramFileVersion(std::istream& in, SProgramVersion& out);

}  // namespace Programs

#pragma once
// Description of one instrument file: place on the instrument, name, size,
// type, time, version, category and a CRC-32 computed on demand.
// Used by one thread at a time.

#include <cstdint>
#include <limits>

#include <wx/string.h>

#include "kivo/filestream/Tag.h"

namespace Kivo::FileStream {

// The toolkit's unset date-time value (milliseconds since 1970, UTC).
inline constexpr int64_t kTimeUnset = std::numeric_limits<int64_t>::min();

class CMetaData {
public:
    // On-demand CRC source; not owned by the record.
    class ILazyCRC {
    public:
        // Writes the CRC (or -1) into *crc; returns a stream result code.
        virtual int32_t ComputeCRC(int32_t* crc) = 0;
        virtual ~ILazyCRC() = default;
    };

    CMetaData();
    CMetaData(int32_t bank, int32_t location, const wxString& name, int32_t crc, int32_t size,
              const CTag& type, int64_t time, int32_t version, int32_t category);

    // Keeps bank and location; the time becomes 0, not the unset value.
    void Clear();

    int32_t GetBank() const { return m_bank; }
    int32_t GetLocation() const { return m_location; }
    wxString GetName() const { return m_name; }
    int32_t GetSize() const { return m_size; }
    const CTag& GetType() const { return m_type; }
    int64_t GetTime() const { return m_time; }
    int32_t GetVersion() const { return m_version; }
    int32_t GetCategory() const { return m_category; }
    // The stored CRC; asks the CRC source while none is stored. 0xFFFFFFFF
    // means none could be had.
    uint32_t GetCRC();

    void SetBank(int32_t bank) { m_bank = bank; }
    void SetLocation(int32_t location) { m_location = location; }
    void SetName(const wxString& name) { m_name = name; }
    void SetCRC(int32_t crc) { m_crc = crc; }
    void SetSize(int32_t size) { m_size = size; }
    void SetType(const CTag& type) { m_type = type; }
    void SetTime(int64_t time) { m_time = time; }
    void SetVersion(int32_t version) { m_version = version; }
    void SetCategory(int32_t category) { m_category = category; }

    // Null is allowed: GetCRC then asks nobody.
    void SetLazyCRC(ILazyCRC* source) { m_lazyCRC = source; }
    ILazyCRC* GetLazyCRC() const;
    // The stored source pointer as it is, null included.
    ILazyCRC* GetStoredLazyCRC() const { return m_lazyCRC; }

private:
    int32_t m_bank = -1;
    int32_t m_location = -1;
    wxString m_name;
    int32_t m_crc = -1;
    int32_t m_size = -1;
    CTag m_type;
    int64_t m_time = kTimeUnset;
    int32_t m_version = -1;
    int32_t m_category = -1;
    ILazyCRC* m_lazyCRC;
};

// The CRC source of a record that has none: stores -1, returns 0. Stateless.
class CDummyHook final : public CMetaData::ILazyCRC {
public:
    constexpr CDummyHook() = default;
    int32_t ComputeCRC(int32_t* crc) override;
};

// The one shared do-nothing CRC source.
extern constinit CDummyHook g_dummyHook;

}  // namespace Kivo::FileStream

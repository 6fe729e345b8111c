/*
 * Keeps a file's metadata record with a CRC that is fetched on demand. GetCRC answers from m_crc,
 * or lets the source behind m_lazyCRC fill that field. New and cleared records share g_dummyHook,
 * so they report 0xFFFFFFFF until a CRC or a source is set.
 */
#include "kivo/filestream/MetaData.h"

namespace Kivo::FileStream {

constinit CDummyHook g_dummyHook;

int32_t CDummyHook::ComputeCRC(int32_t* crc)
{
    *crc = -1;
    return 0;
}

CMetaData::CMetaData() : m_lazyCRC(&g_dummyHook) {}

CMetaData::CMetaData(int32_t bank, int32_t location, const wxString& name, int32_t crc, int32_t size,
                     const CTag& type, int64_t time, int32_t version, int32_t category)
    : m_bank(bank),
      m_location(location),
      m_name(name),
      m_crc(crc),
      m_size(size),
      m_type(type),
      m_time(time),
      m_version(version),
      m_category(category),
      m_lazyCRC(&g_dummyHook)
{
}

void CMetaData::Clear()
{
    m_name.clear();
    m_crc = -1;
    m_size = -1;
    m_version = -1;
    m_category = -1;
    m_type = CTag();
    m_time = 0;
    // The source is dropped too, so it must be set again after clearing.
    m_lazyCRC = &g_dummyHook;
}

uint32_t CMetaData::GetCRC()
{
    // A true CRC of 0xFFFFFFFF equals -1 here and is computed again on each call.
    if (m_crc != -1)
        return static_cast<uint32_t>(m_crc);
    if (!m_lazyCRC)
        return 0xFFFFFFFFu;
    // The source writes straight into the record; a failing source writes -1
    // and is asked again next time.
    m_lazyCRC->ComputeCRC(&m_crc);
    return static_cast<uint32_t>(m_crc);
}

CMetaData::ILazyCRC* CMetaData::GetLazyCRC() const
{
    return m_lazyCRC ? m_lazyCRC : &g_dummyHook;
}

}  // namespace Kivo::FileStream

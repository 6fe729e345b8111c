/*
 * Copies, names, tests and compares dependency records. Both functions here that write m_name
 * leave a zero inside the buffer, so the name can be treated as a C string.
 */
#include "tumo/protocol/Dependency.h"

#include <cstring>

namespace Tumo::Protocol::FileTransfer {

SDepSpec_v1::SDepSpec_v1(const SDepSpec_v1& other)
{
    *this = other;
}

SDepSpec_v1& SDepSpec_v1::operator=(const SDepSpec_v1& other)
{
    m_flag = other.m_flag;
    m_state = other.m_state;
    m_partition = other.m_partition;
    m_reserved = other.m_reserved;
    std::memcpy(m_name, other.m_name, kDepNameSize);
    m_name[kDepNameSize - 1] = '\0';
    return *this;
}

void SDepSpec_v1::SetName(const char* bytes, uint32_t length)
{
    // One byte is kept for the terminator: a length of 200 copies 127 bytes, and a length of 0
    // leaves the source pointer unread.
    const uint32_t n = length < kDepNameSize - 1 ? length : kDepNameSize - 1;
    if (n > 0)
        std::memcpy(m_name, bytes, n);
    m_name[n] = '\0';
}

uint32_t SDepSpec_v1::GetNameLength() const
{
    return static_cast<uint32_t>(strnlen(m_name, kDepNameSize - 1));
}

SDepSpec::SDepSpec(int32_t partition, int32_t bank, int32_t location)
{
    m_flag = true;
    m_state = 0;
    m_partition = partition;
    m_mode = 1;
    m_bank = bank;
    m_location = location;
}

// -1 marks an unset part. Mode 0 ignores bank and location, and any other mode ignores the name.
bool SDepSpec::IsEmpty() const
{
    if (m_mode == 0)
        return m_name[0] == '\0' || m_partition == -1;
    return m_partition == -1 || m_bank == -1 || m_location == -1;
}

bool SDepSpec::operator==(const SDepSpec& other) const
{
    // strncmp stops at the terminator, so bytes left behind it by a longer earlier name do not
    // affect equality.
    return m_flag == other.m_flag && m_state == other.m_state && m_partition == other.m_partition &&
           m_reserved == other.m_reserved && std::strncmp(m_name, other.m_name, kDepNameSize) == 0 &&
           m_mode == other.m_mode && m_bank == other.m_bank && m_location == other.m_location;
}

}  // namespace Tumo::Protocol::FileTransfer

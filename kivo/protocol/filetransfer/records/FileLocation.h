#pragma once
// The address of a file on the instrument: partition, bank and location within the
// bank; -1 in any part means unset.

#include <cstdint>
#include <tuple>

#include "tumo/protocol/Dependency.h"

namespace Kivo::Protocol::FileTransfer {

struct SFileLocation {
    SFileLocation() = default;
    explicit SFileLocation(int32_t partition) : m_partition(partition) {}
    SFileLocation(int32_t partition, int32_t bank) : m_partition(partition), m_bank(bank) {}
    SFileLocation(int32_t partition, int32_t bank, int32_t location)
        : m_partition(partition), m_bank(bank), m_location(location)
    {
    }

    bool operator==(const SFileLocation& other) const = default;
    // Each part compared unsigned, so an unset part sorts after every real index.
    bool operator<(const SFileLocation& other) const
    {
        return std::make_tuple(uint32_t(m_partition), uint32_t(m_bank), uint32_t(m_location)) <
               std::make_tuple(uint32_t(other.m_partition), uint32_t(other.m_bank), uint32_t(other.m_location));
    }

    int32_t m_partition = -1;
    int32_t m_bank = -1;
    int32_t m_location = -1;
};

// A dependency on the file at this address.
inline Tumo::Protocol::FileTransfer::SDepSpec MakeDepSpec(const SFileLocation& location)
{
    return {location.m_partition, location.m_bank, location.m_location};
}

}  // namespace Kivo::Protocol::FileTransfer

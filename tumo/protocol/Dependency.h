#pragma once
// Dependency records of the file-transfer protocol: a reference from one instrument
// file to another file that it needs, by name within a partition (mode 0) or by
// partition, bank and location (mode 1).

#include <cstdint>
#include <vector>

namespace Tumo::Protocol::FileTransfer {

constexpr uint32_t kDepNameSize = 128;  // name buffer, zero-terminated: at most 127 bytes

// The first form of the record: flag, state, partition, reserved word and name.
struct SDepSpec_v1 {
    SDepSpec_v1() = default;
    SDepSpec_v1(const SDepSpec_v1& other);
    SDepSpec_v1& operator=(const SDepSpec_v1& other);
    virtual ~SDepSpec_v1() = default;

    // Copies at most 127 bytes and terminates.
    void SetName(const char* bytes, uint32_t length);
    uint32_t GetNameLength() const;

    bool m_flag = false;
    int32_t m_state = 4;
    int32_t m_partition = -1;
    int32_t m_reserved = 0;
    char m_name[kDepNameSize] = {};
};

struct SDepSpec : SDepSpec_v1 {
    SDepSpec() = default;
    SDepSpec(const SDepSpec& other) = default;
    SDepSpec& operator=(const SDepSpec& other) = default;
    // Mode 0, bank and location unset.
    explicit SDepSpec(const SDepSpec_v1& first) : SDepSpec_v1(first) {}
    // A reference by address: flag set, state 0, mode 1, empty name.
    SDepSpec(int32_t partition, int32_t bank, int32_t location);

    // Mode 0 without a name or a partition, or mode 1 with any part unset.
    bool IsEmpty() const;
    bool operator==(const SDepSpec& other) const;

    int32_t m_mode = 0;
    int32_t m_bank = -1;
    int32_t m_location = -1;
};

using TDepList = std::vector<SDepSpec>;

}  // namespace Tumo::Protocol::FileTransfer

#pragma once
// The simulated instrument's storage: partitions of banks of numbered locations
// holding files, with usage counted in allocation units. A file of s bytes uses
// ceil((s + overhead) / unit) units. Deleting a file moves its units to deleted space,
// freed only by an erase, in a partition whose flag D is set; elsewhere they are free
// at once. Loads from and saves to a folder (storage.txt plus one data file per file).
// Names are kept as the 8-bit bytes that travel on the wire.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tumo/protocol/Dependency.h"

namespace SimInstrument {

using Bytes = std::vector<uint8_t>;

// A CRC taken of some bytes, with the buffer and length it covers: it stands while the bytes
// are still that buffer at that length. A copy starts empty, and so does whatever a move left
// behind, so a buffer reused at the same address never inherits it.
class CCrcMemo {
public:
    CCrcMemo() = default;
    CCrcMemo(const CCrcMemo&) {}
    CCrcMemo(CCrcMemo&& other) noexcept : m_data(other.m_data), m_size(other.m_size), m_crc(other.m_crc)
    {
        other.Forget();
    }
    CCrcMemo& operator=(const CCrcMemo& other);
    CCrcMemo& operator=(CCrcMemo&& other) noexcept;
    ~CCrcMemo() = default;

    void Set(const Bytes& bytes, uint32_t crc);
    // False when the memo does not cover these bytes.
    bool Get(const Bytes& bytes, uint32_t& crc) const;
    void Forget();

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    uint32_t m_crc = 0;
};

struct SSimFile {
    std::string name;
    uint32_t type = 0;  // four characters, the first one highest
    int32_t category = 0;
    int32_t time = 0;  // seconds
    int32_t version = 0;
    int32_t span = 1;
    int32_t status = 0;
    Bytes bytes;
    Tumo::Protocol::FileTransfer::TDepList deps;
    // The CRC the writer took while the bytes arrived, so a file information query does not
    // read a large file again. Code that rewrites bytes in place at the same length forgets it.
    CCrcMemo crcMemo;

    uint32_t GetCRC() const;
    bool operator==(const SSimFile& other) const;
};

struct SSimBank {
    std::string name;
    uint32_t locations = 0;
    bool operator==(const SSimBank&) const = default;
};

using TFileKey = std::pair<int32_t, int32_t>;  // bank, location

struct SSimPartition {
    std::string name;
    uint32_t unit = 8192;
    uint32_t overhead = 0;
    uint32_t granule = 512;
    uint32_t fourth = 0;
    bool flags[13] = {};  // wire flags 1 to 13
    std::vector<SSimBank> banks;
    uint32_t capacity = 0;  // units
    uint32_t deleted = 0;   // units
    std::map<TFileKey, SSimFile> files;

    uint32_t UnitsOf(uint32_t size) const;
    uint32_t GetUsed() const;
    uint32_t GetFree() const;
    bool IsValid(int32_t bank, int32_t location) const;
    const SSimFile* Find(int32_t bank, int32_t location) const;
    SSimFile* Find(int32_t bank, int32_t location);
    // The first empty location of the bank, or -1.
    int32_t FirstFree(int32_t bank) const;
    // Removes the file; its units go to deleted space when deferredFree, else free.
    bool Remove(int32_t bank, int32_t location, bool deferredFree);
    bool operator==(const SSimPartition& other) const;
};

// Flag D as the host derives it: flag 11 from version 5; below, set when flag 10 is
// clear, and with flag 10 set only for the "Program" partition of a "Vask Ribo".
bool IsDeferredFree(const SSimPartition& partition, int32_t version, const std::string& productName);

class CStorage {
public:
    // Program, Piano and Samp Lib with a few banks each, empty.
    static CStorage DefaultLayout();

    std::vector<SSimPartition>& Partitions() { return m_partitions; }
    const std::vector<SSimPartition>& Partitions() const { return m_partitions; }
    SSimPartition* Get(int32_t index);

    // False when the folder cannot be written or read, or its description is malformed.
    bool Save(const std::string& folder) const;
    bool Load(const std::string& folder);

    bool operator==(const CStorage& other) const { return m_partitions == other.m_partitions; }

private:
    std::vector<SSimPartition> m_partitions;
};

}  // namespace SimInstrument

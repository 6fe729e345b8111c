#pragma once
// The instrument's buffer of default program parameters ("default_params" block).

#include <cstdint>
#include <vector>

#include "project/Modifiable.h"

namespace Project {

class CFileReader;
class CFileWriter;

class CEmbeddedProgram : public CModifiable {
public:
    // Largest buffer taken from a file; larger ones read as empty.
    static constexpr uint64_t kMaxReadSize = 16u << 20;

    CEmbeddedProgram() = default;
    CEmbeddedProgram(const CEmbeddedProgram& other) = default;
    ~CEmbeddedProgram() override = default;

    const std::vector<uint8_t>& GetBuffer() const { return m_buffer; }
    uint64_t GetSize() const { return m_buffer.size(); }
    // Replaces the bytes and marks the program modified.
    void SetBuffer(const uint8_t* bytes, uint64_t count);
    void Resize(uint64_t count) { m_buffer.assign(count, 0); }

    // A malformed "m_buffer" text gives an empty buffer, not an error.
    int Read(CFileReader& reader);
    int Write(CFileWriter& writer) const;

private:
    std::vector<uint8_t> m_buffer;
};

}  // namespace Project

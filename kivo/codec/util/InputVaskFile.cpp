/*
 * Reads the payload of a file, from a moving position or at a given one, and offers it in blocks
 * through two stream classes. DUzoStreamFile owns its file and seeks before it reads; DUzoStreamAt
 * borrows one, reads by position and keeps a read-ahead buffer. A refused path leaves no stream
 * behind it and acts as a closed file whose reads give 0 bytes.
 */
#include "kivo/codec/util/InputVaskFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "kivo/filesystem/InputFile.h"

namespace Kivo::Codec::Util {

DUzoInputVaskFile::DUzoInputVaskFile(const wxString& path) : m_meta(std::make_unique<Kivo::FileStream::CMetaData>())
{
    // A folder or a pipe is never opened (a pipe without a writer would hang), nor a file
    // whose payload cannot have 32-bit positions (its checksum alone would take long).
    if (Kivo::FileSystem::CheckInputFile(path, kMaxFileBytes).result == Kivo::FileSystem::EInputFile::kOk)
        m_stream = std::make_unique<Kivo::FileStream::DUZOFileInputStream>(path, m_meta.get(), false);
}

DUzoInputVaskFile::~DUzoInputVaskFile() = default;

bool DUzoInputVaskFile::IsOpen() const
{
    return m_stream && m_stream->IsOk() && m_stream->GetStatus() == 0;
}

int64_t DUzoInputVaskFile::GetLength() const
{
    return m_stream ? m_stream->GetLength() : 0;
}

uint64_t DUzoInputVaskFile::Read(void* buffer, uint64_t count)
{
    if (!IsOpen() || count == 0)
        return 0;
    m_stream->Read(buffer, count);
    return m_stream->LastRead();
}

// A negative result of the stream becomes 0, so the caller cannot tell a failure from the end of
// the payload.
uint64_t DUzoInputVaskFile::ReadAt(void* buffer, uint64_t count, int64_t position) const
{
    if (!IsOpen() || count == 0)
        return 0;
    const int64_t got = m_stream->ReadPayloadAt(buffer, count, position);
    return got > 0 ? static_cast<uint64_t>(got) : 0;
}

bool DUzoInputVaskFile::Seek(int64_t position)
{
    return IsOpen() && m_stream->Seek(position) == position;
}

// The length is taken through m_file because the parameter is empty after the move, so file must
// not be null and m_file has to be declared before m_size.
DUzoStreamFile::DUzoStreamFile(std::unique_ptr<DUzoInputVaskFile> file)
    : m_file(std::move(file)), m_size(static_cast<int32_t>(std::clamp<int64_t>(m_file->GetLength(), 0, INT32_MAX)))
{
}

DUzoStreamFile::~DUzoStreamFile() = default;

int32_t DUzoStreamFile::ReadBlock(int32_t position, int32_t length, uint8_t* bytes)
{
    if (position < 0 || length <= 0 || position >= m_size || !m_file->Seek(position))
        return 0;
    // With 100 bytes in all, 32 wanted at position 90 become 10.
    const int32_t n = std::min(length, m_size - position);
    return static_cast<int32_t>(m_file->Read(bytes, static_cast<uint64_t>(n)));
}

// Keeps a reference, so file has to outlive this object.
DUzoStreamAt::DUzoStreamAt(const DUzoInputVaskFile& file)
    : m_file(file), m_size(static_cast<int32_t>(std::clamp<int64_t>(file.GetLength(), 0, INT32_MAX)))
{
}

// A result shorter than length does not mean the end: the read-ahead and the jump branch each cap
// what one call returns, and a caller that needs more has to ask again.
int32_t DUzoStreamAt::ReadBlock(int32_t position, int32_t length, uint8_t* bytes)
{
    if (position < 0 || length <= 0 || position >= m_size)
        return 0;
    const int32_t n = std::min(length, m_size - position);
    const auto inAhead = [&] {
        return position >= m_aheadStart && int64_t(position) + n <= int64_t(m_aheadStart) + m_aheadFill;
    };
    int32_t got;
    if (inAhead()) {
        got = n;
        std::memcpy(bytes, m_ahead.data() + (position - m_aheadStart), static_cast<size_t>(got));
    } else if (position == m_lastEnd) {
        // Reading on: one read for the next stretch.
        m_ahead.resize(kReadAhead);
        const int32_t want = std::min(kReadAhead, m_size - position);
        m_aheadStart = position;
        m_aheadFill = static_cast<int32_t>(m_file.ReadAt(m_ahead.data(), static_cast<uint64_t>(want), position));
        got = std::min(n, m_aheadFill);
        std::memcpy(bytes, m_ahead.data(), static_cast<size_t>(std::max(got, 0)));
    } else {
        // A jump, most often to the next section header of a walk: a short read.
        got = static_cast<int32_t>(m_file.ReadAt(bytes, static_cast<uint64_t>(std::min(n, kJumpRead)), position));
    }
    // Only delivered bytes count: after a jump to 500 that gave 16, a read at 516 outside the
    // buffer takes the read-ahead branch.
    m_lastEnd = position + got;
    return got;
}

}  // namespace Kivo::Codec::Util

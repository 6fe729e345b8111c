/*
 * Opens a package by measuring it, summing its body against the checksum in the header and then
 * copying header fields into the metadata. The constructor runs these stages through Open, and
 * m_result carries a failure from one to the next, so ParseHeader fills nothing once the sum has
 * failed. The bank and version readers work on any input stream and share CheckBlocks, which
 * reports finer result codes than ParseHeader does. Header reads go through ReadBlockAt, which
 * seeks back afterwards, so they do not depend on the current position.
 */
#include "kivo/filestream/VSPFileInputStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "kivo/filestream/FileTimes.h"
#include "kivo/filestream/FileTypes.h"
#include "tumo/Bcd.h"
#include "tumo/ByteOrder.h"
#include "tumo/CRC.h"

namespace Kivo::FileStream {

namespace {

constexpr char kVSPMagic[4] = {'O', 'V', 'S', 'P'};
constexpr size_t kSumBlock = 524288;

// After a short read every field keeps its default, so testing magic alone also rejects a
// truncated header.
struct SHeaderBlock {
    bool complete = false;  // all 22 bytes could be read
    bool magic = false;
    uint16_t typeWord = 0;
    uint32_t checksum = 0;
};

// Zero is a valid value for bank and locationPlusOne, so only complete tells a short read from
// real data.
struct SSecondBlock {
    bool complete = false;  // all 103 bytes could be read
    uint16_t secondCode = 0;
    uint8_t bank = 0;
    uint8_t minor = 0;
    uint8_t locationPlusOne = 0;
};

// Reads `size` bytes at `offset` and puts the position back; false when fewer arrive.
bool ReadBlockAt(Stream::IInput& s, int64_t offset, uint8_t* out, int64_t size)
{
    const int64_t pos = s.Tell();
    bool ok = s.Seek(offset) == offset;
    ok = ok && s.Read(out, static_cast<uint64_t>(size)).LastRead() == static_cast<uint64_t>(size);
    // Runs after a failed seek or a short read too, so callers can probe a stream without losing
    // their place.
    s.Seek(pos);
    return ok;
}

SHeaderBlock ReadHeaderBlock(Stream::IInput& s)
{
    uint8_t b[kVSPHeaderBlockSize] = {};
    SHeaderBlock h;
    h.complete = ReadBlockAt(s, 0, b, kVSPHeaderBlockSize);
    if (h.complete) {
        h.magic = std::memcmp(b, kVSPMagic, 4) == 0;
        h.typeWord = Tumo::ReadBE16(b + 4);
        h.checksum = Tumo::ReadBE32(b + 6);
    }
    return h;
}

SSecondBlock ReadSecondBlock(Stream::IInput& s)
{
    uint8_t b[kVSPSecondBlockSize] = {};
    SSecondBlock h;
    h.complete = ReadBlockAt(s, kVSPHeaderBlockSize, b, kVSPSecondBlockSize);
    if (h.complete) {
        h.secondCode = Tumo::ReadBE16(b);
        // Taking off the 22 bytes before this block turns file offsets into indexes: 24 becomes
        // b[2], and 124 becomes b[102], the last of the 103 bytes.
        h.bank = b[24 - kVSPHeaderBlockSize];
        h.minor = b[26 - kVSPHeaderBlockSize];
        h.locationPlusOne = b[124 - kVSPHeaderBlockSize];
    }
    return h;
}

// Steps shared by the bank and version readers: 0, 7 or 8.
int32_t CheckBlocks(Stream::IInput& s, SHeaderBlock& head, SSecondBlock& second)
{
    head = ReadHeaderBlock(s);
    if (!head.magic)
        return kResultTagError;
    if (!IsAcceptedVSPTypeWord(head.typeWord))
        return kResultUnsupportedVersion;
    second = ReadSecondBlock(s);
    // A stream that ends inside the second block counts as an unsupported version here, while
    // ParseHeader gives a header error for it.
    if (!second.complete || !IsAcceptedVSPSecondCode(second.secondCode))
        return kResultUnsupportedVersion;
    return kResultOk;
}

}  // namespace

bool IsAcceptedVSPTypeWord(uint32_t w)
{
    return (w >= 1059 && w <= 1072) || w == 1088 || w == 1104 || w == 1124;
}

bool IsAcceptedVSPSecondCode(uint32_t c)
{
    // This range starts lower than the one for type words: 1040 passes here but is refused there,
    // so the two checks are not interchangeable.
    return (c >= 1031 && c <= 1072) || c == 1088 || c == 1104 || c == 1124;
}

bool IsVSPFile(Stream::IInput& stream)
{
    // Only the first 22 bytes are examined. A true result does not promise that opening succeeds,
    // since the second code and the checksum are still unchecked.
    const SHeaderBlock head = ReadHeaderBlock(stream);
    return head.magic && IsAcceptedVSPTypeWord(head.typeWord);
}

int32_t ReadVSPBank(Stream::IInput& stream, int32_t* bank)
{
    SHeaderBlock head;
    SSecondBlock second;
    const int32_t r = CheckBlocks(stream, head, second);
    // On failure *bank is left as the caller set it.
    if (r == kResultOk)
        *bank = second.bank;
    return r;
}

int32_t ReadVSPVersion(Stream::IInput& stream, int32_t* version)
{
    SHeaderBlock head;
    SSecondBlock second;
    if (const int32_t r = CheckBlocks(stream, head, second); r != kResultOk)
        return r;
    uint32_t major = 0;
    // The type word is read as BCD: 1104 is 0x0450 and gives 450, which is then looked up for the
    // major number. With major 4 and a minor byte of 2 the version is 4 * 100 + 2 * 10 = 420.
    if (!Tumo::VersionCodeToIndex(Tumo::BcdToDecimal(head.typeWord), &major))
        return kResultUnsupportedVersion;
    *version = static_cast<int32_t>(major) * 100 + second.minor * 10;
    return kResultOk;
}

CVSPFileInputStream::CVSPFileInputStream(const wxString& path, CMetaData* meta, bool skipChecksum)
    : CVSPFileInputStream(path, meta, skipChecksum, OpenFile(path))
{
}

CVSPFileInputStream::CVSPFileInputStream(const wxString& path, CMetaData* meta, bool skipChecksum,
                                         std::unique_ptr<CFileReadStream> file)
    : CVaskFileInputStreamBase(path, meta, std::move(file))
{
    m_result = Open(skipChecksum);
}

int32_t CVSPFileInputStream::Open(bool skipChecksum)
{
    // ParseHeader returns at once when m_result is not OK, so it must be cleared before the stages
    // below.
    m_result = kResultOk;
    m_fileLength = CVaskFileInputStreamBase::GetLength();
    if (!StreamUsable())
        return GetStreamError();
    // ParseHeader narrows the length to int32_t for the metadata, so the size has to be checked
    // before it runs.
    if (!FitsMetaSize(m_fileLength))
        return kResultFileTooLarge;
    // Both header blocks must be there before any of their fields is used.
    if (m_fileLength < kVSPMinFileSize)
        return kResultHeaderError;
    if (!skipChecksum) {
        const SHeaderBlock head = ReadHeaderBlock(*this);
        if (!head.complete)
            return kResultHeaderError;
        // A mismatch is stored rather than returned, so the stream is still rewound below.
        // ParseHeader then hands the same code back.
        m_result = VerifyChecksum(head.checksum);
    }
    // A stream failure takes precedence over the checksum result, because a sum over partly read
    // data says nothing about the file.
    if (!StreamUsable())
        m_result = GetStreamError();
    Seek(0);
    if (const int32_t r = ParseHeader(); r != kResultOk)
        m_result = r;
    if (m_result == kResultOk && !StreamUsable())
        m_result = kResultStreamError;
    return m_result;
}

int32_t CVSPFileInputStream::VerifyChecksum(uint32_t expected)
{
    const int64_t pos = Tell();
    // Sized by what is summed; filled before use, so not cleared.
    const size_t bufferSize =
        static_cast<size_t>(std::clamp<int64_t>(m_fileLength - kVSPHeaderBlockSize, 0, int64_t(kSumBlock)));
    const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(bufferSize);
    uint32_t sum = 0;
    if (Seek(kVSPHeaderBlockSize) == kVSPHeaderBlockSize) {
        int64_t remaining = m_fileLength - kVSPHeaderBlockSize;
        while (remaining > 0) {
            // Never larger than the buffer, which holds the whole body or one full block. A file
            // of 600000 bytes has 599978 to sum, read as 524288 and then 75690.
            const uint64_t n = static_cast<uint64_t>(std::min<int64_t>(remaining, kSumBlock));
            const uint64_t got = Read(buffer.get(), n).LastRead();
            // Passing the running sum back in makes the result independent of where the blocks are
            // cut.
            sum = Tumo::CRC::Sum32(buffer.get(), got, sum);
            if (got < n)
                break;
            remaining -= static_cast<int64_t>(n);
        }
    }
    // Clears an end-of-file or error state left by the reads, which could otherwise make the seek
    // back fail.
    if (IsOpened())
        GetWxStream()->Reset();
    Seek(pos);
    return sum == expected ? kResultOk : kResultChecksumError;
}

int32_t CVSPFileInputStream::ParseHeader()
{
    if (m_result != kResultOk)
        return m_result;
    const SHeaderBlock head = ReadHeaderBlock(*this);
    // Both blocks are checked before the first setter runs, so a rejected header leaves the
    // metadata unchanged.
    if (!head.magic || !IsAcceptedVSPTypeWord(head.typeWord))
        return kResultHeaderError;
    const SSecondBlock second = ReadSecondBlock(*this);
    if (!second.complete || !IsAcceptedVSPSecondCode(second.secondCode))
        return kResultHeaderError;
    if (m_meta) {
        m_meta->SetName(GetBareName(m_fileName));
        m_meta->SetSize(static_cast<int32_t>(m_fileLength));
        m_meta->SetTime(GetFileTime());
        m_meta->SetBank(second.bank);
        // The stored byte is one higher than the location: 5 gives 4, 1 gives 0, and 0 gives -1
        // for none.
        m_meta->SetLocation(second.locationPlusOne == 0 ? -1 : second.locationPlusOne - 1);
        m_meta->SetCategory(-1);
        // This is the raw type word, such as 1104, not the scaled number that ReadVSPVersion
        // returns.
        m_meta->SetVersion(head.typeWord);
        m_meta->SetType(CTag(kExtVsp));
    }
    Seek(0);
    return kResultOk;
}

}  // namespace Kivo::FileStream

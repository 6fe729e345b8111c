/*
 * Reads a zip archive's table of contents straight from its bytes and judges the entry names,
 * without inflating anything. ReadDirectory finds the end record near the file's tail, loads the
 * central directory it points to, then visits each entry's local header to learn where the data
 * starts. Offsets and lengths from the file are checked against the bounds known so far before
 * they are used. Names are decoded there but not judged: a caller passes them to the name checks
 * separately, and to ShowEntryName before putting them in a message.
 */
#include "kivo/zip/Directory.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>


#include "kivo/filesystem/InputFile.h"
#include "tumo/NameHash.h"

namespace Kivo::Zip {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// These three sizes cover only the fixed part of each record; names, extra fields and comments
// follow it, with their lengths held inside.
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr uint16_t kUtf8Flag = 0x0800;
// Offsets are 32-bit without zip64: nothing of an archive lies past 4 GiB plus its end record.
constexpr uint64_t kMaxArchiveBytes = (uint64_t(1) << 32) + kEndSize + 0xFFFF;
constexpr int kSystemUnix = 3;

// Zip fields are little-endian and may sit at odd addresses, so they are built byte by byte: 50 4B
// gives 0x4B50 on any host.
uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) { return uint32_t(Get16(p)) | (uint32_t(Get16(p + 2)) << 16); }

struct SFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using TFile = std::unique_ptr<FILE, SFileCloser>;

// Seeks from the file's start every time, so callers may jump between the directory and local
// headers in any order. A short read counts as failure.
bool ReadAt(FILE* f, uint64_t offset, void* data, size_t size)
{
    if (fseeko(f, off_t(offset), SEEK_SET) != 0)
        return false;
    return std::fread(data, 1, size, f) == size;
}

// The end record is in the last 22 + 65535 bytes; the last signature that fits wins.
bool FindEnd(FILE* f, uint64_t fileSize, uint64_t& endOffset, std::vector<unsigned char>& tail)
{
    if (fileSize < kEndSize)
        return false;
    const uint64_t span = std::min<uint64_t>(fileSize, kEndSize + 0xFFFF);
    tail.resize(size_t(span));
    if (!ReadAt(f, fileSize - span, tail.data(), tail.size()))
        return false;
    // Starts at the last offset that still leaves room for 22 bytes and walks back. A 22-byte file
    // gives a start value of 1, so only offset 0 is tested.
    for (size_t i = tail.size() - kEndSize + 1; i-- > 0;) {
        if (Get32(&tail[i]) == kEndSignature) {
            endOffset = fileSize - span + i;
            return true;
        }
    }
    return false;
}

}  // namespace

bool SDirectoryEntry::IsSymbolicLink() const
{
    // The high byte names the system that made the entry. Only for Unix do the upper 16 attribute
    // bits hold a file mode: 0xA1FF0000 gives 0xA1FF, whose type bits 0xA000 mean a link.
    if ((m_madeBy >> 8) != kSystemUnix)
        return false;
    return ((m_externalAttributes >> 16) & S_IFMT) == S_IFLNK;
}

wxString DecodeEntryName(const std::string& raw, uint16_t flags)
{
    // FromUTF8 gives an empty string for malformed bytes, which DescribeUnsafeEntryName then
    // refuses as empty.
    if (flags & kUtf8Flag)
        return wxString::FromUTF8(raw.data(), raw.size());
    return wxString(Tumo::Windows1252ToWide(raw));
}

wxString DescribeUnsafeEntryName(const wxString& name)
{
    if (name.empty())
        return wxS("is empty");
    if (name[0] == '/')
        return wxS("starts at the root folder (\"/\")");
    for (wxUniChar c : name) {
        const wxUint32 v = c.GetValue();
        if (v == 0)
            return wxS("holds a NUL character");
        if (v < 0x20 || v == 0x7F)
            return wxS("holds a control character");
        if (v == '\\')
            return wxS("holds a backslash, a folder separator elsewhere");
        if (v == ':')
            return wxS("holds a colon, which names a drive or a stream elsewhere");
    }
    // One trailing slash is dropped so that the folder "a/b/" splits into "a" and "b". With "a//"
    // one slash remains, and the empty part after it is refused.
    wxString body = name;
    if (body.EndsWith(wxS("/")))
        body.RemoveLast();
    // Every component between the separators, empty ones included.
    size_t start = 0;
    while (true) {
        const size_t slash = body.find('/', start);
        const wxString part = body.substr(start, slash == wxString::npos ? wxString::npos : slash - start);
        if (part.empty())
            return wxS("has an empty part");
        if (part == wxS("."))
            return wxS("has a \".\" part");
        if (part == wxS(".."))
            return wxS("has a \"..\" part, which leads out of the target folder");
        if (slash == wxString::npos)
            break;
        start = slash + 1;
    }
    return wxString();
}

bool IsSafeEntryName(const wxString& name)
{
    return DescribeUnsafeEntryName(name).empty();
}

wxString ShowEntryName(const wxString& name)
{
    wxString shown;
    shown.reserve(name.length());
    for (wxUniChar c : name) {
        const wxUint32 v = c.GetValue();
        if (v < 0x20 || v == 0x7F)
            shown += wxString::Format(wxS("\\x%02X"), unsigned(v));
        else
            shown += c;
    }
    return shown;
}

// The result alone tells whether entries is complete: a failure inside the loop leaves the entries
// read before it.
bool ReadDirectory(const wxString& path, std::vector<SDirectoryEntry>& entries, wxString* why)
{
    entries.clear();
    if (why)
        why->clear();
    // Looked at before opening: a pipe without a writer would block the open.
    if (Kivo::FileSystem::CheckInputFile(path, kMaxArchiveBytes).result != Kivo::FileSystem::EInputFile::kOk)
        return false;
    TFile file(std::fopen(path.fn_str(), "rb"));
    if (!file)
        return false;
    FILE* f = file.get();
    struct stat st {};
    // Asked of the open handle, so the type and size belong to the file being read even if the
    // path was replaced after the check above.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const uint64_t fileSize = uint64_t(st.st_size);
    uint64_t endOffset = 0;
    std::vector<unsigned char> tail;
    if (!FindEnd(f, fileSize, endOffset, tail))
        return false;
    unsigned char end[kEndSize];
    if (!ReadAt(f, endOffset, end, kEndSize))
        return false;
    const uint16_t disk = Get16(end + 4), cdDisk = Get16(end + 6);
    const uint16_t countHere = Get16(end + 8), count = Get16(end + 10);
    const uint32_t cdSize = Get32(end + 12), cdOffset = Get32(end + 16);
    // 0xFFFF and 0xFFFFFFFF are the zip64 markers for values kept elsewhere, so they cannot be
    // taken as a real count or offset.
    if (disk != 0 || cdDisk != 0 || countHere != count || count == 0xFFFF || cdOffset == 0xFFFFFFFF)
        return false;
    // Summed in 64 bits, since 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32. It also keeps the
    // allocation below no larger than the file.
    if (uint64_t(cdOffset) + cdSize > endOffset)
        return false;
    std::vector<unsigned char> cd(cdSize);
    if (cdSize && !ReadAt(f, cdOffset, cd.data(), cd.size()))
        return false;
    size_t pos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (pos + kCentralSize > cd.size() || Get32(&cd[pos]) != kCentralSignature)
            return false;
        const unsigned char* h = &cd[pos];
        SDirectoryEntry e;
        e.m_madeBy = Get16(h + 4);
        e.m_flags = Get16(h + 8);
        e.m_method = Get16(h + 10);
        e.m_dosTime = Get16(h + 12);
        e.m_dosDate = Get16(h + 14);
        e.m_crc = Get32(h + 16);
        const uint32_t compressed = Get32(h + 20), size = Get32(h + 24);
        const size_t nameLen = Get16(h + 28), extraLen = Get16(h + 30), commentLen = Get16(h + 32);
        e.m_externalAttributes = Get32(h + 38);
        const uint32_t localOffset = Get32(h + 42);
        if (compressed == 0xFFFFFFFF || size == 0xFFFFFFFF || localOffset == 0xFFFFFFFF)
            return false;  // zip64: past what the instrument files need
        e.m_size = size;
        e.m_compressedSize = compressed;
        e.m_localOffset = localOffset;
        const size_t total = kCentralSize + nameLen + extraLen + commentLen;
        // Must come before the name and extra field are copied, as their lengths are the archive's
        // own claim.
        if (pos + total > cd.size())
            return false;
        e.m_rawName.assign(reinterpret_cast<const char*>(h + kCentralSize), nameLen);
        e.m_centralExtra.assign(reinterpret_cast<const char*>(h + kCentralSize + nameLen), extraLen);
        e.m_name = DecodeEntryName(e.m_rawName, e.m_flags);
        unsigned char local[kLocalSize];
        if (uint64_t(localOffset) + kLocalSize > cdOffset || !ReadAt(f, localOffset, local, kLocalSize) ||
            Get32(local) != kLocalSignature)
            return false;
        // The local header has its own name and extra lengths, which may differ from the central
        // ones, and the data follows the local ones. At offset 0 with a 5-byte name and a 5-byte
        // extra field, the extra starts at 35 and the data at 40.
        const size_t localNameLen = Get16(local + 26), localExtraLen = Get16(local + 28);
        const uint64_t localExtraAt = uint64_t(localOffset) + kLocalSize + localNameLen;
        if (localExtraAt + localExtraLen > cdOffset)
            return false;
        e.m_localExtra.resize(localExtraLen);
        if (localExtraLen && !ReadAt(f, localExtraAt, e.m_localExtra.data(), localExtraLen))
            return false;
        e.m_hasLocalExtra = true;
        e.m_dataOffset = localExtraAt + localExtraLen;
        if (e.m_dataOffset + e.m_compressedSize > cdOffset)
            return false;  // data runs into the central directory or past the file
        // Taken before pos moves on, so it points at this entry's header and not the next one's.
        e.m_centralOffset = uint64_t(cdOffset) + pos;
        entries.push_back(std::move(e));
        pos += total;
    }
    // The records must fill the directory exactly. With two 51-byte records and a count of 1, pos
    // stops at 51 of 102 and the archive is refused.
    if (pos != cd.size()) {
        // An end record that undercounts hides entries a tool reading the directory sees.
        if (why)
            *why = wxString::Format(wxS("its end record counts %u entries, but its table of contents holds more"),
                                    unsigned(count));
        entries.clear();
        return false;
    }
    return true;
}

}  // namespace Kivo::Zip

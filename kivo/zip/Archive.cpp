/*
 * Packs files into an uncompressed zip archive and unpacks such archives. Create settles sizes and
 * entry names first, writes through a temporary file, patches the entry times there and commits
 * last. Extract reads the directory and judges names, sizes, overlaps and targets before the first
 * entry is unpacked; the entries then go to a staging folder and are put in place together. Both
 * directions copy through CEntryCopy, which reports progress and can be cancelled. DOS times hold
 * even seconds only, so a one-byte extra field carries the odd one. A failure leaves its reason in
 * m_error, a cancellation does not.
 */
#include "kivo/zip/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <cstring>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "kivo/filesystem/File.h"
#include "kivo/filesystem/Folder.h"
#include "kivo/filesystem/FreeSpace.h"
#include "kivo/filesystem/InputFile.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/zip/Unpacking.h"
#include "kivo/zip/Windows1252Conv.h"
#include "tumo/CRC.h"

namespace Kivo::Zip {

namespace {

// Counts in steps of 1024 with one decimal: 1536 bytes become "1.5 KiB".
wxString Size(uint64_t bytes)
{
    return wxFileName::GetHumanReadableSize(wxULongLong(bytes), wxS("0 B"), 1, wxSIZE_CONV_IEC);
}

// Progress of done out of total bytes; a total of 0 reports 100.
double Percent(uint64_t done, uint64_t total)
{
    return total == 0 ? 100.0 : double(done) / double(total) * 100.0;
}

// The entry name of file below base; false with the reason when it cannot be stored.
bool EntryNameFor(const wxString& file, const wxString& base, wxString& name, wxString& error)
{
    // A file outside base still becomes relative, as in "../x", so success here is not enough and
    // the name itself is judged below. Zip names use forward slashes, hence the Unix format.
    wxFileName relative(file);
    if (!relative.MakeRelativeTo(base)) {
        error = file + " cannot be stored below " + base;
        return false;
    }
    name = relative.GetFullPath(wxPATH_UNIX);
    const wxString unsafe = DescribeUnsafeEntryName(name);
    if (unsafe.empty())
        return true;
    error = file + " cannot be stored below " + base + ": its entry name \"" + ShowEntryName(name) + "\" " + unsafe;
    return false;
}

// A file's size, or false when it is not a regular file.
bool RegularFileSize(const wxString& path, uint64_t& size)
{
    // stat follows links, so a link to a regular file counts with its target's size. On false,
    // size is untouched, and errno tells a failed stat from a file of another kind only if the
    // caller cleared it first.
    struct stat st {};
    if (::stat(path.fn_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    size = uint64_t(st.st_size);
    return true;
}

// The write bits are looked at directly: running as root, the open would succeed anyway.
bool IsWritableOrAbsent(const wxString& path)
{
    // lstat looks at the path itself, so a link is refused whatever it points to. Of the failures
    // only ENOENT counts as absent; one such as EACCES answers false.
    struct stat st {};
    if (::lstat(path.fn_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISREG(st.st_mode))
        return false;
    // One write bit of the three is enough: mode 0644 passes, 0444 does not.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// No folder on the way from destination to the entry is a link (which could lead out).
bool HasNoLinkOnTheWay(const wxString& destination, const wxString& name)
{
    // Grows the path one component at a time, the entry's own last one included: for "a/b.txt" it
    // looks at destination/a, then destination/a/b.txt. The destination itself is not looked at,
    // and a component that does not exist yet passes.
    wxString path = destination;
    size_t start = 0;
    while (true) {
        const size_t slash = name.find('/', start);
        path += wxS("/") + name.substr(start, slash == wxString::npos ? wxString::npos : slash - start);
        struct stat st {};
        if (::lstat(path.fn_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return false;
        if (slash == wxString::npos)
            return true;
        start = slash + 1;
    }
}

// Copies one entry's bytes between two streams and remembers which side failed. It borrows the
// streams and the buffer, so they must outlive it, and one object serves one entry because the CRC
// keeps accumulating.
class CEntryCopy {
public:
    // Run answers only kZipFailed; these tell the caller which message fits. kPastEnd means the
    // source held more bytes than declared.
    enum EFailure { kNone, kRead, kWrite, kPastEnd };

    CEntryCopy(wxInputStream& in, wxOutputStream& out, std::vector<char>& buffer)
        : m_in(in), m_out(out), m_buffer(buffer)
    {
    }
    // 0 copied, 1 read or write failure (GetFailure says which), 2 cancelled.
    // checkEnd: read once past the data, where a zip entry checks its length and CRC.
    int Run(uint64_t size, uint64_t before, uint64_t total, IZip& listener, bool checkEnd)
    {
        uint64_t copied = 0;
        while (copied < size) {
            // The last round is shorter: with a 100-byte buffer, 250 bytes go as 100, 100 and 50.
            // The buffer must not be empty, or n would be 0 and the loop would never advance.
            const size_t n = size_t(std::min<uint64_t>(size - copied, m_buffer.size()));
            m_in.Read(m_buffer.data(), n);
            // Fed before the length check, so the bytes of a short read count in the CRC as well.
            if (checkEnd)
                m_crc.Update(m_buffer.data(), m_in.LastRead());
            if (m_in.LastRead() != n)
                return Fail(kRead);
            m_out.Write(m_buffer.data(), n);
            if (m_out.LastWrite() != n || !m_out.IsOk())
                return Fail(kWrite);
            copied += n;
            // The listener is asked after each block, and a nonzero answer stops the copy there.
            // An entry of 0 bytes never reaches this call.
            if (listener.OnZipProgress(Percent(before + copied, total)) != 0)
                return kZipCancelled;
        }
        if (!checkEnd)
            return kZipOk;
        // One byte more than declared is asked for. Getting it means the entry is longer than the
        // directory says; getting none makes the zip stream finish its own checks.
        char probe;
        m_in.Read(&probe, 1);
        if (m_in.LastRead() != 0)
            return Fail(kPastEnd);
        // Reaching the end is the expected outcome here. Another error, such as the zip stream's
        // CRC mismatch, is reported as a read failure.
        const wxStreamError error = m_in.GetLastError();
        return (error == wxSTREAM_NO_ERROR || error == wxSTREAM_EOF) ? kZipOk : Fail(kRead);
    }

    EFailure GetFailure() const { return m_failure; }
    // The CRC-32 of what was read, when Run checked the end.
    uint32_t GetCrc() const { return m_crc.GetValue(); }

private:
    int Fail(EFailure failure)
    {
        m_failure = failure;
        return kZipFailed;
    }

    wxInputStream& m_in;
    wxOutputStream& m_out;
    // Shared by all entries of one run to avoid an allocation for each.
    std::vector<char>& m_buffer;
    EFailure m_failure = kNone;
    // Stays at its initial value when Run is told not to check the end.
    Tumo::CRC::CCRC32 m_crc;
};

}  // namespace

// The flag is exactly one byte, '1' for an odd second. Another length, as extra fields of other
// programs have, answers false and leaves odd alone; a single byte other than '1' answers true
// with odd false.
bool ReadTimeFlag(const char* extra, size_t length, bool& odd)
{
    if (extra == nullptr || length != 1)
        return false;
    odd = extra[0] == '1';
    return true;
}

namespace {

// The toolkit converts an entry's time to DOS fields through 32-bit seconds, which wrap
// before 1970 and after 2038: each entry's fields are written again from its own time.
// An archive the directory reader does not take (zip64) keeps the toolkit's fields.
bool WriteDosTimes(const wxString& path, const std::vector<SDosTime>& times)
{
    std::vector<SDirectoryEntry> entries;
    if (!ReadDirectory(path, entries))
        return true;
    // Times and entries are paired by index, so the directory must list the entries in the order
    // Create wrote them.
    if (entries.size() != times.size())
        return false;
    // The safe writer's temporary file, patched in place before it is committed.
    const int fd = ::open(path.fn_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t i = 0; i < entries.size() && ok; ++i) {
        // Low byte first, as zip stores its numbers, with the time before the date.
        const unsigned char fields[4] = {uint8_t(times[i].m_time), uint8_t(times[i].m_time >> 8),
                                         uint8_t(times[i].m_date), uint8_t(times[i].m_date >> 8)};
        // Time and date lie next to each other, 10 bytes into the local header and 12 into the
        // central one, so one four-byte write covers both. The two copies must agree, since
        // readers may use either.
        for (const uint64_t at : {entries[i].m_localOffset + 10, entries[i].m_centralOffset + 12})
            if (::pwrite(fd, fields, sizeof fields, off_t(at)) != ssize_t(sizeof fields))
                ok = false;
    }
    // close comes first in the condition so that the descriptor is released after a failed write
    // too.
    return ::close(fd) == 0 && ok;
}

// Access and modification time from the time's own milliseconds: the toolkit's setter goes
// through 32-bit seconds too.
bool SetUnpackedTime(const wxString& path, const wxDateTime& time)
{
    // Milliseconds since 1970 split into seconds and nanoseconds: 1500 gives 1 s and 500000000 ns.
    const wxLongLong ms = time.GetValue();
    timespec times[2];
    times[0].tv_sec = time_t((ms / 1000).GetValue());
    times[0].tv_nsec = long((ms % 1000).GetValue()) * 1000000L;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, path.fn_str(), times, 0) == 0;
}

}  // namespace

// Packs a local time into the two 16-bit DOS fields, clamping what they cannot hold to their first
// or last value.
SDosTime SDosTime::FromTime(const wxDateTime& local)
{
    SDosTime dos;
    // Month 1 and day 1 with a year offset of 0. A date field of 0 would name month 0, which
    // ToTime rejects.
    dos.m_date = (1 << 5) | 1;  // 1980-01-01 00:00:00, also for an invalid time
    if (!local.IsValid())
        return dos;
    const wxDateTime::Tm tm = local.GetTm();
    if (tm.year < 1980)
        return dos;
    // The year has seven bits, so 1980 + 127 = 2107 is the last one. Later times become 2107-12-31
    // 23:59:58.
    if (tm.year > 2107) {
        dos.m_date = uint16_t((127 << 9) | (12 << 5) | 31);
        dos.m_time = uint16_t((23 << 11) | (59 << 5) | 29);
        return dos;
    }
    // 2024-03-05 gives 44 << 9 | 3 << 5 | 5 = 0x5865. The toolkit counts months from 0, hence the
    // + 1.
    dos.m_date = uint16_t(((tm.year - 1980) << 9) | ((int(tm.mon) + 1) << 5) | tm.mday);
    // 13:45:31 gives 13 << 11 | 45 << 5 | 15 = 0x6DAF. The halved second reads back as 30; the
    // time flag restores the lost one.
    dos.m_time = uint16_t((tm.hour << 11) | (tm.min << 5) | (tm.sec / 2));
    return dos;
}

// Unpacks the fields into a local time. They may come from a foreign archive, so each is
// range-checked before the date is built, and impossible ones give an invalid time that callers
// must test for.
wxDateTime SDosTime::ToTime() const
{
    const int year = 1980 + (m_date >> 9);
    const int month = (m_date >> 5) & 0x0F;
    const int day = m_date & 0x1F;
    const int hour = m_time >> 11;
    const int minute = (m_time >> 5) & 0x3F;
    // Five bits doubled reach 62, so the check below has to refuse 60 and 62.
    const int second = (m_time & 0x1F) * 2;
    if (month < 1 || month > 12 || day < 1 ||
        day > wxDateTime::GetNumberOfDays(wxDateTime::Month(month - 1), year) || hour > 23 || minute > 59 ||
        second > 59)
        return wxDateTime();
    return wxDateTime(wxDateTime::wxDateTime_t(day), wxDateTime::Month(month - 1), year, wxDateTime::wxDateTime_t(hour),
                      wxDateTime::wxDateTime_t(minute), wxDateTime::wxDateTime_t(second));
}

bool CArchive::SetTimeFlag(wxZipEntry& entry, const wxDateTime& modification)
{
    // Only an odd whole second is lost by the DOS time; a fraction is dropped either way.
    const bool odd = modification.IsValid() && modification.GetSecond() % 2 == 1;
    const char flag = odd ? '1' : '0';
    // Stored in the central and the local header alike, so the flag is found through either one.
    entry.SetExtra(&flag, 1);
    entry.SetLocalExtra(&flag, 1);
    return true;
}

// The central extra field decides whenever it is present, even if it is not a time flag; the local
// one is read only when the central one is empty. UnpackEntry follows the same order.
wxDateTime CArchive::GetEntryTime(const wxZipEntry& entry)
{
    wxDateTime time = entry.GetDateTime();
    bool odd = false;
    if (entry.GetExtraLen() > 0) {
        if (!ReadTimeFlag(entry.GetExtra(), entry.GetExtraLen(), odd))
            odd = false;
    } else if (!ReadTimeFlag(entry.GetLocalExtra(), entry.GetLocalExtraLen(), odd)) {
        odd = false;
    }
    if (odd && time.IsValid())
        time += wxTimeSpan::Seconds(1);
    return time;
}

// Opens the stream Create writes the whole archive to. Create copes with a null or failed stream
// and closes it itself.
std::unique_ptr<wxOutputStream> CArchive::OpenArchiveOutput(const wxString& tempPath)
{
    return std::make_unique<Kivo::FileSystem::CFileOutputStream>(tempPath);
}

namespace {

// The system's reason a stream could not be written.
wxString WriteFailure(const wxOutputStream* stream)
{
    // The cast gives null for a null stream and for a stream of another class; both get the
    // general I/O error text.
    const auto* file = dynamic_cast<const Kivo::FileSystem::CFileOutputStream*>(stream);
    return file && file->GetFile().HasFailed() ? file->GetFile().GetErrorText()
                                               : Kivo::FileSystem::SystemErrorText(EIO);
}

}  // namespace

// The path lies in the staging folder, not at the file's final place.
std::unique_ptr<wxOutputStream> CArchive::OpenEntryOutput(const wxString& path)
{
    return std::make_unique<Kivo::FileSystem::CFileOutputStream>(path);
}

// rename replaces an existing file in one step but works only within one filesystem, so both paths
// must lie on the same one.
bool CArchive::MoveUnpackedFile(const wxString& from, const wxString& to)
{
    return ::rename(from.fn_str(), to.fn_str()) == 0;
}

// Packs the files in the given order. The first loop touches no output, so an unreadable file or
// an unusable name ends the call before the temporary file exists.
int CArchive::Create(const std::vector<wxString>& files, const wxString& base)
{
    wxLogNull quiet;  // failures are reported by the result only
    uint64_t total = 0;
    std::vector<wxString> names(files.size());
    std::vector<SDosTime> times(files.size());
    std::vector<uint64_t> sizes(files.size());
    m_error.clear();
    for (size_t i = 0; i < files.size(); ++i) {
        // A successful stat does not reset errno. Clearing it here lets the message below tell a
        // system error from a path that is no regular file.
        errno = 0;
        if (!RegularFileSize(files[i], sizes[i])) {
            m_error = "cannot read " + files[i] + ": " +
                      (errno != 0 ? Kivo::FileSystem::SystemErrorText(errno) : wxString("Not a regular file"));
            return kZipFailed;
        }
        if (!EntryNameFor(files[i], base, names[i], m_error))
            return kZipFailed;
        total += sizes[i];
    }
    // This guard owns the temporary file: a return before Commit leaves the old archive as it was.
    Kivo::FileSystem::CSafeWrite target(m_path);
    if (!target.IsOk()) {
        m_error = target.GetErrorText();
        return kZipFailed;
    }
    std::unique_ptr<wxOutputStream> file = OpenArchiveOutput(target.GetTempPath());
    if (!file || !file->IsOk()) {
        m_error = "cannot write " + m_path + ": " + WriteFailure(file.get());
        return kZipFailed;
    }
    // The block ends the zip stream's life before the file stream below it is closed.
    int result = kZipOk;
    {
        wxZipOutputStream zip(*file, 0, wxConvUTF8);
        std::vector<char> buffer(kBufferSize);
        uint64_t before = 0;
        for (size_t i = 0; i < files.size() && result == kZipOk; ++i) {
            wxFileInputStream in(files[i]);
            if (!in.IsOk()) {
                m_error = "cannot read " + files[i] + ": " + Kivo::FileSystem::SystemErrorText(errno ? errno : EIO);
                result = kZipFailed;
                break;
            }
            const wxDateTime modified = Kivo::FileSystem::GetModificationTime(files[i]);
            // Clamped to what the DOS fields hold: the toolkit wraps a year before 1980
            // round to 2098. The odd-second flag then follows the clamped time.
            const wxDateTime wanted = modified.IsValid() ? modified : wxDateTime::Now();
            const SDosTime dos = SDosTime::FromTime(wanted);
            times[i] = dos;
            const wxDateTime stored = dos.ToTime();
            // Packing normally loses less than 2 seconds: 13:45:31.4 is stored as 13:45:30, so it
            // is not clamped. A time from 1975 is stored as 1980, later than wanted, and one from
            // 2110 as 2107, far earlier; both are clamped.
            const bool clamped = stored.IsValid() && (wanted < stored || wanted - stored >= wxTimeSpan::Seconds(2));
            // PutNextEntry takes ownership of the entry, so it is not deleted here, and size,
            // method and flag must be set before that call.
            auto entry = new wxZipEntry(names[i], stored);
            entry->SetSize(wxFileOffset(sizes[i]));
            entry->SetMethod(wxZIP_METHOD_STORE);
            SetTimeFlag(*entry, clamped ? stored : modified);
            if (!zip.PutNextEntry(entry)) {
                result = kZipFailed;
                break;
            }
            CEntryCopy copy(in, zip, buffer);
            // Exactly the size found in the first loop is copied. A file that grew since then adds
            // only that many bytes, and one that shrank is a read failure.
            result = copy.Run(sizes[i], before, total, *m_listener, false);
            if (copy.GetFailure() == CEntryCopy::kRead)
                m_error = "cannot read " + files[i] + ": " +
                          (in.GetLastError() == wxSTREAM_EOF ? wxString("it became shorter while it was read")
                                                             : Kivo::FileSystem::SystemErrorText(EIO));
            // Carries the progress across files: with sizes 300 and 100, the first file ends at 75
            // percent and the second runs from there to 100.
            before += sizes[i];
        }
        // Close writes the directory, so its result matters. It is called after a failure or
        // cancellation too, but must not turn a cancellation into a failure.
        if (!zip.Close() && result == kZipOk)
            result = kZipFailed;
    }
    if (!file->Close() && result == kZipOk)
        result = kZipFailed;
    // Read failures have already set their reason; what is left without one is blamed on the
    // output. The stream must still exist here, as it holds the system's error.
    if (result == kZipFailed && m_error.empty())
        m_error = "cannot write " + m_path + ": " + WriteFailure(file.get());
    // Gone before WriteDosTimes opens the same file for patching.
    file.reset();
    if (result != kZipOk)
        return result;  // the temporary file goes with the guard; the old archive stays
    if (!WriteDosTimes(target.GetTempPath(), times)) {
        m_error = "cannot write the times of " + m_path;
        return kZipFailed;
    }
    if (!target.Commit()) {
        m_error = target.GetErrorText();
        return kZipFailed;
    }
    return kZipOk;
}

// Answers kZipFailed so that a check can set the message and return in one statement. It names the
// archive without its folder.
int CArchive::Damaged(const wxString& reason)
{
    m_error = wxString::Format(wxS("The archive \"%s\" is damaged: %s"), wxFileName(m_path).GetFullName(), reason);
    return kZipFailed;
}

int CArchive::Extract(const wxString& destination)
{
    wxLogNull quiet;
    m_error.clear();
    // A path that is no archive at all (missing, a folder, a pipe) is not a damaged one.
    const uint64_t any = std::numeric_limits<uint64_t>::max();
    const Kivo::FileSystem::SInputFile input = Kivo::FileSystem::CheckInputFile(m_path, any);
    if (input.result != Kivo::FileSystem::EInputFile::kOk) {
        m_error = wxString::Format(wxS("Cannot read the archive \"%s\": %s"), wxFileName(m_path).GetFullName(),
                                   Kivo::FileSystem::DescribeInputFile(input, any));
        return kZipFailed;
    }
    std::vector<SDirectoryEntry> entries;
    wxString why;
    if (!ReadDirectory(m_path, entries, &why))
        return Damaged(why.empty() ? wxString(wxS("its table of contents cannot be read")) : why);
    // Room and names as a killed earlier run into the destination left them.
    CUnpacking::RemoveLeftovers(destination);
    uint64_t total = 0;
    // The targets are judged only once the names have passed, because JudgeTargets builds paths
    // from them. Whichever fails has set m_error.
    if (JudgeEntries(destination, entries, total) != kZipOk || JudgeTargets(destination, entries) != kZipOk)
        return kZipFailed;
    return ExtractChecked(destination, entries, total);
}

// Judges the directory alone, before any entry's data is read, and adds up the declared sizes for
// the progress and the space check.
int CArchive::JudgeEntries(const wxString& destination, const std::vector<SDirectoryEntry>& entries,
                           uint64_t& total)
{
    total = 0;
    for (const SDirectoryEntry& entry : entries) {
        const wxString name = ShowEntryName(entry.m_name);
        if (entry.IsSymbolicLink())
            return Damaged(wxString::Format(wxS("the entry \"%s\" is a symbolic link"), name));
        const wxString unsafe = DescribeUnsafeEntryName(entry.m_name);
        if (!unsafe.empty())
            return Damaged(wxString::Format(wxS("the name of the entry \"%s\" %s"), name, unsafe));
        if (!HasNoLinkOnTheWay(destination, entry.m_name))
            return Damaged(wxString::Format(wxS("the entry \"%s\" leads out of the target folder through a link"),
                                            name));
        if (entry.m_size >= kMaxEntrySize)
            return Damaged(wxString::Format(wxS("the entry \"%s\" declares %s, 2 GiB or more"), name,
                                            Size(entry.m_size)));
        total += entry.m_size;  // at most 65535 entries below 2 GiB: no overflow
    }
    if (JudgeClashes(entries) != kZipOk)
        return kZipFailed;
    // Every entry owns the bytes from its local header to the end of its data; an entry
    // whose data another one also claims would unpack the same bytes twice.
    std::vector<const SDirectoryEntry*> byOffset;
    for (const SDirectoryEntry& entry : entries)
        byOffset.push_back(&entry);
    // The stable sort keeps entries with equal offsets in directory order, so the message names
    // them in that order.
    std::stable_sort(byOffset.begin(), byOffset.end(),
              [](const SDirectoryEntry* a, const SDirectoryEntry* b) { return a->m_localOffset < b->m_localOffset; });
    // Sorted by offset, comparing neighbours is enough. An entry with data at 40 and 100
    // compressed bytes ends at 140: a next header at 140 is fine, one at 120 is a clash.
    for (size_t i = 1; i < byOffset.size(); ++i) {
        const SDirectoryEntry& before = *byOffset[i - 1];
        if (before.m_dataOffset + before.m_compressedSize > byOffset[i]->m_localOffset)
            return Damaged(wxString::Format(wxS("the entries \"%s\" and \"%s\" share the same data"),
                                            ShowEntryName(before.m_name), ShowEntryName(byOffset[i]->m_name)));
    }
    if (total > kMaxTotalSize)
        return Damaged(wxString::Format(wxS("its entries declare %s, more than the %s an archive may hold"), Size(total),
                                        Size(kMaxTotalSize)));
    uint64_t room = 0;
    // An honest archive on a nearly full disk: the folder lacks room, the archive is good.
    if (Kivo::FileSystem::GetFreeSpace().GetFreeBytes(destination, room) && total > room) {
        m_error = wxString::Format(wxS("Not enough space in %s to unpack \"%s\": it needs %s, %s is free"),
                                   destination, wxFileName(m_path).GetFullName(), Size(total), Size(room));
        return kZipFailed;
    }
    return kZipOk;
}

// Finds a name used both as a file and as a folder, such as "a" beside "a/b.txt". It takes two
// passes because either entry may come first in the directory.
int CArchive::JudgeClashes(const std::vector<SDirectoryEntry>& entries)
{
    // Each folder the file entries need, with the first entry that needs it. Folder entries
    // make nothing of their own.
    std::map<wxString, const SDirectoryEntry*> folders;
    for (const SDirectoryEntry& entry : entries) {
        if (entry.IsFolder())
            continue;
        // Records every parent: "a/b/c.txt" needs "a" and "a/b". emplace keeps the entry already
        // recorded, so the message names the first one.
        for (size_t slash = entry.m_name.find('/'); slash != wxString::npos; slash = entry.m_name.find('/', slash + 1))
            folders.emplace(entry.m_name.substr(0, slash), &entry);
    }
    for (const SDirectoryEntry& entry : entries) {
        const auto folder = entry.IsFolder() ? folders.end() : folders.find(entry.m_name);
        if (folder != folders.end())
            return Damaged(wxString::Format(wxS("the entry \"%s\" is a file, but the entry \"%s\" needs a folder of "
                                                "that name"),
                                            ShowEntryName(entry.m_name), ShowEntryName(folder->second->m_name)));
    }
    return kZipOk;
}

// Looks for existing files and folders that would block the unpacked ones, so that such a conflict
// is reported before anything is staged. Folder entries are passed over, since nothing is written
// for them.
int CArchive::JudgeTargets(const wxString& destination, const std::vector<SDirectoryEntry>& entries)
{
    for (const SDirectoryEntry& entry : entries) {
        if (entry.IsFolder())
            continue;
        const wxString path = destination + wxS("/") + entry.m_name;
        const wxString& name = entry.m_name;
        for (size_t slash = name.find('/'); slash != wxString::npos; slash = name.find('/', slash + 1)) {
            const wxString folder = destination + wxS("/") + name.substr(0, slash);
            struct stat st {};
            // stat follows links and only an existing non-folder is an obstacle; a missing folder
            // is fine.
            if (::stat(folder.fn_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
                m_error = "cannot write " + path + ": " + folder + " is a file: " +
                          Kivo::FileSystem::SystemErrorText(ENOTDIR);
                return kZipFailed;
            }
        }
        struct stat st {};
        if (::stat(path.fn_str(), &st) != 0)
            continue;
        // The folder case is tested first: IsWritableOrAbsent refuses a folder too, and the reason
        // would then wrongly read as a permission error.
        const int error = S_ISDIR(st.st_mode) ? EISDIR : IsWritableOrAbsent(path) ? 0 : EACCES;
        if (error != 0) {
            m_error = "cannot write " + path + (error == EISDIR ? ": a folder of that name is in the way: " : ": ") +
                      Kivo::FileSystem::SystemErrorText(error);
            return kZipFailed;
        }
    }
    return kZipOk;
}

// Unpacks the entries that passed the judging into the staging folder and moves them into place
// only when the last one has succeeded.
int CArchive::ExtractChecked(const wxString& destination, const std::vector<SDirectoryEntry>& entries,
                             uint64_t total)
{
    wxFFileInputStream file(m_path, wxS("rb"));
    if (!file.IsOk()) {
        m_error = wxString::Format(wxS("Cannot read the archive \"%s\": %s"), wxFileName(m_path).GetFullName(),
                                   Kivo::FileSystem::SystemErrorText(errno ? errno : EIO));
        return kZipFailed;
    }
    // The zip stream keeps references to the converter and the file, so both are declared before
    // it and destroyed after it.
    CWindows1252Conv names;
    wxZipInputStream zip(file, names);
    if (!zip.IsOk())
        return Damaged(wxS("its table of contents cannot be read"));
    CUnpacking unpacking(destination, [this](const wxString& from, const wxString& to) {
        return MoveUnpackedFile(from, to);
    });
    int result = unpacking.Begin(m_error) ? kZipOk : kZipFailed;
    std::vector<char> buffer(kBufferSize);
    uint64_t before = 0;
    // The zip stream and the listed directory are walked in step, the i-th entry of one against
    // the i-th of the other.
    for (size_t i = 0; i < entries.size() && result == kZipOk; ++i) {
        const SDirectoryEntry& listed = entries[i];
        std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry());
        // The toolkit gives a negative size when it does not know one, so the sign is tested
        // before the conversion to unsigned.
        if (!entry || entry->GetSize() < 0 || uint64_t(entry->GetSize()) != listed.m_size) {
            result = Damaged(wxString::Format(wxS("the entry \"%s\" does not match its local header"),
                                              ShowEntryName(listed.m_name)));
            break;
        }
        // Skipped only after GetNextEntry has moved on, or the two walks would fall out of step.
        if (listed.IsFolder())
            continue;
        result = UnpackEntry(zip, listed, unpacking.GetFilesFolder(), destination, before, total, buffer);
        before += listed.m_size;
    }
    // By now every file entry has passed its length and CRC check, so a damaged archive fails
    // before the first move.
    if (result == kZipOk && !unpacking.PutInPlace(entries, m_error))
        result = kZipFailed;
    // A cancellation, a failed move and a failed Begin all take the second branch.
    if (result == kZipOk)
        unpacking.Commit();
    else
        unpacking.TakeBack();
    return result;
}

// Writes one entry to the staging folder, verifies it and sets its time. The staged copy of a
// failed entry is left for the caller's TakeBack.
int CArchive::UnpackEntry(wxInputStream& zip, const SDirectoryEntry& listed, const wxString& staging,
                          const wxString& destination, uint64_t before, uint64_t total, std::vector<char>& buffer)
{
    const wxString path = staging + wxS("/") + listed.m_name;
    // Reasons name the file's place in the destination, not the hidden folder.
    const wxString target = destination + wxS("/") + listed.m_name;
    // Creates the parent folders from the file's own path, which is why folder entries can be
    // skipped.
    if (!Kivo::FileSystem::CreateFolder(wxFileName(path).GetPath())) {
        m_error = "cannot write " + target + ": " + Kivo::FileSystem::SystemErrorText(errno ? errno : EIO);
        return kZipFailed;
    }
    std::unique_ptr<wxOutputStream> out = OpenEntryOutput(path);
    if (!out || !out->IsOk()) {
        m_error = "cannot write " + target + ": " + WriteFailure(out.get());
        return kZipFailed;
    }
    CEntryCopy copy(zip, *out, buffer);
    int result = copy.Run(listed.m_size, before, total, *m_listener, true);
    // Closed on each outcome, but the result counts only when the copy went well, since closing
    // can bring up a write error that was held back until then.
    const bool closed = out->Close();
    if (result == kZipCancelled)
        return result;
    const wxString name = ShowEntryName(listed.m_name);
    // With 10 bytes declared, an eleventh that can be read ends up here.
    if (copy.GetFailure() == CEntryCopy::kPastEnd)
        return Damaged(wxString::Format(wxS("the entry \"%s\" unpacks to more than its declared %s"), name,
                                        Size(listed.m_size)));
    if (copy.GetFailure() == CEntryCopy::kWrite || (result == kZipOk && !closed)) {
        m_error = "cannot write " + target + ": " + WriteFailure(out.get());
        return kZipFailed;
    }
    if (copy.GetFailure() == CEntryCopy::kRead) {
        // The CRC of the bytes read picks the message: a differing one is shown beside the
        // directory's value, a matching one means that reading failed for another reason.
        if (copy.GetCrc() != listed.m_crc)
            return Damaged(wxString::Format(wxS("the entry \"%s\" fails its CRC check (CRC-32 %08X, the archive "
                                                "says %08X)"),
                                            name, unsigned(copy.GetCrc()), unsigned(listed.m_crc)));
        return Damaged(wxString::Format(wxS("the data of the entry \"%s\" cannot be read"), name));
    }
    // The stream goes before the time is set, so that no later write through it can change the
    // modification time again.
    out.reset();
    // From the fields themselves: the toolkit's reading goes through the C library's
    // time conversion, which fails on some of them.
    wxDateTime time = SDosTime{listed.m_dosDate, listed.m_dosTime}.ToTime();
    bool odd = false;
    // The same preference as in GetEntryTime: the local field counts only when the central one is
    // empty.
    const std::string& extra = listed.m_centralExtra.empty() ? listed.m_localExtra : listed.m_centralExtra;
    if (ReadTimeFlag(extra.data(), extra.size(), odd) && odd && time.IsValid())
        time += wxTimeSpan::Seconds(1);
    // Linux has no settable creation time: access and modification are the whole job.
    if (time.IsValid() && !SetUnpackedTime(path, time)) {
        m_error = "cannot set the time of " + target + ": " + Kivo::FileSystem::SystemErrorText(errno);
        return kZipFailed;
    }
    return kZipOk;
}

}  // namespace Kivo::Zip

#pragma once
// Packs local files into a zip archive (entries stored, names relative to a base folder)
// and unpacks one into a folder, reporting progress to a listener that may cancel.
//
// Each entry carries a one-byte extra field, in its local header and in the central
// directory: "1" when its modification time is an odd whole second, which the 2-second
// DOS time cannot hold; unpacking adds that second back.
//
// Create writes a temporary file beside the archive and renames it over the path only when
// complete, so a failed or cancelled run leaves any earlier archive as it was. Extract
// judges every entry before it writes anything, unpacks into a hidden folder inside the
// destination and moves the files into place only when all of them are whole; a move that
// fails puts back every file it replaced (see Unpacking.h). Runs on the calling thread.

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "kivo/zip/Directory.h"

class wxInputStream;
class wxOutputStream;
class wxZipEntry;

namespace Kivo::Zip {

class IZip {
public:
    // percent from 0 to 100; non-zero asks the running operation to stop.
    virtual int OnZipProgress(double percent) = 0;

protected:
    ~IZip() = default;
};

enum EZipResult : int { kZipOk = 0, kZipFailed = 1, kZipCancelled = 2 };

// An entry's DOS date and time fields: local time, 2-second steps, 1980 to 2107.
struct SDosTime {
    uint16_t m_date = 0;  // years since 1980 << 9 | month << 5 | day
    uint16_t m_time = 0;  // hours << 11 | minutes << 5 | seconds / 2

    // The fields of a local time; a time before 1980-01-01 00:00:00 gives that first
    // value, one after 2107-12-31 23:59:58 the last; an odd second is rounded down.
    static SDosTime FromTime(const wxDateTime& local);
    // The local time the fields name; invalid when a field is out of its range (month 0,
    // day 0, hour 24 ...).
    wxDateTime ToTime() const;
};

class CArchive {
public:
    // Entries of this size or more are refused when unpacking.
    static constexpr uint64_t kMaxEntrySize = uint64_t(1) << 31;
    // An archive whose entries declare more than this in all is refused, whatever the room.
    static constexpr uint64_t kMaxTotalSize = uint64_t(8) << 30;
    static constexpr size_t kBufferSize = 65536;

    CArchive(const wxString& path, IZip& listener) : m_path(path), m_listener(&listener) {}
    virtual ~CArchive() = default;
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    // One entry per file in list order; an empty list gives an empty archive. A file
    // outside the base folder, or whose name Extract would refuse, fails the whole run.
    // 0, 1 failure, 2 cancelled.
    int Create(const std::vector<wxString>& files, const wxString& base);
    // Unpacks every file entry below destination (created with its parents). 1 without
    // writing anything when an entry name could leave the destination, an entry is a
    // symbolic link or 2 GiB or more, a name's folder is a link, a name is a file in one
    // entry and a folder in another (or in the destination), two entries' data overlap, or
    // the declared sizes add up to more than kMaxTotalSize or the room free below
    // destination. An entry that inflates past its declared size is stopped there. A run
    // that fails or is cancelled later (a CRC error, a full disk, a file that cannot be
    // moved into place) takes back what it made and puts back what it replaced: the
    // destination is as it was. The hidden folders killed runs left in destination go
    // first. 0, 1 failure, 2 cancelled.
    int Extract(const wxString& destination);
    // Why the last Create or Extract failed, for the user ("The archive "…" is damaged: …"
    // when a rule refused it, "Not enough space in …" when the destination lacks room, the
    // system's reason for I/O); empty after success or cancel.
    const wxString& GetError() const { return m_error; }

    // Stores the one-byte field for the time in both the local and the central extra.
    static bool SetTimeFlag(wxZipEntry& entry, const wxDateTime& modification);
    // The entry's DOS time plus one second when its extra field (central first, then
    // local) is one byte reading 1.
    static wxDateTime GetEntryTime(const wxZipEntry& entry);

    const wxString& GetPath() const { return m_path; }

protected:
    // Seams for tests: where the archive and each unpacked file (in the hidden folder) are
    // written.
    virtual std::unique_ptr<wxOutputStream> OpenArchiveOutput(const wxString& tempPath);
    virtual std::unique_ptr<wxOutputStream> OpenEntryOutput(const wxString& path);
    // Moves a file into the destination, or a file there aside into the hidden folder
    // (replacing); false with errno set.
    virtual bool MoveUnpackedFile(const wxString& from, const wxString& to);

private:
    int ExtractChecked(const wxString& destination, const std::vector<SDirectoryEntry>& entries,
                       uint64_t total);
    // Apply the rules above to the whole directory: 0, or 1 with m_error set.
    int JudgeEntries(const wxString& destination, const std::vector<SDirectoryEntry>& entries,
                      uint64_t& total);
    int JudgeClashes(const std::vector<SDirectoryEntry>& entries);
    int JudgeTargets(const wxString& destination, const std::vector<SDirectoryEntry>& entries);
    // Unpacks one file entry below staging; its reasons name its place below destination.
    int UnpackEntry(wxInputStream& zip, const SDirectoryEntry& listed, const wxString& staging,
                    const wxString& destination, uint64_t before, uint64_t total, std::vector<char>& buffer);
    int Damaged(const wxString& reason);

    wxString m_path;
    IZip* m_listener;  // not owned
    wxString m_error;
};

// Whether the one-byte field says the time lost an odd second: exactly one byte "1".
bool ReadTimeFlag(const char* extra, size_t length, bool& odd);

}  // namespace Kivo::Zip

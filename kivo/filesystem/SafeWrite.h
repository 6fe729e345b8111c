#pragma once
// Replacing a file so that it is always either the old file or the complete new one:
// the content goes to a temporary file beside the target, which is flushed to the
// disk and renamed over the target only when complete; then the folder is flushed.

#include <memory>
#include <string>

#include <wx/string.h>

#include "kivo/filesystem/OutputFile.h"
#include "kivo/filesystem/WriteFailure.h"

namespace Kivo::FileSystem {

class CSafeWrite {
public:
    // Creates the temporary file (empty) in the target's folder.
    explicit CSafeWrite(const wxString& target);
    // Removes the temporary file unless committed.
    ~CSafeWrite();
    CSafeWrite(const CSafeWrite&) = delete;
    CSafeWrite& operator=(const CSafeWrite&) = delete;

    // The temporary file exists and can be written.
    bool IsOk() const { return !m_temp.empty(); }
    const wxString& GetTarget() const { return m_target; }
    // Where the writer puts the content; it may be reopened and truncated by name.
    const wxString& GetTempPath() const { return m_temp; }

    // The temporary file opened for writing (truncated) at the first call; Commit closes it.
    COutputFile& Output();
    // A seekable stream over Output().
    wxOutputStream& Stream();
    // Writes through Output(); false with GetFailure on failure.
    bool Write(const void* data, size_t size);

    // Closes Output() if it was used, flushes the temporary file, renames it over the target
    // and flushes the folder. On failure the temporary file is removed and the target is untouched.
    bool Commit();
    // Drops the temporary file; the target is untouched.
    void Discard();

    // The first failure, its own or one of Output() (written by the caller directly): the
    // file and the system's reason. Empty while nothing failed.
    SWriteFailure GetFailure() const;
    // The first failure as a text: "cannot write FILE: No space left on device".
    wxString GetErrorText() const;

    // The prefix and marker of the temporary files this class makes for a name.
    static wxString TempPrefix(const wxString& fullName);

private:
    void Fail(const wxString& what, const wxString& file, int error);

    wxString m_target;
    wxString m_temp;
    wxString m_error;
    SWriteFailure m_failure;
    bool m_committed = false;
    std::unique_ptr<COutputFile> m_output;
    std::unique_ptr<CFileOutputStream> m_stream;
};

// Writes bytes to target through a temporary file; error gets the reason on failure.
bool WriteFileSafely(const wxString& target, const void* data, size_t size, wxString* error = nullptr);
inline bool WriteFileSafely(const wxString& target, const std::string& bytes, wxString* error = nullptr)
{
    return WriteFileSafely(target, bytes.data(), bytes.size(), error);
}

// Copies source to target through a temporary file. Without overwrite an existing target is
// refused. False with the reason in error (the source's or the target's) on any failure; the
// target is then as it was.
bool CopyFileSafely(const wxString& source, const wxString& target, bool overwrite, wxString* error = nullptr);

// Flushes a complete temporary file to the disk, renames it over target and flushes the
// folder; error gets the system's reason on failure (the temporary file then stays).
// A large replaced file's space is given back to the system after the return.
bool ReplaceWithFile(const wxString& temp, const wxString& target, wxString* error = nullptr);

// Scratch folders hold files that never outlive their owner (temporary folders): a file
// replaced below one is still renamed into place whole, but nothing is flushed to the
// disk, which only pays for files that must survive a crash. Marks nest; thread-safe.
void MarkScratchFolder(const wxString& folder, bool scratch);
// The path lies below a folder marked as scratch.
bool IsInScratchFolder(const wxString& path);

// Flushes the folder's entries (after a rename or removal); false with errno set on failure.
bool SyncFolder(const wxString& folder);
// Flushes a written file's content to the disk (before it is renamed into place); false
// with errno set on failure. A file below a scratch folder is left to the system.
bool SyncFile(const wxString& path);

// Removes the temporary files a killed write left in folder (for one target name, or all
// when fullName is empty), those untouched for a minute; returns how many. Every new write
// does it for its own target.
int RemoveStaleTempFiles(const wxString& folder, const wxString& fullName = wxString());
// The same for the temporary files of another naming: regular files named prefix and six
// characters, untouched for a minute; returns how many.
int RemoveStaleFilesWithPrefix(const wxString& folder, const wxString& prefix);

// The system's text for errno value error.
wxString SystemErrorText(int error);

}  // namespace Kivo::FileSystem

#pragma once
// The hidden folder an unpacking works in, and the all-or-nothing move of its files into
// the destination.
//
// The folder ".unpack-XXXXXX" inside the destination holds "new/" (the unpacked files,
// under their entry names) and "old/" (each file of the destination an entry replaces,
// moved aside under the same name before the new one is put in its place). A failure
// takes the new files out and puts the old ones back. The running unpacking holds a lock
// on its folder; a folder nobody locks is a leftover of a run that was killed, and
// RemoveLeftovers puts its old files back before removing it. Calling thread.

#include <functional>
#include <vector>

#include <wx/string.h>

#include "kivo/zip/Directory.h"

namespace Kivo::Zip {

// Moves a file from one path to another (replacing); false with errno set.
using TMoveFile = std::function<bool(const wxString& from, const wxString& to)>;

class CUnpacking {
public:
    CUnpacking(const wxString& destination, TMoveFile move);
    ~CUnpacking();
    CUnpacking(const CUnpacking&) = delete;
    CUnpacking& operator=(const CUnpacking&) = delete;

    // Makes the destination and the locked hidden folder; false with the reason.
    bool Begin(wxString& error);
    // Where the unpacked files go, each under its entry name.
    wxString GetFilesFolder() const;

    // Moves every unpacked file to its place, making the folders on its way, each file it
    // replaces moved aside first; false with the reason at the first move that fails.
    bool PutInPlace(const std::vector<SDirectoryEntry>& entries, wxString& error);
    // After PutInPlace: the replaced files are let go with the hidden folder.
    void Commit();
    // Removes the files PutInPlace put in place, moves the replaced ones back and removes
    // the folders this unpacking made. A replaced file that cannot go back keeps the hidden
    // folder (the next unpacking into the destination puts it back).
    void TakeBack();

    // Removes the hidden folders of earlier unpackings into destination that nobody runs
    // any more, each replaced file in one put back first. Other folders are left alone.
    static void RemoveLeftovers(const wxString& destination);

private:
    bool MakeFolders(const wxString& path, wxString& error);
    void Release();

    struct SReplaced {
        wxString m_aside;
        wxString m_target;
    };

    wxString m_destination;
    TMoveFile m_move;
    wxString m_staging;
    int m_lock = -1;                  // the hidden folder, open and locked while it is in use
    std::vector<wxString> m_made;     // folders this unpacking created, parents first
    std::vector<wxString> m_placed;   // files it put in place
    std::vector<SReplaced> m_replaced;  // files it moved aside, in order
};

}  // namespace Kivo::Zip

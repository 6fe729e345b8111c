#pragma once
// Local files compared with the files of one partition: is a file of that name there, is
// its content the same, which copy is newer; the replace question and the comparison of a
// whole collection with its summary. Questions go through the prompt seam. GUI thread only.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/Partition.h"

namespace Kivo::FileManager::Util {

using Kivo::Protocol::FileTransfer::CFile;
using Kivo::Protocol::FileTransfer::SFileLocation;

struct SFileStatus {
    enum : uint32_t {
        kOnInstrument = 1,
        kDiffers = 2,
        kOlder = 4,  // the local file is older than the instrument's copy
        kNewer = 8,
    };
    uint32_t m_flags = 0;
    SFileLocation m_location;  // of the instrument's matching file
    wxString m_text;           // why the status could not be found
};

struct SDownloadItem {
    enum : uint32_t {
        kReplace = 1,  // the sending replaces the instrument's copy at m_status.m_location
        kSend = 2,
    };
    uint32_t m_flags = 0;
    bool m_asked = false;  // the replace question was put to the user
    SFileStatus m_status;
    wxString m_name;  // as found on the instrument, else the local name without extension
};

struct SCmpRes {
    wxString m_text;  // summary of the files left on the instrument; empty when all are sent
    bool m_prompted = false;
    int32_t m_promptCount = 0;  // replace questions asked, counted on a cancel too
};

class ICmpFilesEx {
public:
    virtual ~ICmpFilesEx() = default;
    // False: the file is sent whatever its status.
    virtual bool Accept(const SFileLocation& location) = 0;
    // 0 there are files to send; 2 nothing to send; 3 cancelled; 7 a status failed.
    int32_t Compare(const CPartition& partition, const CLocalFileCollection& files, CLocalFileCollection& toSend,
                    CLocalFileCollection& differing, int32_t replaceMode, SCmpRes& result);
};

// 0 found; 1 the local file does not exist; 2 failure (text in the status).
int32_t GetFileStatus(const CPartition& partition, const CLocalFileRef& file, SFileStatus& status,
                      wxString* name = nullptr);
// 0 decided; 2 the user answered No; 3 cancelled; 7 the status could not be found.
int32_t AskReplace(const CPartition& partition, const CLocalFileRef& file, const wxString& title, int32_t replaceMode,
                   SDownloadItem& item);
// 0 after Yes (flags gain send and replace); 2 after No; 3 after Cancel.
int32_t AskYesNoCancel(const wxString& message, const wxString& title, uint32_t& flags);
// Compare with every matching file accepted.
int32_t CmpFiles(const CPartition& partition, const CLocalFileCollection& files, CLocalFileCollection& toSend,
                 CLocalFileCollection& differing, int32_t replaceMode, SCmpRes& result);
// True when both times agree to the second; order 0 equal, 1 local newer, 2 local older.
bool CompareModificationTimes(const CFile& instrumentFile, const CLocalFileRef& file, int32_t* order = nullptr);
// The times differ by a whole number of hours, at most 24 (0 included).
bool IsHourShift(const CFile& instrumentFile, const CLocalFileRef& file);

// Milliseconds to whole seconds; -1 for a negative time or one of 2147483647 s and more.
int64_t TimeToSeconds(int64_t milliseconds);

}  // namespace Kivo::FileManager::Util

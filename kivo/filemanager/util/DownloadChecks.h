#pragma once
// The checks that precede a download, a move or a copy: whether the target partition takes
// each file's extension, type and format version, and whether bank-bound files stay in
// their bank; each refusal answers one result code and one text for the user. Also the
// partition searches those texts use and the chooser of files to send. GUI thread only;
// nothing here changes the instrument model.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/Command.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filestream/Tag.h"

namespace Kivo::FileManager::Util {

using Kivo::Protocol::FileTransfer::SFileLocation;

// Dialog results of ChooseDownloadFiles.
constexpr int kChooseOk = 5100;
constexpr int kChooseCancel = 5101;

// 0, or 7, 8, 9, 11 or 18 with the refusal text; 5 for a partition the instrument lacks.
// Each file is read whole first (CheckFileIntact).
int32_t CheckDownloadFiles(const CCommandRef& command, const SFileLocation& target, const CLocalFileCollection& files,
                           wxString& text);
// The file reads whole with its checksum verified, as it will be sent: 0, else the stream
// error's code with the file's open error text, or "Unable to download NAME: reason" for a
// file that opens but is damaged. The handle is given back either way.
int32_t CheckFileIntact(const CLocalFileRef& file, wxString& text);
// True when the partition takes every file's extension; else the first refusal's text.
bool CheckFileExtensions(const CCommandRef& command, int32_t partition, const CLocalFileCollection& files,
                         wxString& text);
// Pairs by index; false with a text when a bank-bound file would leave its bank.
bool CheckMoveAllowed(const CCommandRef& command, const TLocations& sources, const TLocations& destinations,
                      wxString& text);
// Copies are never refused.
bool CheckCopyAllowed(const CCommandRef& command, const TLocations& sources, const TLocations& destinations,
                      wxString& text);
// Bank -2 becomes -1; in a bank-bound partition an unset location unsets the bank too.
void NormalizeTargetLocation(const CCommandRef& command, SFileLocation& out, const SFileLocation& location);
// True when extension is a bundle extension of the current model; partition (when given)
// becomes the index of the instrument partition of that name, 0 when none. Untouched on false.
bool FindBundlePartition(const CCommandRef& command, const wxString& extension, int32_t* partition = nullptr);
// The distinct file-type names of the files, joined by ", ".
wxString JoinFileTypeNames(const CCommandRef& command, const CLocalFileCollection& files);
// At most one file, or every extension equal to the first one's (case-sensitive).
bool HaveSameExtension(const CCommandRef& command, const CLocalFileCollection& files);
// Asks through the prompt seam when a name has characters of 128 and above; false on Cancel.
bool WarnNonStandardNames(const CCommandRef& command, const CLocalFileCollection& files);
// Only location's partition is read. kChooseOk with the chosen paths appended, else kChooseCancel.
int ChooseDownloadFiles(ICommandEx* command, const SFileLocation& location, CLocalFileCollection& files,
                        bool bundleMode, bool multiple);

void FormatExtensionError(const CCommandRef& command, int32_t partition, const wxString& extension,
                          const wxString& fileName, wxString& text);
void FormatTypeError(const CCommandRef& command, int32_t partition, const Kivo::FileStream::CTag& type,
                     const wxString& fileName, wxString& text);
// version: hundredths (512 is 5.12), -1 unknown.
void FormatVersionError(const CCommandRef& command, int32_t partition, const wxString& extension, int32_t version,
                        const wxString& fileName, wxString& text);

bool IsExtensionAccepted(const CCommandRef& command, int32_t partition, const wxString& extension);
bool IsTypeAccepted(const CCommandRef& command, int32_t partition, const Kivo::FileStream::CTag& type);
// The first candidate partition (reply flag 0 clear) that takes it.
bool FindPartitionForExtension(const CCommandRef& command, const wxString& extension, wxString& name);
bool FindPartitionForType(const CCommandRef& command, const Kivo::FileStream::CTag& type, wxString& name);
// Exact name; 0 when none has it.
int32_t FindPartitionIndex(const CCommandRef& command, const wxString& name);
// Empty for an index the instrument lacks.
void GetPartitionName(const CCommandRef& command, wxString& name, int32_t partition);
// True for containers and packages; else "Unknown file stream type: %d".
bool CheckStreamType(const CCommandRef& command, int32_t kind, wxString& text);

}  // namespace Kivo::FileManager::Util

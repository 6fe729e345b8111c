#pragma once
// What the sound library needs of the protocol manager, and nothing more. The protocol
// manager implements it; CSoundLibrary::SetManager installs it. GUI thread, except
// GetFileCache, whose cache locks itself and is used by the worker.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/protocol/filetransfer/records/FileLocation.h"

namespace Kivo::FileManager {
class CFileCache;
class CPartition;
}  // namespace Kivo::FileManager

namespace Kivo::SoundLibrary {

class ILibraryManager {
public:
    virtual ~ILibraryManager() = default;

    // The folder of the file cache (its files are in "Data" below it).
    virtual wxString GetFileCacheFolder() = 0;
    virtual Kivo::FileManager::CFileCache* GetFileCache() = 0;
    // Moves the local files waiting for the library into out (replacing its contents).
    virtual void TakePendingLocalFiles(Kivo::FileManager::CLocalFileCollection& out) = 0;

    // The connected instrument. Everything below answers nothing while this is false.
    virtual bool IsAvailable() = 0;
    virtual int32_t GetPartitionCount() = 0;
    // Null for an index out of range.
    virtual const Kivo::FileManager::CPartition* GetPartitionConst(int32_t partition) = 0;
    virtual bool CheckFileExtensions(int32_t partition, const Kivo::FileManager::CLocalFileCollection& files,
                                     wxString& message) = 0;
    // The download of local files as the user asks for it; a command result code.
    virtual int32_t DownloadFiles(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                                  const Kivo::FileManager::CLocalFileCollection& files, int32_t flags) = 0;
    // Hands the file to the replace feature; false when that feature does not exist.
    virtual bool ReplaceFile(const Kivo::Protocol::FileTransfer::SFileLocation& location,
                             const Kivo::FileManager::CLocalFileRef& file) = 0;
    // Why the last download of local files was refused ("Unknown file stream type: 0").
    virtual wxString GetLastRefusal() { return wxString(); }
};

}  // namespace Kivo::SoundLibrary

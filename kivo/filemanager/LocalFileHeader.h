#pragma once
// Bank and location in a local file's header: rewriting them in place, and reading the
// bank byte of a package header. GUI thread.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/LocalFile.h"
#include "kivo/filesystem/WriteFailure.h"

namespace Kivo::FileManager::Util {

// Writes a container with header version 1, the given bank and location and the same
// payload beside the file, then renames it over the file. 0 done, or nothing to do when
// the header already holds them; the stream's code when the file cannot be opened; 5 when
// the copy cannot be made or put in place, or the file is plain (no header to rewrite).
// On any failure the file stays byte for byte as it was and no temporary file remains;
// failure then gets the file and the system's reason when a write, flush or rename failed.
int32_t SetLocalFileLocation(const CLocalFileRef& file, int32_t bank, int32_t location, bool skipChecksum,
                             Kivo::FileSystem::SWriteFailure* failure = nullptr);

// The bank byte of the file's package header (offset 24), read with the default
// converter; false for a plain, unreadable or header-less file.
bool ReadLocalFileBank(const CLocalFileRef& file, int32_t& bank);
// The same byte, read as the package's main type.
bool GetPackageMainType(const wxString& path, int32_t& mainType);

}  // namespace Kivo::FileManager::Util

#pragma once
// Opens an instrument file of any shape (container, package or plain file)
// with the matching input stream and completes its metadata.

#include "kivo/filestream/Convert.h"
#include "kivo/filestream/FileStreamBase.h"

namespace Kivo::FileStream {

// Returns a result code. Once the file could be opened a stream is always
// created and stored in *stream, also when the result is not 0; the caller
// deletes it. When the file cannot be opened (15) *stream is left untouched.
// A null converter means the default one.
int32_t OpenFileInputStream(const wxString& path, Stream::IInput** stream, CMetaData& meta,
                            IConvert* converter, bool skipChecksum);

// For an open stream: takes bank and version from a package inside a
// container typed "vsp" or "vpno", then applies the converter. 0, 7 or 8.
int32_t UpdateMetaData(CVaskFileInputStreamBase& stream, CMetaData& meta, IConvert* converter);

}  // namespace Kivo::FileStream

/*
 * Changes the bank and location stored in a packaged sound file, and reads the bank byte of such a
 * file. A change is written as a complete new container beside the original, flushed, then renamed
 * over it, so the original stays whole until the new file is ready. The shared file object is
 * reset in between, so its next use reads the file from disk. The reading functions open the path
 * on their own and leave the shared object's state alone.
 */
#include "kivo/filemanager/LocalFileHeader.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <wx/filename.h>

#include "kivo/filemanager/FileOps.h"
#include "kivo/filestream/Convert.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/filestream/OpenFileInputStream.h"
#include "kivo/filestream/VSPFileInputStream.h"
#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::FileManager::Util {

namespace {

constexpr int32_t kReplaceFailed = 5;
constexpr uint64_t kBlockBytes = 65536;

// Copies size payload bytes; false on any short read or failed write.
bool CopyPayload(Kivo::Stream::IInput& in, Kivo::Stream::IOutput& out, int64_t size, IFileOps& ops)
{
    if (size > 0 && in.Seek(0) != 0)
        return false;
    // One block is reused for the whole payload: 150000 bytes go as 65536, 65536 and 18928.
    std::vector<char> block(static_cast<size_t>(std::min<int64_t>(size, kBlockBytes)));
    int64_t left = size;
    while (left > 0) {
        const uint64_t n = static_cast<uint64_t>(std::min<int64_t>(left, kBlockBytes));
        in.Read(block.data(), n);
        if (in.LastRead() != n || !ops.Write(out, block.data(), n))
            return false;
        left -= static_cast<int64_t>(n);
    }
    return true;
}

// Writes the rewritten container to temp; false (temp removed) on any failure, with the
// system's errno in error (0 when the copy failed on its reading side).
bool WriteRewritten(Kivo::FileStream::CVaskFileInputStreamBase& in, Kivo::FileStream::CMetaData& meta,
                    const wxString& temp, int& error)
{
    IFileOps& ops = GetFileOps();
    bool ok;
    {
        Kivo::FileStream::DUZOFileOutputStream out(temp, &meta, 1);
        ok = out.IsOk() && CopyPayload(in, out, meta.GetSize(), ops);
        // Taken before Close and Remove, either of which may change errno.
        error = ok ? 0 : (out.GetSystemError() != 0 ? out.GetSystemError() : errno);
        // Closed even after a failed copy, and a failing close makes the whole write fail, since
        // buffered data may be lost there.
        const bool closed = ops.Close(out);
        if (ok && !closed)
            error = out.GetSystemError() != 0 ? out.GetSystemError() : errno;
        ok = closed && ok;
    }
    if (!ok)
        ops.Remove(temp);
    return ok;
}

bool ReadPackageByte(const wxString& path, int32_t& value)
{
    // Declared before the stream and so destroyed after it, as the stream unhooks itself from the
    // metadata when it goes.
    Kivo::FileStream::CMetaData meta;
    Kivo::Stream::IInput* raw = nullptr;
    const int32_t r = Kivo::FileStream::OpenFileInputStream(path, &raw, meta, Kivo::FileStream::IConvert::GetDefault(),
                                                            true);
    // Takes ownership before the checks, so each early return frees the stream; value is left
    // unchanged on those paths.
    std::unique_ptr<Kivo::Stream::IInput> stream(raw);
    auto* base = dynamic_cast<Kivo::FileStream::CVaskFileStreamBase*>(raw);
    if (r != 0 || !base || base->GetStreamKind() == Kivo::FileStream::kStreamPlain)
        return false;
    int32_t byte = 0;
    if (Kivo::FileStream::ReadVSPBank(*stream, &byte) != 0)
        return false;
    value = byte;
    return true;
}

}  // namespace

// An open error is returned with its own code; a null file, a plain stream and a failed write or
// replacement give 5. The failure record is filled just for the last two, so a caller cannot
// expect it after every error.
int32_t SetLocalFileLocation(const CLocalFileRef& file, int32_t bank, int32_t location, bool skipChecksum,
                             Kivo::FileSystem::SWriteFailure* failure)
{
    if (!file)
        return kReplaceFailed;
    int32_t error = 0;
    Kivo::FileStream::CVaskFileInputStreamBase* in = file->GetStream(&error, skipChecksum);
    if (error != 0)
        return error;
    if (!in || in->GetStreamKind() == Kivo::FileStream::kStreamPlain)
        return kReplaceFailed;
    // Changes go into a copy, so the shared metadata never shows a location that failed to reach
    // the disk. The copy is also cut off from the file's CRC callback.
    Kivo::FileStream::CMetaData meta = *file->GetMetaData();
    meta.SetLazyCRC(nullptr);
    // Nothing is written when both values already match.
    if (meta.GetBank() == bank && meta.GetLocation() == location)
        return 0;
    meta.SetBank(bank);
    meta.SetLocation(location);
    const wxString path = file->GetFullPath();
    const wxString temp = MakeTempPath(path);
    // The file named is the user's, never the temporary one beside it.
    const auto fail = [&](int error) {
        if (failure)
            *failure = {path, error != 0 ? error : EIO};
        return kReplaceFailed;
    };
    int writeError = 0;
    const bool written = WriteRewritten(*in, meta, temp, writeError);
    // Drops the handle and metadata of the old content, whether or not the write succeeded. The
    // stream behind in is destroyed here and must not be used below.
    file->Reset();
    if (!written)
        return fail(writeError);
    // Flushed before and after the rename, like every replaced file.
    if (!Kivo::FileSystem::SyncFile(temp) || !GetFileOps().Rename(temp, path)) {
        // Read before the removal, which may set errno itself.
        const int renameError = errno;
        GetFileOps().Remove(temp);
        return fail(renameError);
    }
    const wxString folder = wxFileName(path).GetPath();
    // A bare file name has no folder part, so the current folder is flushed. The new file is
    // already in place, so the result is 0 whatever this flush does.
    Kivo::FileSystem::SyncFolder(folder.empty() ? wxString(".") : folder);
    return 0;
}

// Answers false for a null reference and for a plain file.
bool ReadLocalFileBank(const CLocalFileRef& file, int32_t& bank)
{
    return file && ReadPackageByte(file->GetFullPath(), bank);
}

bool GetPackageMainType(const wxString& path, int32_t& mainType)
{
    return ReadPackageByte(path, mainType);
}

}  // namespace Kivo::FileManager::Util

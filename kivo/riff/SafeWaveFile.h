#pragma once
// A new WAV file written beside its target through the file layer's safe writer: the target
// is replaced only by Commit, once the file is complete, so a failed or killed write leaves
// an earlier file of that name as it was.

#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "kivo/filesystem/SafeWrite.h"
#include "kivo/riff/WaveFile.h"

namespace Kivo::RIFF {

class CSafeWaveFile {
public:
    // Makes the temporary file with the header of an empty WAV file.
    CSafeWaveFile(const wxString& target, int channels, int bytesPerSample, uint32_t sampleRate, int formatCode);
    // Drops the temporary file unless committed.
    ~CSafeWaveFile();
    CSafeWaveFile(const CSafeWaveFile&) = delete;
    CSafeWaveFile& operator=(const CSafeWaveFile&) = delete;

    // The file is open and every write so far stored all it was given.
    bool IsOk() const;
    const wxString& GetTarget() const { return m_target.GetTarget(); }
    // Stores whole frames; false once any write failed.
    bool WriteFrames(const void* frames, int32_t frameCount);
    // The bytes written so far, header included; 0 once closed.
    uint64_t GetLength() const;
    // Closes the file and renames it over the target; false, with the target untouched and
    // the reason in GetErrorText, when anything failed.
    bool Commit();
    // The first failure: "cannot write TARGET: No space left on device"; empty while none.
    wxString GetErrorText() const;

private:
    wxString FileError() const;

    FileSystem::CSafeWrite m_target;
    std::unique_ptr<CWaveFile> m_file;
    wxString m_error;  // kept once the file is closed
};

}  // namespace Kivo::RIFF

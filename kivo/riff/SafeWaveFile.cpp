/*
 * Writes a WAV file at the temporary path supplied by m_target, and calls m_target.Commit only if
 * the CWaveFile reports no failure. m_file is null when the target was refused and after Commit;
 * writes then return false and the length is 0.
 */
#include "kivo/riff/SafeWaveFile.h"

#include <algorithm>

namespace Kivo::RIFF {

CSafeWaveFile::CSafeWaveFile(const wxString& target, int channels, int bytesPerSample, uint32_t sampleRate,
                             int formatCode)
    : m_target(target)
{
    if (m_target.IsOk())
        m_file = std::make_unique<CWaveFile>(m_target.GetTempPath(), channels, bytesPerSample, sampleRate, formatCode);
}

CSafeWaveFile::~CSafeWaveFile() = default;

bool CSafeWaveFile::IsOk() const
{
    return m_file && m_file->IsOk() && !m_file->HasError();
}

bool CSafeWaveFile::WriteFrames(const void* frames, int32_t frameCount)
{
    if (!m_file)
        return false;
    const int64_t bytes = int64_t(frameCount) * m_file->GetBlockAlign();
    // Zero frames compare equal, 0 bytes to 0, so the answer is then just IsOk. A negative count
    // stores nothing and gives false.
    return m_file->WriteFrames(frames, frameCount) == bytes && IsOk();
}

uint64_t CSafeWaveFile::GetLength() const
{
    return m_file ? uint64_t(std::max<int64_t>(m_file->GetLength(), 0)) : 0;
}

bool CSafeWaveFile::Commit()
{
    if (!m_file) {
        // An earlier reason is kept when Commit is called again.
        if (m_error.empty())
            m_error = m_target.IsOk() ? "cannot write " + GetTarget() : m_target.GetErrorText();
        return false;
    }
    const bool ok = IsOk();
    // FileError asks m_file for the reason, so the text must be taken before the reset below.
    if (!ok)
        m_error = FileError();
    m_file.reset();
    return ok && m_target.Commit();
}

wxString CSafeWaveFile::GetErrorText() const
{
    if (!m_error.empty())
        return m_error;
    if (!m_target.IsOk() || !m_target.GetErrorText().empty())
        return m_target.GetErrorText();
    return FileError();
}

wxString CSafeWaveFile::FileError() const
{
    if (!m_file)
        return {};
    if (m_file->HasError())
        return "cannot write " + GetTarget() + ": " + m_file->GetLastErrorText();
    return m_file->IsOk() ? wxString() : "cannot write " + GetTarget() + ": " + m_file->GetErrorText();
}

}  // namespace Kivo::RIFF

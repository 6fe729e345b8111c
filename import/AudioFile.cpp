/*
 * Puts one interface over the WAV and AIFF readers. The constructor picks the reader by the file
 * name's extension and records the choice in m_kind; later calls check IsOk and forward to that
 * reader. With an unsupported extension both pointers stay null and IsOk is false, so queries and
 * reads give 0 or false. The list of supported extensions also decides which constructions are
 * counted as opens.
 */
#include "import/AudioFile.h"

#include <atomic>

#include <wx/filename.h>

#include "kivo/riff/AIFFFile.h"
#include "kivo/riff/WaveFile.h"

namespace {

// Relaxed order is enough because the count guards no other data.
std::atomic<uint64_t> g_opens{0};
thread_local uint64_t t_opens = 0;

}  // namespace

uint64_t CAudioFile::GetOpenCount() { return g_opens.load(std::memory_order_relaxed); }

uint64_t CAudioFile::GetOpenCountOnThisThread() { return t_opens; }

CAudioFile::CAudioFile(const wxString& path)
{
    const wxString ext = wxFileName(path).GetExt();
    // Counted before the reader is made, so a supported file that then fails to open counts too.
    if (IsSupportedAudioExtension(ext)) {
        g_opens.fetch_add(1, std::memory_order_relaxed);
        ++t_opens;
    }
    // These names must agree with GetSupportedAudioExtensions: one added only there would be
    // counted as an open but get no reader.
    if (ext.IsSameAs("aiff", false) || ext.IsSameAs("aif", false)) {
        m_kind = kAiff;
        m_aiff = new Kivo::RIFF::CAIFFFile(path, "rb");
    } else if (ext.IsSameAs("wav", false)) {
        m_kind = kWav;
        m_wav = new Kivo::RIFF::CWaveFile(path, "rb");
    }
}

// The object owns its reader, which is why copying is deleted; at most one pointer is set, and
// deleting a null one does nothing.
CAudioFile::~CAudioFile()
{
    delete m_wav;
    delete m_aiff;
}

bool CAudioFile::IsOk() const
{
    if (m_kind == kAiff)
        return m_aiff->IsOk();
    if (m_kind == kWav)
        return m_wav->IsOk();
    // The forwarding methods treat whatever is not kWav as AIFF, so this false is what keeps them
    // from using a null m_aiff.
    return false;
}

wxString CAudioFile::GetFileName() const
{
    // Asks the reader without IsOk, so the name can be had for a file that failed to open.
    if (m_kind == kAiff)
        return m_aiff->GetFileName();
    if (m_kind == kWav)
        return m_wav->GetFileName();
    return wxString();
}

int CAudioFile::GetChannels() const
{
    if (!IsOk())
        return 0;
    return m_kind == kWav ? m_wav->GetWave()->GetChannels() : m_aiff->GetChannels();
}

int CAudioFile::GetBitsPerSample() const
{
    if (!IsOk())
        return 0;
    return m_kind == kWav ? m_wav->GetWave()->GetBitsPerSample() : m_aiff->GetSampleSize();
}

int32_t CAudioFile::GetFrameCount() const
{
    if (!IsOk())
        return 0;
    return m_kind == kWav ? m_wav->GetFrameCount() : m_aiff->GetFrameCount();
}

uint32_t CAudioFile::GetSampleRate() const
{
    if (!IsOk())
        return 0;
    return m_kind == kWav ? m_wav->GetSampleRate() : m_aiff->GetSampleRate();
}

bool CAudioFile::IsFloat() const
{
    return IsOk() && m_kind == kWav && m_wav->GetWave()->GetFormat() == Kivo::RIFF::FormatCode_kIEEE_FLOAT;
}

bool CAudioFile::SeekFrame(int32_t frame)
{
    if (!IsOk())
        return false;
    return m_kind == kWav ? m_wav->GetWave()->SeekFrame(frame) : m_aiff->SeekFrame(frame);
}

int32_t CAudioFile::TellFrame() const
{
    if (!IsOk())
        return 0;
    return m_kind == kWav ? m_wav->TellFrame() : m_aiff->TellFrame();
}

int32_t CAudioFile::GetPeaks(float* out, int32_t frames)
{
    if (!IsOk())
        return 0;
    return m_kind == kWav ? m_wav->GetWave()->GetPeaks(out, frames) : m_aiff->GetPeaks(out, frames);
}

int32_t CAudioFile::ReadInt32(int32_t* out, int32_t frames)
{
    if (!IsOk())
        return 0;
    return m_kind == kWav ? m_wav->GetWave()->ReadInt32(out, frames) : m_aiff->ReadInt32(out, frames);
}

int32_t CAudioFile::ReadFloat(float* out, int32_t frames)
{
    if (!IsOk())
        return 0;
    return m_kind == kWav ? m_wav->GetWave()->ReadFloat(out, frames) : m_aiff->ReadFloat(out, frames);
}

int32_t CAudioFile::ReadFloatChannels(float* out, int32_t frames, const uint8_t* mask)
{
    if (!IsOk())
        return 0;
    return m_kind == kWav ? m_wav->GetWave()->ReadFloatChannels(out, frames, mask)
                          : m_aiff->ReadFloatChannels(out, frames, mask);
}

const wxArrayString& GetSupportedAudioExtensions()
{
    // Built once on first use, which C++ makes thread-safe, so the returned reference stays valid
    // while the program runs.
    static const wxArrayString extensions = [] {
        wxArrayString list;
        list.Add("wav");
        list.Add("aiff");
        list.Add("aif");
        return list;
    }();
    return extensions;
}

bool IsSupportedAudioExtension(const wxString& extension)
{
    for (const wxString& e : GetSupportedAudioExtensions()) {
        if (extension.IsSameAs(e, false))
            return true;
    }
    return false;
}

wxString GetAudioFileWildcard()
{
    // Repeats the extension list by hand, in the label and again in the pattern after the bar; a
    // change to the list has to be made here too.
    return "Audio Files (*.wav;*.aiff;*.aif)|*.wav;*.aiff;*.aif";
}

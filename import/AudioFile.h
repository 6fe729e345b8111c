#pragma once
// One reader for either kind of audio file, chosen by the file name's extension
// ("wav", "aiff", "aif", ignoring case), and the definition of the audio files the
// program accepts.

#include <cstdint>

#include <wx/arrstr.h>
#include <wx/string.h>

namespace Kivo::RIFF {
class CWaveFile;
class CAIFFFile;
}  // namespace Kivo::RIFF

class CAudioFile {
public:
    enum EKind : int32_t { kWav = 0, kAiff = 1, kUnsupported = 2 };

    // Opens the file for reading; an unsupported extension opens nothing.
    explicit CAudioFile(const wxString& path);
    ~CAudioFile();
    CAudioFile(const CAudioFile&) = delete;
    CAudioFile& operator=(const CAudioFile&) = delete;

    bool IsOk() const;
    int32_t GetKind() const { return m_kind; }
    wxString GetFileName() const;

    // The format queries, the seek, the peaks and the reads need IsOk.
    int GetChannels() const;
    int GetBitsPerSample() const;
    int32_t GetFrameCount() const;
    uint32_t GetSampleRate() const;
    // True for IEEE float samples (WAV only).
    bool IsFloat() const;
    bool SeekFrame(int32_t frame);
    int32_t TellFrame() const;
    // Minima of all channels, then maxima (2 x channels floats); returns frames read.
    int32_t GetPeaks(float* out, int32_t frames);
    // Interleaved samples at their own width (8-bit: -128..127, 16-bit: -32768..32767).
    int32_t ReadInt32(int32_t* out, int32_t frames);
    // Interleaved samples from -1 to just below 1.
    int32_t ReadFloat(float* out, int32_t frames);
    // Only channels whose mask byte is not 0, in channel order.
    int32_t ReadFloatChannels(float* out, int32_t frames, const uint8_t* mask);

    // Files opened so far by every thread, and by the calling thread: tests count with
    // them who reads media files and how often.
    static uint64_t GetOpenCount();
    static uint64_t GetOpenCountOnThisThread();

private:
    int32_t m_kind = kUnsupported;
    Kivo::RIFF::CWaveFile* m_wav = nullptr;
    Kivo::RIFF::CAIFFFile* m_aiff = nullptr;
};

// "wav", "aiff", "aif", in this order.
const wxArrayString& GetSupportedAudioExtensions();
// Whole-string comparison ignoring case; the extension comes without its dot.
bool IsSupportedAudioExtension(const wxString& extension);
// The file dialog filter.
wxString GetAudioFileWildcard();

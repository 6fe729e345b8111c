#pragma once
// What the media files need of the audio file layer: the sample rate and the length of a WAV
// or AIFF file. The audio layer installs its full reader at start-up; until then a header
// probe serves.

#include <cstdint>

#include <wx/string.h>

namespace Project {

class IAudioFileProbe {
public:
    virtual ~IAudioFileProbe() = default;
    // True with the rate in whole hertz when the file opens as WAV ("wav") or AIFF ("aif",
    // "aiff"), chosen by extension without regard to case, and has both its format and its
    // sample-data chunk.
    virtual bool ProbeSampleRate(const wxString& path, int32_t& rate) = 0;
    // True with the number of frames when the file opens as audio and holds at least one;
    // otherwise false with why not, in the words the import uses for a file it refuses.
    virtual bool ProbeLength(const wxString& path, int64_t& frames, wxString& reason) = 0;
};

// Why a file that does not open as audio was refused, when nothing more is known.
inline const char* const kNotAudioReason = "the file cannot be opened as audio";

// Installs a probe (not owned); nullptr restores the header probe.
void SetAudioFileProbe(IAudioFileProbe* probe);
IAudioFileProbe& GetAudioFileProbe();

// Reads only the chunk headers of a WAV or AIFF file.
class CHeaderProbe : public IAudioFileProbe {
public:
    bool ProbeSampleRate(const wxString& path, int32_t& rate) override;
    // The frames the data chunk holds by the header's frame size (WAV) or frame count (AIFF).
    bool ProbeLength(const wxString& path, int64_t& frames, wxString& reason) override;

    // The integer part of an 80-bit IEEE extended number (big endian), 0 when negative,
    // not finite or too large for 32 bits.
    static uint32_t ExtendedToUInt(const unsigned char bytes[10]);
};

}  // namespace Project

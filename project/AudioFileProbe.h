#pragma once
// What the media files need of the audio file layer: the sample rate of a WAV or AIFF file.
// The audio layer installs its full reader at start-up; until then a header probe serves.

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
};

// Installs a probe (not owned); nullptr restores the header probe.
void SetAudioFileProbe(IAudioFileProbe* probe);
IAudioFileProbe& GetAudioFileProbe();

// Reads only the chunk headers of a WAV or AIFF file.
class CHeaderProbe : public IAudioFileProbe {
public:
    bool ProbeSampleRate(const wxString& path, int32_t& rate) override;

    // The integer part of an 80-bit IEEE extended number (big endian), 0 when negative,
    // not finite or too large for 32 bits.
    static uint32_t ExtendedToUInt(const unsigned char bytes[10]);
};

}  // namespace Project

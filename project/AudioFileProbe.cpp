#include "project/AudioFileProbe.h"

#include "kivo/app/Services.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <wx/filename.h>

#include "kivo/filesystem/InputFile.h"

namespace Project {

namespace {

struct SFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, SFileCloser>;

uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t Be32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Walks the chunks after a 12-byte RIFF or FORM header looking for the format and data
// chunks; dataSize, when given, gets the data chunk's size.
bool WalkChunks(FILE* f, bool bigEndian, const char* formatId, const char* dataId, unsigned char* format,
                size_t formatSize, uint32_t* dataSize = nullptr)
{
    bool haveFormat = false, haveData = false;
    unsigned char head[8];
    while (!(haveFormat && haveData) && std::fread(head, 1, 8, f) == 8) {
        uint32_t size = bigEndian ? Be32(head + 4) : Le32(head + 4);
        long skip = static_cast<long>(size) + (size & 1);
        if (std::memcmp(head, formatId, 4) == 0) {
            if (size < formatSize || std::fread(format, 1, formatSize, f) != formatSize) {
                return false;
            }
            haveFormat = true;
            skip -= static_cast<long>(formatSize);
        } else if (std::memcmp(head, dataId, 4) == 0) {
            haveData = true;
            if (dataSize) {
                *dataSize = size;
            }
        }
        if (skip < 0 || std::fseek(f, skip, SEEK_CUR) != 0) {
            break;
        }
    }
    return haveFormat && haveData;
}

// A rate of 0, or one that does not fit the stored int32, is no rate.
bool TakeRate(uint32_t r, int32_t& rate)
{
    if (r == 0 || r > 0x7FFFFFFF) {
        return false;
    }
    rate = static_cast<int32_t>(r);
    return true;
}

// frames, when given, gets the data chunk's size in whole frames of the header's frame size.
bool ProbeWav(FILE* f, int32_t& rate, int64_t* frames = nullptr)
{
    unsigned char head[12];
    if (std::fread(head, 1, 12, f) != 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
        return false;
    }
    // The rate ends at byte 8, the frame size (block align) at byte 14.
    unsigned char fmt[14];
    uint32_t dataSize = 0;
    if (!WalkChunks(f, false, "fmt ", "data", fmt, frames ? 14 : 8, &dataSize)) {
        return false;
    }
    if (frames) {
        const uint32_t frameSize = uint32_t(fmt[12]) | uint32_t(fmt[13]) << 8;
        *frames = frameSize ? dataSize / frameSize : 0;
    }
    return TakeRate(Le32(fmt + 4), rate);
}

// frames, when given, gets the frame count the COMM chunk states.
bool ProbeAiff(FILE* f, int32_t& rate, int64_t* frames = nullptr)
{
    unsigned char head[12];
    if (std::fread(head, 1, 12, f) != 12 || std::memcmp(head, "FORM", 4) != 0 ||
        (std::memcmp(head + 8, "AIFF", 4) != 0 && std::memcmp(head + 8, "AIFC", 4) != 0)) {
        return false;
    }
    unsigned char comm[18];
    if (!WalkChunks(f, true, "COMM", "SSND", comm, sizeof(comm))) {
        return false;
    }
    if (frames) {
        *frames = Be32(comm + 2);
    }
    return TakeRate(CHeaderProbe::ExtendedToUInt(comm + 8), rate);
}

// The file opened for a probe: a WAV or AIFF name (wav set for WAV) of a regular file.
FilePtr OpenProbed(const wxString& path, bool& wav)
{
    wxString ext = wxFileName(path).GetExt().Lower();
    wav = ext == "wav";
    if (!wav && ext != "aif" && ext != "aiff") {
        return nullptr;
    }
    // Only a regular file is opened: a pipe without a writer would block the open.
    FILE* file = nullptr;
    Kivo::FileSystem::OpenInputFile(path, UINT64_MAX, file);
    return FilePtr(file);
}

}  // namespace

void SetAudioFileProbe(IAudioFileProbe* probe)
{
    Kivo::TService<IAudioFileProbe>::Install(probe);
}

IAudioFileProbe& GetAudioFileProbe()
{
    static CHeaderProbe headerProbe;
    return Kivo::TService<IAudioFileProbe>::GetOr(headerProbe);
}

uint32_t CHeaderProbe::ExtendedToUInt(const unsigned char b[10])
{
    if (b[0] & 0x80) {
        return 0;
    }
    int exponent = ((b[0] & 0x7F) << 8 | b[1]) - 16383;
    uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i) {
        mantissa = mantissa << 8 | b[i];
    }
    if (exponent < 0 || exponent > 31) {
        return 0;
    }
    // The mantissa has its binary point after the top bit.
    return static_cast<uint32_t>(mantissa >> (63 - exponent));
}

bool CHeaderProbe::ProbeSampleRate(const wxString& path, int32_t& rate)
{
    bool wav = false;
    FilePtr f = OpenProbed(path, wav);
    if (!f) {
        return false;
    }
    return wav ? ProbeWav(f.get(), rate) : ProbeAiff(f.get(), rate);
}

bool CHeaderProbe::ProbeLength(const wxString& path, int64_t& frames, wxString& reason)
{
    bool wav = false;
    FilePtr f = OpenProbed(path, wav);
    int32_t rate = 0;
    int64_t count = 0;
    if (!f || !(wav ? ProbeWav(f.get(), rate, &count) : ProbeAiff(f.get(), rate, &count)) || count <= 0) {
        reason = kNotAudioReason;
        return false;
    }
    frames = count;
    return true;
}

}  // namespace Project

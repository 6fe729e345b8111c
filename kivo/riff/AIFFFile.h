#pragma once
// AIFF files (read only): big-endian IFF form "AIFF" with a 'COMM' format chunk and an
// 'SSND' sample chunk, in any order among other chunks. AIFC is not accepted.

#include <cstdint>

#include "kivo/riff/File.h"
#include "kivo/riff/SampleForm.h"

namespace Kivo::RIFF {

inline constexpr FourCC kIdComm = MakeFourCC("COMM");
inline constexpr FourCC kIdSsnd = MakeFourCC("SSND");

// Integer sample rate from an 80-bit IEEE extended value: the top 32 mantissa bits
// shifted by (30 - low exponent byte) mod 256, rounded half up; 0 from 2^32 Hz up.
uint32_t SampleRateFromExtended(const uint8_t (&bytes)[10]);

class CChunkComm : public CChunk {
public:
    // Reads the header and the first 18 data bytes (fewer when the chunk is shorter;
    // the fields not read stay 0).
    explicit CChunkComm(CMedia* parent);
    bool ReadHeader(CMedia* parent) override;
    bool WriteHeader(CMedia*) override { return false; }

    int16_t m_channels = 0;
    uint32_t m_frameCount = 0;
    int16_t m_sampleSize = 0;
    uint8_t m_rate80[10] = {};
    uint32_t m_sampleRate = 0;

private:
    void ReadFields();
};

class CChunkSnd : public CChunk {
public:
    explicit CChunkSnd(CMedia* parent);
    bool ReadHeader(CMedia* parent) override;
    bool WriteHeader(CMedia*) override { return false; }

    // Positions count from the first sample byte, past offset and block size.
    bool Seek(int64_t position) override;
    int64_t Tell() const override;
    // Sample bytes the chunk really holds.
    int64_t GetSampleBytes() const;

    uint32_t m_offset = 0;
    uint32_t m_blockSize = 0;

private:
    void ReadFields();
};

class CAIFF : public CSampleForm {
public:
    // Reads the form at the parent's position with big-endian sizes; scans it when its
    // form type is "AIFF".
    explicit CAIFF(CMedia* parent);
    ~CAIFF() override;
    CAIFF(const CAIFF&) = delete;
    CAIFF& operator=(const CAIFF&) = delete;

    bool ReadHeader(CMedia* parent) override;
    bool WriteHeader(CMedia*) override { return false; }

    // Both chunks exist and the sample format can be decoded.
    bool IsOk() const;
    int GetChannels() const { return m_comm ? m_comm->m_channels : 0; }
    int GetSampleSize() const { return m_comm ? m_comm->m_sampleSize : 0; }
    uint32_t GetSampleRate() const { return m_comm ? m_comm->m_sampleRate : 0; }
    int GetBytesPerFrame() const { return GetSampleSize() * GetChannels() / 8; }
    // The 'COMM' frame count, limited to the frames the 'SSND' chunk holds.
    int32_t GetFrameCount() const override;
    // The 'COMM' frame count as declared.
    uint32_t GetDeclaredFrameCount() const { return m_comm ? m_comm->m_frameCount : 0; }

protected:
    CChunk* GetSampleChunk() const override { return m_snd; }

private:
    void Scan();

    CChunkComm* m_comm = nullptr;
    CChunkSnd* m_snd = nullptr;
};

class CAIFFFile : public CFile {
public:
    CAIFFFile(const wxString& path, const char* mode);
    ~CAIFFFile() override;

    bool IsOk() const { return IsOpened() && m_form && m_form->IsOk(); }
    const wxString& GetFileName() const { return m_fileName; }
    CAIFF* GetForm() const { return m_form; }

    int GetChannels() const { return m_form ? m_form->GetChannels() : 0; }
    int GetSampleSize() const { return m_form ? m_form->GetSampleSize() : 0; }
    int32_t GetFrameCount() const { return m_form ? m_form->GetFrameCount() : 0; }
    uint32_t GetSampleRate() const { return m_form ? m_form->GetSampleRate() : 0; }
    int GetBytesPerFrame() const { return m_form ? m_form->GetBytesPerFrame() : 0; }
    bool SeekFrame(int32_t frame) { return IsOk() && m_form->SeekFrame(frame); }
    int32_t TellFrame() const { return m_form ? m_form->TellFrame() : 0; }
    int32_t ReadInt32(int32_t* out, int32_t frames) { return IsOk() ? m_form->ReadInt32(out, frames) : 0; }
    int32_t ReadFloat(float* out, int32_t frames) { return IsOk() ? m_form->ReadFloat(out, frames) : 0; }
    int32_t ReadFloatChannels(float* out, int32_t frames, const uint8_t* mask)
    {
        return IsOk() ? m_form->ReadFloatChannels(out, frames, mask) : 0;
    }
    int32_t ReadFrames(void* buffer, int32_t frames) { return IsOk() ? m_form->ReadFrames(buffer, frames) : 0; }
    int32_t GetPeaks(float* out, int32_t frames) { return IsOk() ? m_form->GetPeaks(out, frames) : 0; }

private:
    CAIFF* m_form = nullptr;
    wxString m_fileName;
};

}  // namespace Kivo::RIFF

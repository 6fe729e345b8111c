#pragma once
// WAV files: reading PCM (8-bit unsigned, 16/24/32-bit) and IEEE float (32/64-bit);
// every other format code, the extensible one included, is refused. Writing keeps a
// header that is valid after every append.

#include <cstdint>

#include "kivo/riff/File.h"
#include "kivo/riff/SampleForm.h"

namespace Kivo::RIFF {

inline constexpr FourCC kIdWave = MakeFourCC("WAVE");
inline constexpr FourCC kIdFmt = MakeFourCC("fmt ");
inline constexpr FourCC kIdData = MakeFourCC("data");

enum : uint16_t {
    FormatCode_kPCM = 1,
    FormatCode_kIEEE_FLOAT = 3,
};

class CWaveFmt : public CChunk {
public:
    // Reading at the parent's position: the first 16 bytes of the chunk (fewer when the
    // chunk is shorter; the defaults stay).
    explicit CWaveFmt(CMedia* parent);
    // Writing: a 16-byte format at the parent's position.
    CWaveFmt(CMedia* parent, int channels, int bytesPerSample, uint32_t sampleRate, int formatCode);

    bool ReadHeader(CMedia* parent) override;
    bool WriteHeader(CMedia* parent) override;

    uint16_t m_formatCode = 1;
    uint16_t m_channels = 1;
    uint32_t m_sampleRate = 44100;
    uint32_t m_bytesPerSecond = 88200;
    uint16_t m_blockAlign = 2;
    uint16_t m_bitsPerSample = 16;

private:
    void ReadFields();
};

class CWaveData : public CChunk {
public:
    // Reading: leaves the chunk at the end of its data.
    explicit CWaveData(CMedia* parent);
    // Writing: an empty 'data' chunk at the parent's position.
    CWaveData(CMedia* parent, int);

    bool ReadHeader(CMedia* parent) override;
    bool WriteHeader(CMedia* parent) override;
};

class CWave : public CSampleForm {
public:
    // Reads the form at the parent's position and scans its children.
    explicit CWave(CMedia* parent);
    // Writes a new "WAVE" form with its 'fmt ' and empty 'data' chunks.
    CWave(CMedia* parent, int channels, int bytesPerSample, uint32_t sampleRate, int formatCode);
    ~CWave() override;
    CWave(const CWave&) = delete;
    CWave& operator=(const CWave&) = delete;

    bool ReadHeader(CMedia* parent) override;
    bool WriteHeader(CMedia* parent) override;
    bool CreateChunks(int channels, int bytesPerSample, uint32_t sampleRate, int formatCode);

    int GetFormat() const { return m_fmt ? m_fmt->m_formatCode : 0; }
    int GetChannels() const { return m_fmt ? m_fmt->m_channels : 0; }
    uint32_t GetSampleRate() const { return m_fmt ? m_fmt->m_sampleRate : 0; }
    int GetBlockAlign() const { return m_fmt ? m_fmt->m_blockAlign : 0; }
    int GetBitsPerSample() const { return m_fmt ? m_fmt->m_bitsPerSample : 0; }
    int32_t GetFrameCount() const override;

    int GetStatus() const { return m_status; }
    const wxString& GetErrorText() const { return m_errorText; }
    bool IsOk() const { return m_fmt && m_data && m_status == 0; }

    // Stores frames x block align bytes at the data position: bytes inside the data
    // are overwritten, the rest appended. Returns the bytes stored.
    int64_t WriteFrames(const void* frames, int32_t frameCount);

protected:
    CChunk* GetSampleChunk() const override { return m_data; }

private:
    void Scan();
    void UpdateSampleFormat();

    CWaveFmt* m_fmt = nullptr;
    CWaveData* m_data = nullptr;
    int m_status = 5;
    wxString m_errorText = "Unknown";
};

class CWaveFile : public CFile {
public:
    // Opens an existing file for reading (mode "rb").
    CWaveFile(const wxString& path, const char* mode);
    // Creates or truncates the file and writes the 44-byte header of an empty WAV file.
    CWaveFile(const wxString& path, int channels, int bytesPerSample, uint32_t sampleRate, int formatCode);
    ~CWaveFile() override;

    bool IsOk() const { return IsOpened() && m_wave && m_wave->IsOk() && m_status == 0; }
    const wxString& GetFileName() const { return m_fileName; }
    const wxString& GetErrorText() const { return m_errorText; }
    int GetStatus() const { return m_status; }
    CWave* GetWave() const { return m_wave; }

    uint32_t GetSampleRate() const { return m_wave ? m_wave->GetSampleRate() : 0; }
    int GetBlockAlign() const { return m_wave ? m_wave->GetBlockAlign() : 0; }
    int32_t GetFrameCount() const { return m_wave ? m_wave->GetFrameCount() : 0; }
    int32_t TellFrame() const { return m_wave ? m_wave->TellFrame() : 0; }
    int64_t WriteFrames(const void* frames, int32_t frameCount);
    int32_t ReadFrames(void* buffer, int32_t frameCount);
    bool AppendChunk(CChunk& chunk);
    bool PrependChunk(CChunk& chunk);

private:
    void TakeWave(CWave* wave);

    CWave* m_wave = nullptr;
    wxString m_fileName;
    int m_status = 5;
    wxString m_errorText = "Unknown";
};

}  // namespace Kivo::RIFF

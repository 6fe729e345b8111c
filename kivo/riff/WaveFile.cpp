/*
 * Reads and creates WAV files: CWave finds or makes the format and data chunks inside a RIFF form,
 * and CWaveFile ties one CWave to a file on disk. Reading scans the form, fills m_format from the
 * format fields and refuses what cannot be decoded. Creating writes the format chunk and then an
 * empty data chunk, which WriteFrames extends. CWave keeps its own two chunk objects apart from
 * those the iterator yields, and they have to be rebuilt when chunks move. A status of 0 means
 * success.
 */
#include "kivo/riff/WaveFile.h"

#include <algorithm>
#include <climits>
#include <new>

#include "kivo/riff/Endian.h"

namespace Kivo::RIFF {

namespace {

// Fills exactly 16 bytes. ReadFields loads the same fields from the same offsets, so the two must
// change together.
void StoreFormat(uint8_t* out, const CWaveFmt& f)
{
    StoreLE16(out, f.m_formatCode);
    StoreLE16(out + 2, f.m_channels);
    StoreLE32(out + 4, f.m_sampleRate);
    StoreLE32(out + 8, f.m_bytesPerSecond);
    StoreLE16(out + 12, f.m_blockAlign);
    StoreLE16(out + 14, f.m_bitsPerSample);
}

}  // namespace

// 'fmt '

CWaveFmt::CWaveFmt(CMedia* parent) : CChunk(1, parent)
{
    ReadFields();
}

CWaveFmt::CWaveFmt(CMedia* parent, int channels, int bytesPerSample, uint32_t sampleRate, int formatCode)
    : CChunk(1, parent, kIdFmt)
{
    m_formatCode = static_cast<uint16_t>(formatCode);
    m_channels = static_cast<uint16_t>(channels);
    m_sampleRate = sampleRate;
    // Stereo with 2 bytes per sample at 44100 Hz gives a block align of 4, 176400 bytes per second
    // and 16 bits.
    m_bytesPerSecond = static_cast<uint32_t>(channels * bytesPerSample) * sampleRate;
    m_blockAlign = static_cast<uint16_t>(channels * bytesPerSample);
    m_bitsPerSample = static_cast<uint16_t>(8 * bytesPerSample);
    uint8_t bytes[16];
    StoreFormat(bytes, *this);
    // A failed body write also marks the chunk incomplete, which is how CreateChunks learns of it.
    if (m_headerComplete)
        m_headerComplete = WritePadded(bytes, 16, 0) == 16;
}

void CWaveFmt::ReadFields()
{
    uint8_t bytes[16] = {};
    StoreFormat(bytes, *this);  // defaults for the fields a short chunk does not hold
    // Bytes beyond the first 16 of a longer chunk are not interpreted.
    int64_t want = std::min<int64_t>(GetDataSize(), 16);
    SeekAbs(m_start + 8);
    if (m_headerComplete && want > 0)
        Read(bytes, want);
    m_formatCode = LoadLE16(bytes);
    m_channels = LoadLE16(bytes + 2);
    m_sampleRate = LoadLE32(bytes + 4);
    m_bytesPerSecond = LoadLE32(bytes + 8);
    m_blockAlign = LoadLE16(bytes + 12);
    m_bitsPerSample = LoadLE16(bytes + 14);
}

bool CWaveFmt::ReadHeader(CMedia* parent)
{
    CChunk::ReadHeader(parent);
    ReadFields();
    return m_headerComplete;
}

bool CWaveFmt::WriteHeader(CMedia* parent)
{
    // With the extent at 0 no existing bytes count as this chunk's own, so WriteOrInsert inserts
    // instead of overwriting what the new parent holds there.
    m_extent = 0;
    if (!CChunk::WriteHeader(parent))
        return false;
    uint8_t bytes[16];
    StoreFormat(bytes, *this);
    m_headerComplete = WritePadded(bytes, 16, 0) == 16;
    return m_headerComplete;
}

// 'data'

CWaveData::CWaveData(CMedia* parent) : CChunk(1, parent)
{
    // Leaves the position at the chunk's end, so a reader must seek before its first read, as
    // CWaveFile does with SeekFrame(0).
    SeekAbs(m_start + m_extent);
}

// The unnamed int only tells this creating constructor from the one that reads an existing chunk.
CWaveData::CWaveData(CMedia* parent, int) : CChunk(1, parent, kIdData) {}

bool CWaveData::ReadHeader(CMedia* parent)
{
    CChunk::ReadHeader(parent);
    SeekAbs(m_start + m_extent);
    return m_headerComplete;
}

bool CWaveData::WriteHeader(CMedia* parent)
{
    // The header is inserted, then as many zero bytes as the data size (and a pad byte).
    int64_t size = GetDataSize();
    m_extent = 0;
    if (!CChunk::WriteHeader(parent))
        return false;
    const uint8_t zeros[4096] = {};
    int64_t left = size;
    while (left > 0) {
        // A size of 10000 is written as 4096, 4096 and 1808 bytes.
        int64_t n = std::min<int64_t>(left, sizeof zeros);
        if (WriteOrInsert(zeros, n) != n)
            return m_headerComplete = false;
        left -= n;
    }
    // RIFF chunks are aligned to even offsets, so odd data is followed by one byte outside its
    // size.
    if (size & 1)
        WriteOrInsert(zeros, 1);
    return true;
}

// "WAVE" form

CWave::CWave(CMedia* parent) : CSampleForm(1, parent)
{
    if (!IsContainerId(m_id) || m_formType != kIdWave) {
        m_errorText = wxString::Format("Format is not supported. Expected '%s', got '%s'.", "WAVE",
                                       FourCCToString(m_formType));
        m_status = 2;
        return;
    }
    Scan();
}

CWave::CWave(CMedia* parent, int channels, int bytesPerSample, uint32_t sampleRate, int formatCode)
    : CSampleForm(1, parent, kIdWave, kIdRIFF)
{
    m_status = 0;
    m_errorText.clear();
    // The header is tested first, so no chunks are created in a form that could not be written.
    if (!m_headerComplete || !CreateChunks(channels, bytesPerSample, sampleRate, formatCode)) {
        m_status = 1;
        m_errorText = "Could not write file.";
    }
}

CWave::~CWave()
{
    delete m_fmt;
    delete m_data;
}

bool CWave::CreateChunks(int channels, int bytesPerSample, uint32_t sampleRate, int formatCode)
{
    delete m_fmt;
    delete m_data;
    // A chunk attaches at its parent's current position, so the form must stand at its end.
    // Writing the format chunk then advances the form, which places the data chunk right behind
    // it.
    SeekEnd();
    m_fmt = new CWaveFmt(this, channels, bytesPerSample, sampleRate, formatCode);
    m_data = new CWaveData(this, 0);
    // WriteFrames returns 0 until m_format is readable, so it is filled as soon as the format
    // chunk exists.
    UpdateSampleFormat();
    return m_fmt->IsHeaderComplete() && m_data->IsHeaderComplete();
}

bool CWave::ReadHeader(CMedia* parent)
{
    CForm::ReadHeader(parent);
    delete m_fmt;
    delete m_data;
    // Scan fills only null pointers, so stale ones would keep it from picking up the chunks of the
    // new header.
    m_fmt = nullptr;
    m_data = nullptr;
    m_status = 5;
    m_errorText = "Unknown";
    if (!IsContainerId(m_id) || m_formType != kIdWave) {
        m_errorText = wxString::Format("Format is not supported. Expected '%s', got '%s'.", "WAVE",
                                       FourCCToString(m_formType));
        m_status = 2;
        return false;
    }
    Scan();
    return m_status == 0;
}

bool CWave::WriteHeader(CMedia* parent)
{
    return CForm::WriteHeader(parent);
}

void CWave::Scan()
{
    m_status = 0;
    for (auto it = begin(); it != end(); ++it) {
        FourCC id = (*it)->GetId();
        // The first chunk of each kind wins and later duplicates are passed over. SeekToCurrent
        // comes first because the new object takes its start from the parent's position.
        if (id == kIdFmt && !m_fmt)
            m_fmt = new CWaveFmt(it.SeekToCurrent());
        else if (id == kIdData && !m_data)
            m_data = new CWaveData(it.SeekToCurrent());
    }
    if (!m_fmt || !m_data) {
        m_errorText = "Did not find both kIdFmt and kIdData chunks.";
        m_status = 2;
        return;
    }
    if (m_fmt->m_formatCode != FormatCode_kPCM && m_fmt->m_formatCode != FormatCode_kIEEE_FLOAT) {
        m_errorText = "Audio format was not FormatCode_kPCM or FormatCode_kIEEE_FLOAT which is required.";
        m_status = 2;
        return;
    }
    UpdateSampleFormat();
    // Two channels of 16 bits pass with a block align of 4 and are refused with 6.
    if (!m_format.IsReadable()) {
        // Zero channels, a block align other than channels x sample size, or a width
        // without a conversion: refused before any frame arithmetic.
        m_errorText = wxString::Format("Sample format is not supported: %d channels, %d bits, block align %d.",
                                       int(m_fmt->m_channels), int(m_fmt->m_bitsPerSample),
                                       int(m_fmt->m_blockAlign));
        m_status = 2;
    }
}

void CWave::UpdateSampleFormat()
{
    m_format = SSampleFormat();
    if (!m_fmt)
        return;
    m_format.channels = m_fmt->m_channels;
    m_format.bits = m_fmt->m_bitsPerSample;
    m_format.bytesPerFrame = m_fmt->m_blockAlign;
    m_format.isFloat = m_fmt->m_formatCode == FormatCode_kIEEE_FLOAT;
    m_format.bigEndian = false;
    m_format.unsigned8 = true;
    // Zero bits make IsReadable false, which stops reads and writes alike.
    if (m_fmt->m_formatCode != FormatCode_kPCM && m_fmt->m_formatCode != FormatCode_kIEEE_FLOAT)
        m_format.bits = 0;  // nothing decodes
}

int32_t CWave::GetFrameCount() const
{
    if (!m_data || !m_fmt || m_fmt->m_blockAlign == 0)
        return 0;
    // A trailing partial frame is not counted: 403 bytes at 4 per frame give 100. The cap keeps
    // the cast in range for very large files.
    return static_cast<int32_t>(std::min<int64_t>(m_data->GetDataSize() / m_fmt->m_blockAlign, INT32_MAX));
}

// Returns bytes, not frames; CSafeWaveFile compares the result with the byte count it expects.
int64_t CWave::WriteFrames(const void* frames, int32_t frameCount)
{
    if (!m_data || frameCount <= 0 || !m_format.IsReadable())
        return 0;
    // Pad 0 keeps successive calls contiguous, since a pad byte after an odd block would land
    // between samples.
    return m_data->WritePadded(frames, int64_t(frameCount) * m_format.bytesPerFrame, 0);
}

// File

CWaveFile::CWaveFile(const wxString& path, const char* mode) : CFile(path, mode), m_fileName(path)
{
    if (!IsOpened()) {
        m_status = 1;
        m_errorText = "Could not open file: " + GetLastErrorText();
        return;
    }
    // The wave's window starts wherever the file stands, so the file goes to 0 before CWave is
    // built.
    SeekAbs(0);
    TakeWave(new (std::nothrow) CWave(this));
    if (IsOk())
        m_wave->SeekFrame(0);
}

CWaveFile::CWaveFile(const wxString& path, int channels, int bytesPerSample, uint32_t sampleRate, int formatCode)
    : CFile(path, "w+b"), m_fileName(path)
{
    if (!IsOpened()) {
        m_status = 1;
        m_errorText = "Could not open file: " + GetLastErrorText();
        return;
    }
    SeekAbs(0);
    TakeWave(new (std::nothrow) CWave(this, channels, bytesPerSample, sampleRate, formatCode));
}

CWaveFile::~CWaveFile()
{
    // This runs before the CFile base is destroyed, so the wave's parent is still there while its
    // chunks are deleted.
    delete m_wave;
}

// Takes ownership of wave, which is null when the nothrow allocation failed. Status and text are
// copied from it once, here.
void CWaveFile::TakeWave(CWave* wave)
{
    m_wave = wave;
    if (!m_wave) {
        m_status = 6;
        m_errorText = "Unable to allocate memory";
        return;
    }
    m_status = m_wave->GetStatus();
    m_errorText = m_wave->GetErrorText();
}

int64_t CWaveFile::WriteFrames(const void* frames, int32_t frameCount)
{
    return m_wave ? m_wave->WriteFrames(frames, frameCount) : 0;
}

int32_t CWaveFile::ReadFrames(void* buffer, int32_t frameCount)
{
    return m_wave ? m_wave->ReadFrames(buffer, frameCount) : 0;
}

bool CWaveFile::AppendChunk(CChunk& chunk)
{
    return m_wave && m_wave->Append(chunk);
}

bool CWaveFile::PrependChunk(CChunk& chunk)
{
    if (!m_wave)
        return false;
    // The chunks behind the new one move; read the wave again so its chunk objects
    // follow, and keep the data position.
    int32_t frame = m_wave->TellFrame();
    bool ok = m_wave->Prepend(chunk);
    // ReadHeader attaches the wave at the file's current position, hence the seek to 0. It runs
    // whether or not Prepend succeeded.
    SeekAbs(0);
    m_wave->ReadHeader(this);
    // A frame number survives the move where a byte offset would not: if the data shifts by 20
    // bytes, frame 50 is still frame 50.
    m_wave->SeekFrame(frame);
    return ok;
}

}  // namespace Kivo::RIFF

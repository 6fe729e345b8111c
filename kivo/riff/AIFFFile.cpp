/*
 * Turns an AIFF form into one format chunk and one sample chunk, from which CSampleForm can serve
 * frames. Construction and ReadHeader both read the form header first, and Scan then walks the
 * children and rebuilds the two wanted ones as typed chunks. IsOk and GetFrameCount rest on what
 * Scan stored, so they report failure and 0 until both chunks were found. The byte order 0 handed
 * to the base constructors selects big-endian sizes.
 */
#include "kivo/riff/AIFFFile.h"

#include <algorithm>
#include <climits>

#include "kivo/riff/Endian.h"

namespace Kivo::RIFF {

namespace {
constexpr FourCC kFormTypeAIFF = MakeFourCC("AIFF");
}

uint32_t SampleRateFromExtended(const uint8_t (&bytes)[10])
{
    uint32_t m = LoadBE32(bytes + 2);
    // For 44100 Hz the low exponent byte is 0x0E and the top mantissa word 0xAC440000: s is 16,
    // and the shift leaves 0xAC44, which is 44100.
    unsigned s = (30u - bytes[1]) & 0xFFu;
    uint32_t last = 0;
    // Shifting a 32-bit value by 32 or more is undefined in C++, so these cases are handled apart;
    // at exactly 32 the top bit still counts for rounding.
    if (s >= 32) {
        last = s == 32 ? (m >> 31) : 0;
        m = 0;
    } else if (s > 0) {
        last = (m >> (s - 1)) & 1u;
        m >>= s;
    }
    return m + last;
}

// 'COMM'

CChunkComm::CChunkComm(CMedia* parent) : CChunk(0, parent)
{
    ReadFields();
}

void CChunkComm::ReadFields()
{
    uint8_t bytes[18] = {};
    int64_t want = std::min<int64_t>(GetDataSize(), 18);
    SeekAbs(m_start + 8);
    if (m_headerComplete && want > 0)
        Read(bytes, want);
    m_channels = static_cast<int16_t>(LoadBE16(bytes));
    m_frameCount = LoadBE32(bytes + 2);
    m_sampleSize = static_cast<int16_t>(LoadBE16(bytes + 6));
    std::copy(bytes + 8, bytes + 18, m_rate80);
    m_sampleRate = SampleRateFromExtended(m_rate80);
}

bool CChunkComm::ReadHeader(CMedia* parent)
{
    CChunk::ReadHeader(parent);
    ReadFields();
    return m_headerComplete;
}

// 'SSND'

CChunkSnd::CChunkSnd(CMedia* parent) : CChunk(0, parent)
{
    ReadFields();
}

void CChunkSnd::ReadFields()
{
    uint8_t bytes[8] = {};
    int64_t want = std::min<int64_t>(GetDataSize(), 8);
    SeekAbs(m_start + 8);
    if (m_headerComplete && want > 0)
        Read(bytes, want);
    m_offset = LoadBE32(bytes);
    m_blockSize = LoadBE32(bytes + 4);
}

bool CChunkSnd::ReadHeader(CMedia* parent)
{
    CChunk::ReadHeader(parent);
    ReadFields();
    return m_headerComplete;
}

bool CChunkSnd::Seek(int64_t position)
{
    // The 8 skips the offset and block size fields, which the base class counts as data.
    return CChunk::Seek(8 + int64_t(m_offset) + position);
}

int64_t CChunkSnd::Tell() const
{
    return CChunk::Tell() - 8 - int64_t(m_offset);
}

int64_t CChunkSnd::GetSampleBytes() const
{
    return std::max<int64_t>(GetDataSize() - 8 - int64_t(m_offset), 0);
}

// "AIFF" form

CAIFF::CAIFF(CMedia* parent) : CSampleForm(0, parent)
{
    if (m_headerComplete && m_formType == kFormTypeAIFF)
        Scan();
}

CAIFF::~CAIFF()
{
    delete m_comm;
    delete m_snd;
}

bool CAIFF::ReadHeader(CMedia* parent)
{
    CForm::ReadHeader(parent);
    // Scan fills only null pointers, so the old chunks must go before the form is scanned again.
    delete m_comm;
    delete m_snd;
    m_comm = nullptr;
    m_snd = nullptr;
    m_format = SSampleFormat();
    if (m_headerComplete && m_formType == kFormTypeAIFF)
        Scan();
    return IsOk();
}

void CAIFF::Scan()
{
    for (auto it = begin(); it != end(); ++it) {
        FourCC id = (*it)->GetId();
        // The first chunk of each kind wins and later duplicates are ignored. SeekToCurrent puts
        // the form back at the header that the plain child has already read, so the typed chunk
        // can read it again.
        if (id == kIdSsnd && !m_snd)
            m_snd = new CChunkSnd(it.SeekToCurrent());
        else if (id == kIdComm && !m_comm)
            m_comm = new CChunkComm(it.SeekToCurrent());
    }
    if (m_comm) {
        m_format.channels = m_comm->m_channels;
        m_format.bits = m_comm->m_sampleSize;
        m_format.bytesPerFrame = GetBytesPerFrame();
        m_format.isFloat = false;
        m_format.bigEndian = true;
        m_format.unsigned8 = false;
    }
}

bool CAIFF::IsOk() const
{
    // Zero channels and widths without a conversion are refused here, before any frame
    // arithmetic divides by them.
    return m_comm && m_snd && m_format.IsReadable();
}

int32_t CAIFF::GetFrameCount() const
{
    if (!m_comm || !m_snd || m_format.bytesPerFrame <= 0)
        return 0;
    // With 4 bytes per frame, 1000 sample bytes and 300 declared frames, held is 250 and 250 is
    // returned.
    int64_t held = m_snd->GetSampleBytes() / m_format.bytesPerFrame;
    return static_cast<int32_t>(std::min<int64_t>({int64_t(m_comm->m_frameCount), held, INT32_MAX}));
}

// File

CAIFFFile::CAIFFFile(const wxString& path, const char* mode) : CFile(path, mode), m_fileName(path)
{
    if (!IsOpened())
        return;
    SeekAbs(0);
    m_form = new CAIFF(this);
    if (m_form->IsOk())
        m_form->SeekFrame(0);
}

CAIFFFile::~CAIFFFile()
{
    // The form goes first, while the base class still has the file open.
    delete m_form;
}

}  // namespace Kivo::RIFF

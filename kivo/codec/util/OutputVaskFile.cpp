/*
 * Streams payload blocks into a container output obtained from a replaceable factory, folding a
 * CRC-32 over them while they arrive in sequence. Changes to bytes already written are queued and
 * applied at closing, where the CRC is corrected arithmetically instead of being computed again.
 * The first failure sticks: later blocks are refused, and closing still releases the output but
 * reports false. A replacement factory must be installed before the stream is constructed, since
 * the constructor calls it once.
 */
#include "kivo/codec/util/OutputVaskFile.h"

#include <algorithm>

#include "kivo/filestream/DUZOFileOutputStream.h"
#include "tumo/CRC.h"

namespace Kivo::Codec::Util {

namespace {

class CFileContainerOutput : public IContainerOutput {
public:
    CFileContainerOutput(const wxString& path, Kivo::FileStream::CMetaData& meta) : m_stream(path, &meta, 1) {}
    bool IsOpen() const override { return m_stream.IsOk() && m_stream.GetStatus() == 0; }
    bool Seek(int64_t position) override { return m_stream.Seek(position) == position; }
    bool Write(const uint8_t* bytes, size_t count) override
    {
        m_stream.Write(bytes, count);
        return m_stream.LastWrite() == count;
    }
    void SetPayloadCRC(uint32_t crc) override { m_stream.SetPayloadCRC(crc); }
    void StartWriteBack() override { m_stream.StartWriteBack(); }
    bool Close() override { return m_stream.Close(); }
    int GetSystemError() const override { return m_stream.GetSystemError(); }

private:
    Kivo::FileStream::DUZOFileOutputStream m_stream;
};

constexpr uint32_t kCrcPolynomial = 0xEDB88320u;
// The system is asked to start writing back after every this many bytes.
constexpr int64_t kWriteBackStep = 1 << 20;

// a x b modulo the CRC-32 polynomial, both in the reflected bit order.
uint32_t MultiplyModP(uint32_t a, uint32_t b)
{
    // Bit 31 stands for x^0, so a is walked from its lowest power up while b is multiplied by x
    // each step. A bit shifted out at the right is x^32, which the polynomial folds back in.
    uint32_t product = 0;
    for (uint32_t m = 1u << 31; m != 0 && a != 0; m >>= 1) {
        if (a & m) {
            product ^= b;
            a ^= m;
        }
        b = (b & 1) ? (b >> 1) ^ kCrcPolynomial : b >> 1;
    }
    return product;
}

// x^(8 n) modulo the polynomial: what n zero bytes do to a register.
uint32_t ZeroBytesOperator(uint64_t n)
{
    uint32_t result = 1u << 31;  // x^0
    uint32_t square = 1u << 23;  // x^8
    // Square and multiply: n = 5 is binary 101, so x^8 and x^32 are multiplied to x^40.
    for (; n != 0; n >>= 1) {
        if (n & 1)
            result = MultiplyModP(square, result);
        square = MultiplyModP(square, square);
    }
    return result;
}

// The CRC-32 of a payload of `length` bytes after count bytes at position changed from
// before to after: CRCs of equal lengths differ by the register-0 CRC of their difference.
uint32_t CorrectCRC(uint32_t crc, int64_t length, int64_t position, const uint8_t* before, const uint8_t* after,
                    size_t count)
{
    // Bytes before the change differ by zero and leave a zero register at zero, so the fold starts
    // at the change. The unchanged bytes after it still shift the difference: length 100, position
    // 10 and count 4 leave 86.
    uint32_t diff = 0;
    for (size_t i = 0; i < count; ++i) {
        diff ^= static_cast<uint8_t>(before[i] ^ after[i]);
        for (int bit = 0; bit < 8; ++bit)
            diff = (diff & 1) ? (diff >> 1) ^ kCrcPolynomial : diff >> 1;
    }
    const int64_t following = length - position - static_cast<int64_t>(count);
    return crc ^ MultiplyModP(ZeroBytesOperator(static_cast<uint64_t>(std::max<int64_t>(following, 0))), diff);
}

ContainerOutputFactory& Factory()
{
    static ContainerOutputFactory factory = CreateFileContainerOutput;
    return factory;
}

}  // namespace

std::unique_ptr<IContainerOutput> CreateFileContainerOutput(const wxString& path, Kivo::FileStream::CMetaData& meta)
{
    return std::make_unique<CFileContainerOutput>(path, meta);
}

CScopedContainerOutputFactory::CScopedContainerOutputFactory(ContainerOutputFactory factory)
    : m_previous(std::move(Factory()))
{
    // Nested scopes must end in reverse order to restore the right factory.
    Factory() = std::move(factory);
}

CScopedContainerOutputFactory::~CScopedContainerOutputFactory()
{
    Factory() = std::move(m_previous);
}

DUzoOutputVaskFile::DUzoOutputVaskFile(const wxString& path, const char* typeTag, int32_t contentVersion,
                                       int32_t categoryCode)
    : m_contentVersion(contentVersion),
      m_categoryCode(categoryCode),
      m_meta(std::make_unique<Kivo::FileStream::CMetaData>()),
      m_crc(std::make_unique<Tumo::CRC::CCRC32>()),
      m_nextWriteBack(kWriteBackStep)
{
    m_meta->SetType(Kivo::FileStream::CTag(typeTag));
    m_meta->SetBank(-1);
    m_meta->SetLocation(-1);
    m_meta->SetCategory(categoryCode);
    m_meta->SetVersion(contentVersion);
    m_output = Factory()(path, *m_meta);
}

DUzoOutputVaskFile::~DUzoOutputVaskFile()
{
    // Must happen here: once this destructor has finished, a virtual call no longer reaches this
    // class's WriteBlock.
    Close();
}

int32_t DUzoOutputVaskFile::Flush()
{
    if (!m_closed && IsOpen() && !m_failed)
        WriteBack();
    return static_cast<int32_t>(m_length);
}

void DUzoOutputVaskFile::WriteBlock(const uint8_t* bytes, int32_t length, int32_t position)
{
    if (m_closed || !IsOpen() || m_failed) {
        m_failed = true;
        return;
    }
    if (!m_output->Seek(position) || !m_output->Write(bytes, static_cast<size_t>(length))) {
        m_failed = true;
        return;
    }
    m_length = std::max<int64_t>(m_length, int64_t(position) + length);
    // The next mark counts from the length reached: crossing at 1,500,000 bytes sets it to
    // 2,548,576.
    if (m_length >= m_nextWriteBack) {
        m_output->StartWriteBack();
        m_nextWriteBack = m_length + kWriteBackStep;
    }
    // One gap or repeated position ends the folding for good, because the register cannot take
    // bytes out of sequence.
    if (m_crcInOrder && position == m_crcEnd) {
        m_crc->Update(bytes, static_cast<size_t>(length));
        m_crcEnd += length;
    } else {
        m_crcInOrder = false;
    }
}

void DUzoOutputVaskFile::Rewrite(int32_t position, const uint8_t* before, const uint8_t* after, int32_t count)
{
    if (count <= 0)
        return;
    // Both runs are copied because the caller's buffers need not last until Close.
    m_rewrites.push_back({position, std::vector<uint8_t>(before, before + count),
                          std::vector<uint8_t>(after, after + count)});
}

void DUzoOutputVaskFile::ApplyRewrites()
{
    // The folded CRC is that of the payload as first written: correct it by each change.
    uint32_t crc = m_crc->GetValue();
    for (const SRewrite& r : m_rewrites) {
        const int64_t end = int64_t(r.position) + int64_t(r.after.size());
        // Goes to the output directly, so neither the length nor the in-order flag changes. Each
        // before must match what the payload holds at its turn, earlier changes included.
        if (r.position < 0 || end > m_length || !m_output->Seek(r.position) ||
            !m_output->Write(r.after.data(), r.after.size())) {
            m_failed = true;
            return;
        }
        crc = CorrectCRC(crc, m_crcEnd, r.position, r.before.data(), r.after.data(), r.after.size());
    }
    m_rewrites.clear();
    if (m_crcInOrder && m_crcEnd == m_length)
        m_output->SetPayloadCRC(crc == 0xFFFFFFFFu ? 0 : crc);
}

int32_t DUzoOutputVaskFile::ReadBlock(int32_t, int32_t, uint8_t*)
{
    return 0;
}

bool DUzoOutputVaskFile::Close()
{
    if (m_closed)
        return !m_failed;
    if (IsOpen()) {
        // The last block must precede the changes, which are checked against the final length, and
        // m_closed must still be false or WriteBlock would refuse it.
        WriteBack();
        if (!m_failed)
            ApplyRewrites();
        if (!m_output->Close())
            m_failed = true;
    } else {
        m_failed = true;
    }
    m_closed = true;
    // Read before the output is released, as GetSystemError answers from this copy afterwards.
    if (m_output)
        m_systemError = m_output->GetSystemError();
    m_output.reset();
    return !m_failed;
}

}  // namespace Kivo::Codec::Util

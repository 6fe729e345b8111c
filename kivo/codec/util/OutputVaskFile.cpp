#include "kivo/codec/util/OutputVaskFile.h"

#include <algorithm>

#include "kivo/filestream/DUZOFileOutputStream.h"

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
    bool Close() override { return m_stream.Close(); }

private:
    Kivo::FileStream::DUZOFileOutputStream m_stream;
};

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
      m_meta(std::make_unique<Kivo::FileStream::CMetaData>())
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
    Close();
}

int32_t DUzoOutputVaskFile::Flush()
{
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
        WriteBack();
        if (!m_output->Close())
            m_failed = true;
    } else {
        m_failed = true;
    }
    m_closed = true;
    m_output.reset();
    return !m_failed;
}

}  // namespace Kivo::Codec::Util

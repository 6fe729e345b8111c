#include "kivo/codec/util/InputVaskFile.h"

namespace Kivo::Codec::Util {

DUzoInputVaskFile::DUzoInputVaskFile(const wxString& path)
    : m_meta(std::make_unique<Kivo::FileStream::CMetaData>()),
      m_stream(std::make_unique<Kivo::FileStream::DUZOFileInputStream>(path, m_meta.get(), false))
{
}

DUzoInputVaskFile::~DUzoInputVaskFile() = default;

bool DUzoInputVaskFile::IsOpen() const
{
    return m_stream && m_stream->IsOk() && m_stream->GetStatus() == 0;
}

int64_t DUzoInputVaskFile::GetLength() const
{
    return m_stream ? m_stream->GetLength() : 0;
}

uint64_t DUzoInputVaskFile::Read(void* buffer, uint64_t count)
{
    if (!IsOpen() || count == 0)
        return 0;
    m_stream->Read(buffer, count);
    return m_stream->LastRead();
}

}  // namespace Kivo::Codec::Util

#include "kivo/filestream/OpenFileInputStream.h"

#include "kivo/filestream/BinHeader.h"
#include "kivo/filestream/DUZOFileInputStream.h"
#include "kivo/filestream/FileTypes.h"
#include "kivo/filestream/VSPFileInputStream.h"

namespace Kivo::FileStream {

namespace {

enum class EShape { Plain, Container, Package };

// Looks at the first bytes of the open file to see what it is: 0 with the shape, or the
// plain stream's failure. The file is handed back either way.
int32_t Probe(const wxString& path, std::unique_ptr<CFileReadStream>& file, EShape* shape)
{
    // No metadata: the probe only looks at the first bytes.
    CVaskFileInputStream probe(path, nullptr, std::move(file));
    int32_t result = probe.GetStatus();
    if (result == kResultOk) {
        if (IsBinFile(probe))
            *shape = EShape::Container;
        else if (IsVSPFile(probe))
            *shape = EShape::Package;
        else
            *shape = EShape::Plain;
    }
    file = probe.ReleaseFile();
    return result;
}

}  // namespace

int32_t UpdateMetaData(CVaskFileInputStreamBase& stream, CMetaData& meta, IConvert* converter)
{
    int32_t result = kResultOk;
    const CTag& type = meta.GetType();
    if (stream.GetStreamKind() == kStreamContainer && (type == CTag(kExtVsp) || type == CTag(kExtVpno))) {
        int32_t bank = 0;
        result = ReadVSPBank(stream, &bank);
        if (result == kResultOk)
            meta.SetBank(bank);
        if (meta.GetVersion() == -1) {
            int32_t version = 0;
            result = ReadVSPVersion(stream, &version);
            if (result == kResultOk)
                meta.SetVersion(version);
        }
    }
    IConvert* conv = converter ? converter : IConvert::GetDefault();
    int32_t newBank = 0;
    int32_t newLocation = 0;
    if (conv->Convert(meta.GetType(), stream.GetStreamKind(), meta.GetCategory(), meta.GetBank(),
                      meta.GetLocation(), &newBank, &newLocation) == 0) {
        meta.SetBank(newBank);
        meta.SetLocation(newLocation);
    }
    return result;
}

int32_t OpenFileInputStream(const wxString& path, Stream::IInput** stream, CMetaData& meta,
                            IConvert* converter, bool skipChecksum)
{
    // One open for probe and stream: the stream starts over at position 0 on the same file.
    std::unique_ptr<CFileReadStream> file = CVaskFileInputStreamBase::OpenFile(path);
    EShape shape = EShape::Plain;
    if (const int32_t r = Probe(path, file, &shape); r != kResultOk)
        return r;
    CVaskFileInputStreamBase* s = nullptr;
    switch (shape) {
    case EShape::Container: s = new DUZOFileInputStream(path, &meta, skipChecksum, std::move(file)); break;
    case EShape::Package: s = new CVSPFileInputStream(path, &meta, skipChecksum, std::move(file)); break;
    case EShape::Plain: s = new CVaskFileInputStream(path, &meta, std::move(file)); break;
    }
    *stream = s;
    if (s->GetStatus() != kResultOk)
        return s->GetStatus();
    return UpdateMetaData(*s, meta, converter);
}

}  // namespace Kivo::FileStream

/*
 * Copies the format and the library flag from a bundle built on the path; both are written even
 * when format 0 makes the answer false.
 */
#include "kivo/transcode/SampleFilePeek.h"

#include "kivo/codec/util/DecodeBundle.h"

namespace Kivo::Transcode {

bool CSampleFilePeek::Peek(const wxString& path, Kivo::Product::SSampleFilePeek& out)
{
    const Kivo::Codec::Util::CPeekBundle peek(path);
    out.m_format = peek.GetVersion().format;
    out.m_factoryLibrary = peek.IsFactoryLibrary();
    return out.m_format != 0;
}

}  // namespace Kivo::Transcode

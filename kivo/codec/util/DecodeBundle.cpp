/*
 * Runs a file's decode in two steps, headers at once and strokes as jobs whose end leads to
 * FinishDecode, or reads just the headers for a peek.
 */
#include "kivo/codec/util/DecodeBundle.h"

#include "kivo/codec/util/DecodeResult.h"

namespace Kivo::Codec::Util {

CDecodeBundle::CDecodeBundle(const wxString& inputPath, INotifyDecode* notify)
    : CDecodeMultiThreaded(inputPath, notify)
{
}

int32_t CDecodeBundle::Decode(VR1::SSmpFile& record, EncodeItemList& items)
{
    // ReadHeaderStep begins with DropRun, which would destroy the decoder and jobs still in use.
    if (IsRunning())
        return kDecodeFailed;
    const int32_t rc = ReadHeaderStep(record);
    if (rc != kDecodeSucceeded)
        return rc;
    return StartStrokeJobs(items);
}

int32_t CDecodeBundle::FinishDecode(DUzoStream& content, VR1::SSmpFile& record)
{
    CSmpDecode* decoder = GetDecoder();
    if (!decoder)
        return kDecodeFailed;
    try {
        decoder->Finish(content, record);
    } catch (CSmpDecode::EException e) {
        return DecodeExceptionResult(e);
    } catch (...) {
        return kDecodeFailed;
    }
    return kDecodeSucceeded;
}

CPeekBundle::CPeekBundle(const wxString& inputPath) : CDecodeMultiThreaded(inputPath, &GetEmptyDecodeNotify())
{
    VR1::SSmpFile record;
    // MapResult turns damaged headers into success here, so the flag comes from whatever was read;
    // an unopened file leaves it false.
    if (ReadHeaderStep(record) == kDecodeSucceeded)
        m_factoryLibrary = (record.m_flags & 1) != 0;
    // Only the version and the flag are kept.
    DropRun();
}

// Required by the base class; a peek starts no jobs that could lead here.
int32_t CPeekBundle::FinishDecode(DUzoStream&, VR1::SSmpFile&)
{
    return kDecodeUnknownError;
}

}  // namespace Kivo::Codec::Util

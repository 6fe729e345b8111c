#pragma once
// The full decode of one sample file, and the peek that reads only its header sections.

#include <cstdint>

#include "kivo/codec/util/DecodeMultiThreaded.h"

namespace Kivo::Codec::Util {

class CDecodeBundle : public CDecodeMultiThreaded {
public:
    CDecodeBundle(const wxString& inputPath, INotifyDecode* notify);

    // Reads the file and its header sections into the record and starts one job per map
    // stroke. 0 when started: OnDecodeFinished follows once, from the event loop, and on
    // success the decoded strokes were appended to the items in map order first. Else the
    // result code, and nothing follows. The record and the items must outlive the report.
    int32_t Decode(VR1::SSmpFile& record, EncodeItemList& items);

protected:
    int32_t FinishDecode(DUzoStream& content, VR1::SSmpFile& record) override;
    int32_t MapResult(int32_t code) override { return code; }
};

// Probes a file's format and its factory-library flag at construction; starts no job.
class CPeekBundle : public CDecodeMultiThreaded {
public:
    explicit CPeekBundle(const wxString& inputPath);

    // Format 0 when the file could not be opened or holds no known format.
    bool IsFactoryLibrary() const { return m_factoryLibrary; }

protected:
    int32_t FinishDecode(DUzoStream&, VR1::SSmpFile&) override;
    // Damaged header sections still leave the probed version and what was read before.
    int32_t MapResult(int32_t) override { return 0; }

private:
    bool m_factoryLibrary = false;
};

}  // namespace Kivo::Codec::Util

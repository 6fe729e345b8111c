#pragma once
// The encoder and decoder interfaces that the coding jobs drive, and the no-op coders.

#include <cstdint>

#include "kivo/codec/CodecTypes.h"

namespace Kivo::Codec {

class CSmpStream;
namespace VR1 {
struct SSmpFile;
struct SStrokeSettings;
}  // namespace VR1

class CSmpEncode {
public:
    enum EException : int32_t {
        FailedToExpand = 0,
        BandwidthTooLow = 1,
        Cancelled = 2,
        InvalidLoopSettings = 3,
        StartTooShort = 4,
        UnknownStroke = 5,
        // A playback rate or gain word that does not fit its field in the stroke section.
        SettingOutOfRange = 6,
    };
    virtual ~CSmpEncode() = default;
    virtual void BuildHeaderSections(VR1::SSmpFile& input) = 0;
    virtual void EncodeStroke(const VR1::SStrokeSettings& settings, CSmpStream& stream) = 0;
    virtual void Finish(DUzoStream& output) = 0;
};

class CSmpDecode {
public:
    enum EException : int32_t { Unreadable = 19 };
    virtual ~CSmpDecode() = default;
    virtual void ReadHeaderSections(DUzoStream& input, VR1::SSmpFile& output) = 0;
    virtual void DecodeStroke(int32_t strokeId, DUzoStream& input, VR1::SStrokeSettings& settings,
                              CSmpStream& output) = 0;
    virtual void Finish(DUzoStream& input, VR1::SSmpFile& output) = 0;
};

namespace Void {
class CEncode : public CSmpEncode {
public:
    void BuildHeaderSections(VR1::SSmpFile&) override {}
    void EncodeStroke(const VR1::SStrokeSettings&, CSmpStream&) override {}
    void Finish(DUzoStream&) override {}
};

class CDecode : public CSmpDecode {
public:
    void ReadHeaderSections(DUzoStream&, VR1::SSmpFile&) override {}
    void DecodeStroke(int32_t, DUzoStream&, VR1::SStrokeSettings&, CSmpStream&) override {}
    void Finish(DUzoStream&, VR1::SSmpFile&) override {}
};
}  // namespace Void

}  // namespace Kivo::Codec

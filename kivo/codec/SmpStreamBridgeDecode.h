#pragma once
// The output of one stroke's decode: a bridge stream without an application source, which
// the decoder fills through the sample-stream operations. Handed to an encode as it is, it
// gives its values as they are.

#include "kivo/codec/SmpStream.h"

namespace Kivo::Codec {

class CSmpStreamBridgeDecode : public CSmpStreamBridge {
public:
    void Load() override {}
    SSmpInfo GetInfo() override { return SSmpInfo{}; }
    void ReadFloat(float*, int32_t) override {}
};

}  // namespace Kivo::Codec

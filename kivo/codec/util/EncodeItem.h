#pragma once
// One stroke handed to the encode runner: its settings and its sample stream.

#include <memory>
#include <vector>

#include "kivo/codec/SmpFile.h"
#include "kivo/codec/SmpStream.h"

namespace Kivo::Codec::Util {

struct SEncodeItem {
    SEncodeItem(VR1::SStrokeSettings* settings, CSmpStream* input, bool owned = true)
        : m_settings(settings), m_input(input), m_owned(owned)
    {
    }
    ~SEncodeItem()
    {
        if (m_owned) {
            delete m_settings;
            delete m_input;
        }
    }
    SEncodeItem(const SEncodeItem&) = delete;
    SEncodeItem& operator=(const SEncodeItem&) = delete;

    VR1::SStrokeSettings* m_settings;
    CSmpStream* m_input;
    bool m_owned;
};

using EncodeItemList = std::vector<std::unique_ptr<SEncodeItem>>;

}  // namespace Kivo::Codec::Util

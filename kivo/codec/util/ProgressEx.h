#pragma once
// The statistics of one encode, passing the coder's texts on to a listener.

#include "kivo/codec/Progress.h"
#include "kivo/codec/util/EncodeNotify.h"

namespace Kivo::Codec::Util {

class CProgressEx : public CProgress {
public:
    explicit CProgressEx(IProgress* listener) : m_listener(listener) {}
    void SetText(const std::string& text) override
    {
        if (m_listener)
            m_listener->OnDetail(text);
    }

private:
    IProgress* m_listener;  // not owned, may be null
};

}  // namespace Kivo::Codec::Util

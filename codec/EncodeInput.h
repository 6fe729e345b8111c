#pragma once
// A stroke's rendering held in memory as encoder input.

#include <memory>
#include <stdexcept>
#include <string>

#include "audio/AStroke.h"
#include "kivo/codec/SmpStream.h"

namespace Codec {

// A project value the encode cannot take (a stroke that does not render, a gain of 0 or
// below); the text names the stroke or the instrument.
class CConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CEncodeInput : public Kivo::Codec::CSmpStreamBridge {
public:
    // Renders and loads the whole stroke at once (caller's thread), or with `deferred`
    // in Acquire (the coding thread; the stroke must then be private to this input);
    // throws CConvertError when the stroke has no readable media or its read fails.
    explicit CEncodeInput(std::shared_ptr<NAudio::CAStroke> stroke, bool deferred = false);
    ~CEncodeInput() override;

    void Acquire() override;
    // A deferred input gives back its samples and the stroke's rendering.
    void Release() override;

    // Positions are samples (frame x channels): start at the second start, the loop start,
    // end at the play end.
    Kivo::Codec::SSmpInfo GetInfo() override;
    void ReadFloat(float* buffer, int32_t frames) override;

private:
    std::shared_ptr<NAudio::CAStroke> m_stroke;
    bool m_deferred;
    bool m_loaded = false;
};

}  // namespace Codec

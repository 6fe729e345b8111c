#pragma once
// A stroke's rendering held in memory as encoder input.

#include <memory>
#include <stdexcept>
#include <string>

#include "audio/AStroke.h"
#include "audio/ProjectAudio.h"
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
    // Renders and loads the whole stroke at once (caller's thread); throws CConvertError
    // when the stroke has no readable media or its read fails.
    explicit CEncodeInput(std::shared_ptr<NAudio::CAStroke> stroke);
    // Builds the stroke's chain from the snapshot, loads its media over `media` (a buffer of
    // its own) and renders it in Acquire, on the coding thread; Release gives it all back.
    CEncodeInput(std::shared_ptr<const NAudio::CStrokeSnapshot> project, SFrameRange media);
    ~CEncodeInput() override;

    void Acquire() override;
    // A deferred input gives back its samples.
    void Release() override;

    // Positions are samples (frame x channels): start at the second start, the loop start,
    // end at the play end. A deferred input answers only inside Acquire.
    Kivo::Codec::SSmpInfo GetInfo() override;
    void ReadFloat(float* buffer, int32_t frames) override;

    // Of a deferred input: the frames of its media file it loads (set before Acquire).
    void SetMediaRange(SFrameRange media) { m_media = media; }

private:
    std::shared_ptr<NAudio::CAStroke> m_stroke;
    std::shared_ptr<const NAudio::CStrokeSnapshot> m_project;
    SFrameRange m_media;
    bool m_loaded = false;
};

}  // namespace Codec

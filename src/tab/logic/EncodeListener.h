#pragma once
// The listener of one generation of the instrument's sample file: told when the encoding
// starts and when it has ended, with the written file or the shared empty file. GUI thread.

namespace Kivo::FileManager {
class CLocalFileRef;
}

class IEncode {
public:
    virtual void OnEncodeStarted() = 0;
    // failed: the encoder or its start failed; file: the written file, or the empty file
    // when nothing was written.
    virtual void OnEncodeFinished(bool failed, const Kivo::FileManager::CLocalFileRef& file) = 0;
    virtual ~IEncode() = default;
};

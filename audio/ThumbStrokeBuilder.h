#pragma once
// Builds a stroke's overview (CAThumbStroke) on a worker thread and hands it back on the GUI
// thread, so a whole-stroke rendering never blocks the GUI thread. The worker reads a copy
// of the stroke no other thread touches (CAStroke::Clone of the shared one). One build runs
// at a time; a newer request waits for it, and only the newest request's result is handed
// back. Every call, and the callback, on the GUI thread.

#include <functional>
#include <memory>

#include "audio/RenderSettings.h"
#include "audio/ThumbStroke.h"

namespace NAudio {

class CThumbStrokeBuilder {
public:
    using TDone = std::function<void(std::shared_ptr<CAThumbStroke>)>;

    CThumbStrokeBuilder();
    // Waits until a running build has left the worker; nothing is handed back any more.
    ~CThumbStrokeBuilder();
    CThumbStrokeBuilder(const CThumbStrokeBuilder&) = delete;
    CThumbStrokeBuilder& operator=(const CThumbStrokeBuilder&) = delete;

    // The overview CAThumbStroke(copy, settings, x) would build, given to done once built.
    // Replaces an earlier request whose result has not been handed back. False when no
    // worker could be started (nothing is handed back then).
    bool Request(std::shared_ptr<CAStroke> copy, const SRenderSettings& settings, double x, TDone done);
    // The pending request's result is not handed back.
    void Cancel();
    // A request waits for its result.
    bool IsPending() const;

private:
    class CImpl;
    std::unique_ptr<CImpl> m_impl;
};

}  // namespace NAudio

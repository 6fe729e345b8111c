#pragma once
// Auditions the focused stroke of the current project as the instrument renders it, at any
// transposition, through a stroke fader: a change that alters the sound while it plays is
// rendered into the standby element on the GUI thread and handed to the fader, which
// cross-fades into it.

#include <memory>

#include "audio/AudioElement.h"
#include "audio/Player.h"
#include "audio/StrokeFader.h"

namespace NAudio {

// Passes positions on to the current target, if any. The elements always report to the
// relay: a stroke detects the end of its play only while it has a position listener, so a
// play without a graph must end too.
class CTargetRelay : public IRealTimeNotify {
public:
    void Set(IRealTimeNotify* target) { m_target.store(target, std::memory_order_release); }
    bool IsPositionShown() const override
    {
        IRealTimeNotify* t = m_target.load(std::memory_order_acquire);
        return t && t->IsPositionShown();
    }
    void ShowPosition(bool show) override
    {
        if (IRealTimeNotify* t = m_target.load(std::memory_order_acquire))
            t->ShowPosition(show);
    }
    void OnRealTimePosition(int32_t frame) override
    {
        if (IRealTimeNotify* t = m_target.load(std::memory_order_acquire))
            t->OnRealTimePosition(frame);
    }

private:
    std::atomic<IRealTimeNotify*> m_target{nullptr};
};

class CPlayerStroke : public CPlayerBase {
public:
    CPlayerStroke(Kivo::Audio::CStreamBase* stream, IPlayClient* client);
    ~CPlayerStroke() override;

    void Update(Project::CProject& project, const Project::CSyncInfo& changes, int keep,
                IRealTimeNotify* target) override;
    void Reset() override;

    CStrokeFader& GetFader() { return *m_fader; }
    bool HasStandby() const { return m_standby != nullptr; }

    // The focused stroke's transposition in cents and its gain.
    static int GetTransposition(const Project::CProject& project);
    static double GetFocusGain(const Project::CProject& project);

protected:
    int ReadFrames(int n, float* buffer) override { return m_fader->Mix(n, buffer); }
    bool Prepare(int noLoop, int begin, int length, int semitones) override;
    void OnStopped() override { Reset(); }
    void PollSource() override { m_fader->Poll(); }

private:
    void BuildStandby(const Project::CProject& project);
    void Commit(const Project::CProject& project);

    CTargetRelay m_relay;
    std::unique_ptr<CStrokeFader> m_fader;
    std::unique_ptr<CAudioElement> m_standby;
};

}  // namespace NAudio

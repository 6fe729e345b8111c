#pragma once
// Where the keyboard engines live: the installed one and those replaced while panels still
// used them. The program installs one in the registry's slot (kivo/app/Services.h) at
// start-up; tests install their own with a scoped guard. CEngine's static Create, Destroy,
// Get and IsLive act on the installed home, or on a stand-in while none is. GUI thread only.

#include <vector>

namespace Kbd {

class CEngine;

class CEngineHome {
public:
    CEngineHome() = default;
    // Deletes every engine it holds; a panel left over then finds its engine no longer live.
    ~CEngineHome();
    CEngineHome(const CEngineHome&) = delete;
    CEngineHome& operator=(const CEngineHome&) = delete;

    // The installed home, or the stand-in (kept until the process exits).
    static CEngineHome& Get();

    CEngine* GetLive() const { return m_live; }
    // Makes engine (owned from now on, may be null) the live one; the one it replaces is
    // deleted, or kept while panels still use it.
    void Replace(CEngine* engine);
    // The live engine, or one kept for its panels.
    bool Holds(const CEngine* engine) const;
    // The last panel of engine left: a kept engine is deleted.
    void OnPanelsGone(CEngine* engine);

private:
    CEngine* m_live = nullptr;
    std::vector<CEngine*> m_retired;
};

}  // namespace Kbd

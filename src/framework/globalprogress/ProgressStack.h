#pragma once
// Every progress instance made by CProgress::Create; the last one is the process-wide one.
// The program installs one in the registry's slot (kivo/app/Services.h) at start-up; tests
// install their own with a scoped guard. An earlier instance stays alive, so pointers to it
// stay valid, until the stack goes. GUI thread only.

#include <memory>
#include <vector>

namespace Progress {

class CProgress;
class IProgressPanel;

class CProgressStack {
public:
    CProgressStack();
    ~CProgressStack();
    CProgressStack(const CProgressStack&) = delete;
    CProgressStack& operator=(const CProgressStack&) = delete;

    // The installed stack, or the stand-in (its instances go at process exit).
    static CProgressStack& Get();

    // A new instance on top.
    CProgress* Push();
    // The top instance; null while there is none.
    CProgress* Top() const;
    // Every instance that drives panel lets go of it.
    void DetachPanel(IProgressPanel* panel);

private:
    std::vector<std::unique_ptr<CProgress>> m_instances;
};

}  // namespace Progress

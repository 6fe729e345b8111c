#pragma once
// Exit hooks: objects that clean up process-wide resources when the application exits.

#include <cstddef>

namespace Kivo {

// A hook registers itself on construction; the list does not own it, so a hook
// must live until RunAll has run (the hooks are function-local statics).
// GUI thread only.
class CAppExit {
public:
    CAppExit();
    virtual ~CAppExit();
    CAppExit(const CAppExit&) = delete;
    CAppExit& operator=(const CAppExit&) = delete;

    virtual void OnExit() = 0;

    // Runs every registered hook in registration order, then empties the list.
    static void RunAll();
    static size_t GetCount();
};

}  // namespace Kivo

#pragma once
// One simulated instrument on a simulated USB bus of its own, as the tools run it: its store
// loaded from a folder (when the folder holds one) and saved back to it afterwards.
// GUI thread only.

#include <string>

#include "tools/siminstrument/SimInstrument.h"
#include "tools/siminstrument/SimUsbBus.h"

namespace SimInstrument {

class CSimRig {
public:
    // folder empty: a fresh default store, never saved.
    explicit CSimRig(SIdentity identity = {}, std::string folder = {});

    // Loads the store from the folder when it holds one; false when that store is unreadable.
    bool Load();
    // Saves the store to the folder (true without one); false when it cannot be written.
    bool Save();

    const std::string& GetFolder() const { return m_folder; }
    CSimInstrument& GetInstrument() { return m_instrument; }
    // The backend provider to install (Kivo::TService<Kivo::USB::IBackendProvider>).
    CSimUsbBus& GetBus() { return m_bus; }

private:
    std::string m_folder;
    CSimInstrument m_instrument;
    CSimUsbBus m_bus;  // goes first: it holds the instrument's device
};

}  // namespace SimInstrument

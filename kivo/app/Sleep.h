#pragma once
// The wait seam for short waits on the GUI thread (a player waiting for its fade-out or for
// the audio thread to leave the callback). The program sleeps; tests install a sleeper that
// runs the loopback sound card for that long, or advances a manual clock.

namespace Kivo {

class ISleeper {
public:
    virtual ~ISleeper() = default;
    virtual void SleepMillis(int milliseconds) = 0;
};

// Through the installed sleeper, or a real sleep while none is installed.
void SleepMillis(int milliseconds);

}  // namespace Kivo

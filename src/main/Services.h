#pragma once
// Installs the program's implementations of the registry's services (kivo/app/Services.h):
// clock and timers, prompts, the identity, the limits, the audio file probe and the audio
// caches; then makes the process-wide objects that must exist before any project does.

namespace Kivo {
class CAppIdentity;
}

// Call once at start-up, on the GUI thread, before a project is made; identity (the
// application object) must outlive RemoveServices.
void InstallServices(const Kivo::CAppIdentity& identity);
// Call once at exit, after the last project is gone.
void RemoveServices();

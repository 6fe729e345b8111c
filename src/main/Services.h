#pragma once
// Installs the program's implementations of the registry's services (kivo/app/Services.h):
// clock and timers, prompts, the identity, the limits, the audio file probe and the audio
// caches, the USB backend provider and, when the environment asks (Environment.h), the null
// audio backend and another sound-library endpoint; then makes the process-wide objects that
// must exist before any project does.
//
// Overrides: InstallServices fills a TService slot only while it is empty, and
// RemoveServices empties only the slots that still hold what InstallServices put there. So
// an implementation installed before start-up (a test's Kivo::TScopedService guard, the
// harness's simulated USB bus or null audio backend) wins over the program's own for the
// whole run, and is left in place at exit for its guard to put back.

#include <memory>

#include "kivo/app/Services.h"

struct SEnvironmentSettings;
class CApp;
class CSettings;
struct SProgramServices;

// Withdraws what InstallServices put in the slots, then deletes it.
struct SProgramServicesRemover {
    void operator()(SProgramServices* services) const;
};
using TProgramServices = std::unique_ptr<SProgramServices, SProgramServicesRemover>;

// Call once at start-up, on the GUI thread, before a project is made; the application
// object (identity, settings, temporary folder, frame) must outlive the answer, which the
// application keeps until exit.
TProgramServices InstallServices(CApp& app, const SEnvironmentSettings& environment);
// The settings object in the project-settings and audio-settings slots; null empties them.
void InstallSettings(SProgramServices& services, CSettings* settings);
// Call once at exit, after the last project is gone; leaves services empty.
void RemoveServices(TProgramServices& services);

// Fills the slot unless something is installed there already (an override wins).
template <class T>
void ProvideService(T* service)
{
    if (!Kivo::TService<T>::Get())
        Kivo::TService<T>::Install(service);
}

// Empties the slot if it still holds service.
template <class T>
void WithdrawService(T* service)
{
    if (service && Kivo::TService<T>::Get() == service)
        Kivo::TService<T>::Install(nullptr);
}

#pragma once
// The services registry: one slot per process-wide service interface.
//
// Each service has one owner: the program makes its implementations and installs each one
// once at start-up (InstallServices in src/main; vask-tool and the test mains that need one
// do the same). Libraries reach a service through the accessor next to its interface (for
// example Project::GetAudioCaches()), which answers a stand-in while nothing is installed.
// Tests install fakes through TScopedService, which puts back what was there before.
//
// Installing never hands over ownership. Header-only and standard C++ only, so the lowest
// libraries may hold slots too.

#include <atomic>

namespace Kivo {

// The slot of service interface T. Install on the GUI thread; Get from any thread.
template <class T>
class TService {
public:
    // The installed implementation, or nullptr.
    static T* Get() { return s_slot.load(std::memory_order_acquire); }
    // The installed implementation, or the given stand-in.
    static T& GetOr(T& standIn)
    {
        T* service = Get();
        return service ? *service : standIn;
    }
    // Installs service (nullptr removes it) and answers the one it replaces.
    static T* Install(T* service) { return s_slot.exchange(service, std::memory_order_acq_rel); }

private:
    static inline std::atomic<T*> s_slot{nullptr};
};

// Installs a service for the guard's lifetime, then restores the previous one.
template <class T>
class TScopedService {
public:
    explicit TScopedService(T& service) : m_previous(TService<T>::Install(&service)) {}
    // Removes the installed service for the guard's lifetime.
    explicit TScopedService(std::nullptr_t) : m_previous(TService<T>::Install(nullptr)) {}
    ~TScopedService() { TService<T>::Install(m_previous); }
    TScopedService(const TScopedService&) = delete;
    TScopedService& operator=(const TScopedService&) = delete;

private:
    T* m_previous;
};

}  // namespace Kivo

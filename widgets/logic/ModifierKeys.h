#pragma once
// Which modifier keys (Ctrl, Shift, Alt) are held, as one flags value. The current state is
// read through the key-state seam: the program installs a toolkit reader, tests script it.
#include <cstdint>

namespace Widgets {

class IKeyState {
public:
    virtual ~IKeyState() = default;
    virtual bool IsAltDown() const = 0;
    virtual bool IsControlDown() const = 0;
    virtual bool IsShiftDown() const = 0;
};

// The installed key state, or one with no key held.
const IKeyState& GetKeyState();

class CModifierKeys {
public:
    static constexpr int32_t kModControl = 2;
    static constexpr int32_t kModShift = 4;
    static constexpr int32_t kModAlt = 8;

    // The keys held now (Alt, Control, Shift, read in this order).
    CModifierKeys();
    explicit CModifierKeys(int32_t flags) : m_flags(flags) {}

    bool operator==(const CModifierKeys& other) const { return m_flags == other.m_flags; }
    bool IsNone() const { return m_flags == 0; }
    // Exclusive: Ctrl and nothing else; otherwise Ctrl among any others.
    bool IsControl(bool exclusive) const { return Is(kModControl, exclusive); }
    bool IsShift(bool exclusive) const { return Is(kModShift, exclusive); }
    int32_t GetFlags() const { return m_flags; }

private:
    bool Is(int32_t flag, bool exclusive) const { return exclusive ? m_flags == flag : (m_flags & flag) != 0; }

    int32_t m_flags = 0;
};

}  // namespace Widgets

#pragma once
// The key layout the top panel and the strips read: what the strips need of the keyboard's
// geometry (shown range, key edges, a key's brush, the key under a point) as an interface,
// and its implementation over the keyboard panel's own layout. GUI thread only.
#include <wx/brush.h>
#include <wx/gdicmn.h>

#include "keyboard/KeyboardPanelBase.h"
#include "keyboard/ui/PnlKeyboard.h"

namespace Strip {

class IKeyLayout {
public:
    virtual ~IKeyLayout() = default;
    virtual int GetLowNote() const = 0;
    virtual int GetHighNote() const = 0;
    // x of the key's left and right edge in keyboard coordinates.
    virtual int GetKeyLeft(int key) const = 0;
    virtual int GetKeyRight(int key) const = 0;
    // The brush the keyboard fills the key with.
    virtual wxBrush GetKey(int key) const = 0;
    // The key under point (keyboard coordinates); false on no key.
    virtual bool GetKeyAt(const wxPoint& point, int& key) const = 0;
};

// The keyboard panel's layout (not owned; it must outlive this).
class CKeyboardLayout : public IKeyLayout {
public:
    explicit CKeyboardLayout(const Kbd::CKeyboardPanelBase& keyboard) : m_keyboard(keyboard) {}
    int GetLowNote() const override { return m_keyboard.GetLowNote(); }
    int GetHighNote() const override { return m_keyboard.GetHighNote(); }
    int GetKeyLeft(int key) const override { return m_keyboard.GetKeyLeft(key); }
    int GetKeyRight(int key) const override { return m_keyboard.GetKeyRight(key); }
    wxBrush GetKey(int key) const override { return m_keyboard.GetKey(key); }
    bool GetKeyAt(const wxPoint& point, int& key) const override
    {
        return m_keyboard.GetKeyAt(Kbd::SPoint{point.x, point.y}, key);
    }

private:
    const Kbd::CKeyboardPanelBase& m_keyboard;
};

}  // namespace Strip

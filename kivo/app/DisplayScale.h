#pragma once
// The display scale seam. The program installs nothing: the display scale, the content
// scale of the top window and of every window come from the toolkit (all 1.0 on GTK).
// Tests install a fixed scale (1.25, 1.5, ...) that all three then answer.
#include "kivo/app/Services.h"

namespace Kivo {

class IDisplayScale {
public:
    virtual ~IDisplayScale() = default;
    virtual double GetScale() const = 0;
};

class CFixedDisplayScale : public IDisplayScale {
public:
    explicit CFixedDisplayScale(double scale) : m_scale(scale) {}
    double GetScale() const override { return m_scale; }

private:
    double m_scale;
};

// The installed scale, or nullptr when the toolkit's answers hold.
inline const IDisplayScale* GetDisplayScaleOverride() { return TService<IDisplayScale>::Get(); }

}  // namespace Kivo

#pragma once
// The desktop's real displays, as the toolkit reports them.

#include "kivo/app/DisplayList.h"

namespace Kivo {

class CDisplayList : public IDisplayList {
public:
    std::vector<SRect> GetDisplays() const override;
};

}  // namespace Kivo

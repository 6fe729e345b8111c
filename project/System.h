#pragma once
// Values of the editor's current run that belong to no project; one object per process.

#include <cstdint>

#include "project/Modifiable.h"
#include "project/ParamSet.h"

namespace Project {

class CSystem : public CModifiable {
public:
    CSystem();
    CSystem(const CSystem& other) = default;
    ~CSystem() override = default;

    // The process-wide object, or null before the first project was made.
    static CSystem* Get();
    // Makes the process-wide object when it does not exist yet.
    static CSystem& Create();

    const CParamValue& GetParam(int32_t id) const { return m_params.GetValue(id); }
    // True when the value changed (the object is then marked modified).
    bool SetParam(int32_t id, const CParamValue& value);

private:
    CParamSet m_params;
};

}  // namespace Project

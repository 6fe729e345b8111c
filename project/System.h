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

    // The object installed in the registry's slot (kivo/app/Services.h), or null before the
    // first project was made.
    static CSystem* Get();
    // The installed object; when there is none, installs the process's own (made once, kept
    // until exit). Tests that must not share values install their own with a scoped guard.
    static CSystem& Create();

    const CParamValue& GetParam(int32_t id) const { return m_params.GetValue(id); }
    // True when the value changed (the object is then marked modified).
    bool SetParam(int32_t id, const CParamValue& value);

private:
    CParamSet m_params;
};

}  // namespace Project

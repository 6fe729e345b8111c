/*
 * Decides whether a device fits by two independent tests, one over the list of model ids and one
 * on the processor kind. The overload taking a device record only extracts those two numbers, so
 * both forms give the same answer.
 */
#include "kivo/usb/DeviceFilter.h"

#include <algorithm>

#include "kivo/usb/DeviceInfo.h"

namespace Kivo::USB {

CDeviceFilter::CDeviceFilter(int32_t modelId, int32_t kind) : m_modelIds{modelId}, m_kind(kind) {}

CDeviceFilter::CDeviceFilter(int32_t kind, const int32_t* modelIds, uint32_t count)
    : m_modelIds(modelIds, modelIds + count), m_kind(kind)
{
}

CDeviceFilter::CDeviceFilter(const CDeviceFilter& models, int32_t kind) : m_modelIds(models.m_modelIds), m_kind(kind)
{
}

bool CDeviceFilter::Accepts(int32_t modelId, int32_t kind) const
{
    // An empty list accepts no model; a list of 5 and -2 accepts model 9 through the -2.
    const bool model = std::any_of(m_modelIds.begin(), m_modelIds.end(),
                                   [modelId](int32_t id) { return id == kAnyModel || id == modelId; });
    return model && (m_kind == kAnyKind || m_kind == kind);
}

bool CDeviceFilter::Accepts(const SDeviceInfo& info) const
{
    return Accepts(info.GetModelId(), info.GetProcessorKind());
}

}  // namespace Kivo::USB

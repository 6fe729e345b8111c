#pragma once
// Which devices a USB stream accepts: a list of model ids (-2 accepts every model)
// and a processor kind (-2 accepts every kind). Copied by value.

#include <cstdint>
#include <vector>

namespace Kivo::USB {

struct SDeviceInfo;

constexpr int32_t kAnyModel = -2;
constexpr int32_t kAnyKind = -2;

class CDeviceFilter {
public:
    CDeviceFilter(int32_t modelId, int32_t kind);
    CDeviceFilter(int32_t kind, const int32_t* modelIds, uint32_t count);
    CDeviceFilter(const CDeviceFilter& models, int32_t kind);

    int32_t GetKind() const { return m_kind; }
    int32_t GetModelId(uint32_t index) const { return m_modelIds.at(index); }
    uint32_t GetModelIdCount() const { return static_cast<uint32_t>(m_modelIds.size()); }
    // Both the model test and the kind test pass.
    bool Accepts(const SDeviceInfo& info) const;
    bool Accepts(int32_t modelId, int32_t kind) const;

private:
    std::vector<int32_t> m_modelIds;
    int32_t m_kind;
};

}  // namespace Kivo::USB

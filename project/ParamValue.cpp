#include "project/ParamValue.h"

#include <cmath>

namespace Project {

bool IsIntegerType(EParamType type)
{
    return type == EParamType::kInt8 || type == EParamType::kInt16 || type == EParamType::kInt ||
           type == EParamType::kInt64;
}

bool IsRealType(EParamType type)
{
    return type == EParamType::kFloat || type == EParamType::kReal;
}

namespace {

// Truncates toward zero and keeps the low 32 bits, without undefined conversions.
uint32_t Low32(double n)
{
    // Most values fit in 32 bits: the plain conversion truncates the same way, without fmod.
    if (n > -2147483649.0 && n < 2147483648.0) {
        return static_cast<uint32_t>(static_cast<int32_t>(n));
    }
    if (!std::isfinite(n)) {
        return 0;
    }
    double t = std::trunc(n);
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) {
        m += 4294967296.0;
    }
    return static_cast<uint32_t>(m);
}

}  // namespace

const wxString& CParamValue::EmptyText()
{
    static const wxString empty;
    return empty;
}

uint32_t CParamValue::WideLow32() const
{
    return Low32(m_number);
}

uint32_t CParamValue::AsUInt() const
{
    return Low32(m_number);
}

bool CParamValue::SameValue(const CParamValue& other) const
{
    if (m_type == EParamType::kText) {
        // Copies share their text.
        return m_text == other.m_text || GetText() == other.GetText();
    }
    return m_number == other.m_number;
}

}  // namespace Project

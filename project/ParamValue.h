#pragma once
// A small tagged value: the number of every non-text type, or a text.

#include <cstdint>
#include <memory>
#include <utility>

#include <wx/string.h>

namespace Project {

// Type tags. 2, 3, 4 and 8 are signed integers handled alike; 6 and 7 are reals handled alike.
enum class EParamType : int32_t {
    kNone = 0,
    kFlag = 1,
    kInt8 = 2,
    kInt16 = 3,
    kInt = 4,
    kUInt = 5,
    kFloat = 6,
    kReal = 7,
    kInt64 = 8,
    kText = 9,
};

bool IsIntegerType(EParamType type);
bool IsRealType(EParamType type);

class CParamValue {
public:
    CParamValue() = default;
    CParamValue(EParamType type, double number) : m_type(type), m_number(number) {}
    explicit CParamValue(const wxString& text)
        : m_type(EParamType::kText), m_text(std::make_shared<const wxString>(text))
    {
    }
    // Takes the characters over (a wxString has no move constructor): text is left empty.
    explicit CParamValue(wxString&& text) : m_type(EParamType::kText)
    {
        auto shared = std::make_shared<wxString>();
        shared->swap(text);
        m_text = std::move(shared);
    }

    static CParamValue Flag(bool on) { return CParamValue(EParamType::kFlag, on ? 1.0 : 0.0); }
    static CParamValue Int(double n) { return CParamValue(EParamType::kInt, n); }
    static CParamValue UInt(double n) { return CParamValue(EParamType::kUInt, n); }
    static CParamValue Real(double n) { return CParamValue(EParamType::kReal, n); }
    static CParamValue Text(const wxString& text) { return CParamValue(text); }

    EParamType GetType() const { return m_type; }
    bool IsText() const { return m_type == EParamType::kText; }
    double GetNumber() const { return m_number; }
    const wxString& GetText() const { return m_text ? *m_text : EmptyText(); }

    // The number truncated toward zero and reduced to 32 bits (NaN gives 0).
    // Truncated toward zero, low 32 bits kept. The usual value fits and is converted here.
    int32_t AsInt() const
    {
        if (m_number > -2147483649.0 && m_number < 2147483648.0)
            return static_cast<int32_t>(m_number);
        return static_cast<int32_t>(WideLow32());
    }
    uint32_t AsUInt() const;
    bool AsBool() const { return m_number != 0.0; }

    // Same value as Diff compares: the strings for texts, the numbers otherwise.
    bool SameValue(const CParamValue& other) const;

private:
    static const wxString& EmptyText();

    EParamType m_type = EParamType::kNone;
    // Low32 of a value outside the int32 range (or not finite).
    uint32_t WideLow32() const;

    double m_number = 0.0;
    // Shared and never changed: project copies (undo snapshots) copy a pointer, not a text.
    std::shared_ptr<const wxString> m_text;
};

}  // namespace Project

#pragma once
// A small tagged value: the number of every non-text type, or a text.

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include <wx/string.h>

#include "project/ReadArena.h"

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
    explicit CParamValue(const wxString& text) : m_type(EParamType::kText), m_text(new SText{{1}, text}) {}
    // Takes the characters over (a wxString has no move constructor): text is left empty.
    explicit CParamValue(wxString&& text) : m_type(EParamType::kText), m_text(new SText{{1}, wxString()})
    {
        m_text->m_text.swap(text);
    }
    CParamValue(const CParamValue& other) noexcept
        : m_type(other.m_type), m_number(other.m_number), m_text(other.m_text)
    {
        if (m_text) {
            m_text->m_holders.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // A value moved from keeps its type and number and lets its text go.
    CParamValue(CParamValue&& other) noexcept
        : m_type(other.m_type), m_number(other.m_number), m_text(other.m_text)
    {
        other.m_text = nullptr;
    }
    CParamValue& operator=(const CParamValue& other) noexcept
    {
        if (other.m_text) {
            other.m_text->m_holders.fetch_add(1, std::memory_order_relaxed);
        }
        SText* old = m_text;
        m_type = other.m_type;
        m_number = other.m_number;
        m_text = other.m_text;
        Release(old);
        return *this;
    }
    CParamValue& operator=(CParamValue&& other) noexcept
    {
        if (this != &other) {
            SText* old = m_text;
            m_type = other.m_type;
            m_number = other.m_number;
            m_text = other.m_text;
            other.m_text = nullptr;
            Release(old);
        }
        return *this;
    }
    ~CParamValue() { Release(m_text); }

    static CParamValue Flag(bool on) { return CParamValue(EParamType::kFlag, on ? 1.0 : 0.0); }
    static CParamValue Int(double n) { return CParamValue(EParamType::kInt, n); }
    static CParamValue UInt(double n) { return CParamValue(EParamType::kUInt, n); }
    static CParamValue Real(double n) { return CParamValue(EParamType::kReal, n); }
    static CParamValue Text(const wxString& text) { return CParamValue(text); }

    EParamType GetType() const { return m_type; }
    bool IsText() const { return m_type == EParamType::kText; }
    double GetNumber() const { return m_number; }
    const wxString& GetText() const { return m_text ? m_text->m_text : EmptyText(); }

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
    // A text shared by copies and never changed: project copies (undo snapshots) count a
    // holder up instead of copying the text.
    struct SText {
        std::atomic<uint32_t> m_holders;
        wxString m_text;

        static void* operator new(size_t size) { return CReadArena::Allocate(size); }
        static void operator delete(void* p) noexcept { CReadArena::Free(p); }
    };
    static void Release(SText* text) noexcept
    {
        if (text && text->m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete text;
        }
    }
    static const wxString& EmptyText();

    EParamType m_type = EParamType::kNone;
    // Low32 of a value outside the int32 range (or not finite).
    uint32_t WideLow32() const;

    double m_number = 0.0;
    SText* m_text = nullptr;
};

}  // namespace Project

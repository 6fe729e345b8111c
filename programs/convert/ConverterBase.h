#pragma once
// The frame every converter shares: a source program that is only read, a
// target program that is written, both addressed by (section, parameter)
// numbers of their own formats, and the report section that receives the
// converter's messages. Every failing operation adds its message, raises the
// result to 2 and throws SConverterFailure, which the family driver catches.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "programs/Archive.h"
#include "programs/convert/ProgramReport.h"

namespace Programs {

// The signal that ends a conversion; carries nothing, the converter's result
// and the report say what failed.
struct SConverterFailure {};

using ValueMap = std::function<int(int)>;

// Converter flags: the low byte marks a program from a bundle, the high byte
// skips the range check of plain copies.
inline uint16_t MakeConverterFlags(uint8_t identifySamples, uint8_t lenientRanges)
{
    return static_cast<uint16_t>(identifySamples | (lenientRanges << 8));
}

class CConverterBase {
public:
    virtual void Convert() = 0;

protected:
    CConverterBase() = default;
    CConverterBase(const CConverterBase&) = default;
    CConverterBase& operator=(const CConverterBase&) = default;
    ~CConverterBase() = default;
};

template <class TargetBuffer, class TargetParam, class SourceBuffer, class SourceParam>
class CConverterBaseStrict : public CConverterBase {
public:
    CConverterBaseStrict(CArchive& target, const CArchive& source, programConverter::SProgramReport& report,
                         uint16_t flags)
        : m_report(&report),
          m_identifySamples(static_cast<uint8_t>(flags & 0xFF)),
          m_lenientRanges(static_cast<uint8_t>(flags >> 8)),
          m_source(&source),
          m_target(&target)
    {
    }

    int GetParam(SourceBuffer section, SourceParam param)
    {
        try {
            return m_source->GetParam(section, param);
        } catch (int) {
            Fail(Message("Unable to get ", *m_source, section, param, "\n"));
        }
    }

    void SetParam(TargetBuffer section, TargetParam param, int value)
    {
        if (!m_target->SetParam(section, param, value))
            Fail(Message("Unable to set ", *m_target, section, param));
    }
    void SetParam(TargetParam param, int value) { SetParam(m_tgtBuffer, param, value); }

    void CopyParam(TargetBuffer tsec, TargetParam tpar, SourceBuffer ssec, SourceParam spar, int count = 1)
    {
        Copy(*m_source, tsec, tpar, ssec, spar, nullptr, count);
    }
    void CopyParam(TargetParam tpar, SourceParam spar, int count = 1)
    {
        CopyParam(m_tgtBuffer, tpar, m_srcBuffer, spar, count);
    }
    void CopyTargetParam(TargetBuffer tsec, TargetParam tpar, TargetBuffer fsec, TargetParam fpar)
    {
        Copy(*m_target, tsec, tpar, fsec, fpar, nullptr, 1);
    }

    void CopyParamMapped(TargetBuffer tsec, TargetParam tpar, SourceBuffer ssec, SourceParam spar,
                         const ValueMap& map, int count = 1)
    {
        Copy(*m_source, tsec, tpar, ssec, spar, &map, count);
    }
    void CopyParamMapped(TargetParam tpar, SourceParam spar, const ValueMap& map, int count = 1)
    {
        CopyParamMapped(m_tgtBuffer, tpar, m_srcBuffer, spar, map, count);
    }
    void CopyTargetParamMapped(TargetBuffer tsec, TargetParam tpar, TargetBuffer fsec, TargetParam fpar,
                               const ValueMap& map, int count = 1)
    {
        Copy(*m_target, tsec, tpar, fsec, fpar, &map, count);
    }

    void AddMessage(const std::string& text) { m_report->FindOrAddSection(m_section).m_messages.push_back(text); }
    void RaiseResult(int level)
    {
        if (level >= m_result)
            m_result = level;
    }
    int GetResult() const { return m_result; }
    void SetSection(const std::string& name) { m_section = name; }

protected:
    // Adds the message, raises the result to 2 and ends the conversion.
    [[noreturn]] void Fail(const std::string& message)
    {
        AddMessage(message);
        RaiseResult(2);
        throw SConverterFailure{};
    }
    // Raises the result to 2 and ends the conversion without a message.
    [[noreturn]] void FailQuietly()
    {
        RaiseResult(2);
        throw SConverterFailure{};
    }

    programConverter::SProgramReport* m_report;
    uint8_t m_identifySamples;
    uint8_t m_lenientRanges;
    SourceBuffer m_srcBuffer{};
    TargetBuffer m_tgtBuffer{};
    std::string m_section;
    int m_result = 0;
    const CArchive* m_source;
    CArchive* m_target;

private:
    // "section - parameter" in the names of the archive's own format.
    static std::string Name(const CArchive& archive, int section, int param)
    {
        const ProgramFormatDescriptor& format = archive.GetFormat();
        std::string name = format.m_bufferName(section);
        name += " - ";
        name += format.m_paramName(param);
        return name;
    }
    static std::string Message(const char* lead, const CArchive& archive, int section, int param,
                               const char* tail = "")
    {
        std::string message = lead;
        message += Name(archive, section, param);
        message += tail;
        return message;
    }

    // Plain copies (no map) check the bounds first unless ranges are lenient;
    // messages name the run's first pair, a failed read the pair it reads.
    template <class FromBuffer, class FromParam>
    void Copy(const CArchive& from, TargetBuffer tsec, TargetParam tpar, FromBuffer fsec, FromParam fpar,
              const ValueMap* map, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int t = static_cast<int>(tpar) + i;
            const int f = static_cast<int>(fpar) + i;
            if (!map && !m_lenientRanges) {
                const SParamDesc& te = CArchive::GetParamEntry(std::as_const(*m_target).GetBufferTable(tsec), t);
                const SParamDesc& fe = CArchive::GetParamEntry(from.GetBufferTable(fsec), f);
                if (te.m_min != fe.m_min || te.m_max != fe.m_max)
                    Fail(Message("Unable to copy ", from, fsec, fpar, " to ") + Name(*m_target, tsec, tpar));
            }
            int value = 0;
            try {
                value = from.GetParam(fsec, f);
            } catch (int) {
                Fail(Message("Unable to get ", from, fsec, f, "\n"));
            }
            if (map)
                value = (*map)(value);
            if (!m_target->SetParam(tsec, t, value))
                Fail(Message("Unable to set ", *m_target, tsec, tpar));
        }
    }
};

// Release of a negative envelope value -60 .. -1: 2k + 110 limited to 0 .. 59;
// -1 for any other value.
int MapEnvelopeRelease(int k);
// 1 for 1, else 0.
int MapIsOne(int v);

}  // namespace Programs

/*
 * Declares the classes that turn the sections describing a file as a whole into stream bytes and
 * back. They share the Read and Write pair of CSectionGBase, so a caller can treat them alike:
 * Read answers with a status number, Write with nothing. CSectionCommon alone declares state of
 * its own here, a source name and a zone list, which its longer constructor supplies for reading.
 */
#pragma once
// The file header, common, category and meta sections.

#include <string>

#include "kivo/codec/SectionFraming.h"
#include "kivo/codec/SmpFile.h"

namespace Kivo::Codec::VR1 {

class SLegacyZones;

class CSectionVSMP : public CSectionGBase {
public:
    using CSectionGBase::CSectionGBase;
    int32_t Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
    void Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
};

class CSectionCommon : public CSectionGBase {
public:
    // Leaves the source name empty and the zone list null.
    explicit CSectionCommon(SSmpFile& file) : CSectionGBase(file) {}
    // For reading: formats 1 and 2 take names and revision from the source file's name,
    // and start the decoder's zone list (when given) with the mode byte.
    CSectionCommon(SSmpFile& file, std::wstring sourceName, SLegacyZones* zones = nullptr)
        : CSectionGBase(file), m_sourceName(std::move(sourceName)), m_zones(zones)
    {
    }
    int32_t Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
    void Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;

private:
    void NamesFromFileName();
    std::wstring m_sourceName;
    // A plain pointer that this class does not own; the list must outlive the section object. Null
    // means that no zone list is kept.
    SLegacyZones* m_zones = nullptr;
};

class CSectionCategory : public CSectionGBase {
public:
    using CSectionGBase::CSectionGBase;
    int32_t Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
    void Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
};

class CSectionMeta : public CSectionGBase {
public:
    using CSectionGBase::CSectionGBase;
    int32_t Read(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
    void Write(const CodecVersion& version, const SCodingProfile& profile, DUzoStream& stream) override;
};

std::wstring NarrowToWide(const std::string& text);

}  // namespace Kivo::Codec::VR1

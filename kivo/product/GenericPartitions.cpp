/*
 * Builds the stock partitions by layering constructors: the base classes add the file spec, the
 * checks and a first set of flags, and the subclasses then overwrite what differs for them. Base
 * constructors run first, so the assignment in the most derived class wins. The piano and
 * sample-library classes also turn stored names and category codes into display text, and one
 * sample class looks inside a file to decide whether to refuse it.
 */
#include "kivo/product/GenericPartitions.h"

#include "kivo/product/PartitionText.h"
#include "kivo/product/vocabulary/SoundCategories.h"

namespace Kivo::Product {

SPartitionFlash::SPartitionFlash(int32_t kind, const wxString& name, const wxString& itemNoun, const CFileSpec& spec)
    : SPartition(kind, name, itemNoun)
{
    m_fileSpecs.Add(spec);
    m_checks.Add(CCheckFileStatus(itemNoun));
}

SPartitionROMFlash::SPartitionROMFlash(int32_t kind, const wxString& name, const wxString& itemNoun,
                                       const CFileSpec& spec)
    : SPartitionFlash(kind, name, itemNoun, spec)
{
    // The status check from SPartitionFlash is already in the list, so a ROM partition carries
    // both checks.
    m_checks.Add(CCheckFileCntNonZero(itemNoun));
    m_backup = false;
    m_hidden = true;
    m_listByLocation = false;
    m_bankMode = false;
    m_categories = true;
}

SPartitionUserE2P::SPartitionUserE2P(int32_t kind, const wxString& name, const wxString& itemNoun,
                                     const CFileSpec& spec)
    : SPartition(kind, name, itemNoun)
{
    m_fileSpecs.Add(spec);
    m_checks.Add(CCheckFileStatus(itemNoun));
    m_backup = true;
    m_hidden = false;
    m_listByLocation = true;
    m_bankMode = false;
    m_categories = true;
}

// Adds no file check, unlike the flash and user partitions, so Live and Settings have only what
// SPartition itself sets up.
SPartitionHiddenE2P::SPartitionHiddenE2P(int32_t kind, const wxString& name, const CFileSpec& spec)
    : SPartition(kind, name, wxS("file"))
{
    m_fileSpecs.Add(spec);
    m_backup = true;
    m_hidden = true;
    m_listByLocation = false;
    m_bankMode = false;
    m_categories = false;
}

SPartitionLive::SPartitionLive(const CFileSpec& spec) : SPartitionHiddenE2P(8, wxS("Live"), spec) {}

SPartitionSettings::SPartitionSettings(const wxString& name, const CFileSpec& spec)
    : SPartitionHiddenE2P(9, name, spec)
{
}

SPartitionNative::SPartitionNative(const wxString& name) : SPartition(13, name, wxS("file"))
{
    // The spec is a wildcard in both parts and goes together with m_anyFile.
    m_fileSpecs.Add(CFileSpec(wxS("*"), CTag("*")));
    m_anyFile = true;
    m_backup = false;
    m_hidden = true;
    m_listByLocation = true;
    m_categories = true;
    m_compareTimes = true;
}

SPartitionPedal::SPartitionPedal()
    : SPartitionROMFlash(10, wxS("Piano Pedal"), wxS("file"), CFileSpec(wxS("vpdl"), CTag("vpdl")))
{
    // SPartitionROMFlash has just switched categories on, so this can only be undone here, after
    // the base constructor.
    m_categories = false;
}

SPartitionPiano::SPartitionPiano(const CFileSpec& spec) : SPartitionFlash(0, wxS("Piano"), wxS("piano"), spec)
{
    m_backup = true;
    m_hidden = false;
    m_soundPartition = true;
    m_listByLocation = false;
    m_bankMode = true;
    m_categories = false;
}

wxString SPartitionPiano::FormatName(const wxString& name) const { return StripVersionSuffix(name); }

SPartitionPianoV5::SPartitionPianoV5() : SPartitionPiano(MakeFileSpec(Kivo::FileStream::kFileSpecPianoV5)) {}

SPartitionPianoV6::SPartitionPianoV6()
{
    // The V5 spec added by the base constructor stays in place, so this partition holds both
    // specs.
    m_fileSpecs.Add(MakeFileSpec(Kivo::FileStream::kFileSpecPianoV6));
}

SPartitionProgram::SPartitionProgram(const CFileSpec& spec)
    : SPartitionUserE2P(2, wxS("Program"), wxS("program"), spec)
{
}

SPartitionSampLib::SPartitionSampLib(const CFileSpec& spec) : SPartitionFlash(1, wxS("Samp Lib"), wxS("sample"), spec)
{
    m_backup = true;
    m_hidden = false;
    m_soundPartition = true;
    m_compareTimes = true;
    m_listByLocation = false;
    m_bankMode = false;
    m_categories = false;
}

wxString SPartitionSampLib::FormatCategory(uint32_t code) const
{
    // Code 0 shows as blank and not as the name of category 0.
    if (code == 0) return wxString();
    int32_t category;
    uint8_t sub;
    SplitCategoryCode(code, category, sub);
    wxString text = wxString::FromAscii(GetCategoryName(category, false).c_str());
    // The subcategory goes in front of the category, so "Solo" within "Strings" would read "Solo
    // Strings". A category with no more than one subcategory, or a subcategory without a name,
    // shows the category name alone.
    if (GetSubCategoryCount(category) > 1) {
        const std::string subName = GetSubCategoryName(category, sub, false);
        if (!subName.empty()) text = wxString::FromAscii(subName.c_str()) + wxS(" ") + text;
    }
    return text;
}

wxString SPartitionSampLib::FormatName(const wxString& name) const { return SampleName(name, 0); }

wxString SPartitionSampLib::FormatInfo(const wxString& name) const { return SampleInfo(name); }

SPartitionSampLibV1::SPartitionSampLibV1()
    : SPartitionSampLib(MakeSampLibFileSpec(Kivo::FileStream::kFileSpecSampLibV1))
{
}

SPartitionSampLibV2::SPartitionSampLibV2()
    : SPartitionSampLib(MakeSampLibFileSpec(Kivo::FileStream::kFileSpecSampLibV2))
{
}

SPartitionSampLibV3::SPartitionSampLibV3()
    : SPartitionSampLib(MakeFileSpec(Kivo::FileStream::kFileSpecSampLibV3))
{
    m_categories = true;
}

wxString SPartitionSampLibV3::FormatName(const wxString& name) const { return SampleName(name, 1); }

wxString SPartitionSampLibV3::FormatInfo(const wxString& name) const
{
    // AfterLast returns the whole string when there is no underscore, so without this test a plain
    // name would appear as its own info. With underscores only the last piece counts: "A_B_C"
    // passes "C" on.
    if (name.Find('_') == wxNOT_FOUND) return wxString();
    return StripVersionSuffix(name.AfterLast('_'));
}

SPartitionSampLibV4::SPartitionSampLibV4()
{
    // Drops the V3 spec that the base constructor added; without this the list would hold V3 and
    // V4 together.
    m_fileSpecs.Clear();
    m_fileSpecs.Add(MakeFileSpec(Kivo::FileStream::kFileSpecSampLibV4));
    m_categories = true;
}

// Returns 0 to accept the file, or 3 with errorText filled in to refuse it. errorText is left
// alone on acceptance.
int SPartitionSampLibV4_NotV3Factory::ValidateFile(const Kivo::FileStream::CMetaData& meta,
                                                   const wxString& fullPath, wxString& errorText) const
{
    const uint32_t version = static_cast<uint32_t>(meta.GetVersion());
    // Versions are numbered in hundreds, so 300 to 399 is format 3: 312 goes on to the peek, while
    // 400 is accepted without the file being read.
    if (version < 300 || version > 399) return 0;
    SSampleFilePeek peek;
    // A file that cannot be peeked is accepted here, because only a successful peek that reports a
    // factory library refuses it.
    if (GetSampleFilePeek().Peek(fullPath, peek) && peek.m_factoryLibrary) {
        errorText = wxS("VSMP v3 Factory Library files are not supported.\nPlease use VSMP v4 Factory Library files.");
        return 3;
    }
    return 0;
}

}  // namespace Kivo::Product

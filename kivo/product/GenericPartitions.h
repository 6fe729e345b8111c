/*
 * Declares a tree of ready-made partitions over SPartition, so that a model picks a class instead
 * of setting every field itself. The constructors carry nearly all the differences: kind number,
 * file specs, checks and flags. Newer piano and sample formats partly derive from older ones and
 * inherit their text formatting unless they override it. The fields stay open to change after
 * construction, which the model code uses for its special cases.
 */
#pragma once
// The generic partition classes the models build their partitions from.

#include "kivo/product/Partition.h"

namespace Kivo::Product {

// Adds the file spec and the status check but sets no flags; subclasses must choose those.
class SPartitionFlash : public SPartition {
public:
    SPartitionFlash(int32_t kind, const wxString& name, const wxString& itemNoun, const CFileSpec& spec);
};

// Read-only content that must not be empty.
class SPartitionROMFlash : public SPartitionFlash {
public:
    SPartitionROMFlash(int32_t kind, const wxString& name, const wxString& itemNoun, const CFileSpec& spec);
};

// User content that is backed up, visible and listed by location.
class SPartitionUserE2P : public SPartition {
public:
    SPartitionUserE2P(int32_t kind, const wxString& name, const wxString& itemNoun, const CFileSpec& spec);
};

// Backed up like user content, but hidden and without categories.
class SPartitionHiddenE2P : public SPartition {
public:
    SPartitionHiddenE2P(int32_t kind, const wxString& name, const CFileSpec& spec);
};

class SPartitionLive : public SPartitionHiddenE2P {
public:
    explicit SPartitionLive(const CFileSpec& spec);
};

class SPartitionSettings : public SPartitionHiddenE2P {
public:
    SPartitionSettings(const wxString& name, const CFileSpec& spec);
};

// The instrument's own file system: any file.
class SPartitionNative : public SPartition {
public:
    explicit SPartitionNative(const wxString& name);
};

class SPartitionPedal : public SPartitionROMFlash {
public:
    SPartitionPedal();
};

class SPartitionPiano : public SPartitionFlash {
public:
    explicit SPartitionPiano(const CFileSpec& spec);
    wxString FormatName(const wxString& name) const override;
};

class SPartitionPianoV5 : public SPartitionPiano {
public:
    SPartitionPianoV5();
};

// Derives from V5 to keep its spec and add another, so it suits models that take both formats.
class SPartitionPianoV6 : public SPartitionPianoV5 {
public:
    SPartitionPianoV6();
};

class SPartitionProgram : public SPartitionUserE2P {
public:
    explicit SPartitionProgram(const CFileSpec& spec);
};

class SPartitionSampLib : public SPartitionFlash {
public:
    explicit SPartitionSampLib(const CFileSpec& spec);
    wxString FormatCategory(uint32_t code) const override;
    wxString FormatName(const wxString& name) const override;
    wxString FormatInfo(const wxString& name) const override;
};

class SPartitionSampLibV1 : public SPartitionSampLib {
public:
    SPartitionSampLibV1();
};

class SPartitionSampLibV2 : public SPartitionSampLib {
public:
    SPartitionSampLibV2();
};

class SPartitionSampLibV3 : public SPartitionSampLib {
public:
    SPartitionSampLibV3();
    wxString FormatName(const wxString& name) const override;
    wxString FormatInfo(const wxString& name) const override;
};

// Takes over the name and info formatting of V3 but replaces its file spec.
class SPartitionSampLibV4 : public SPartitionSampLibV3 {
public:
    SPartitionSampLibV4();
};

// Refuses factory-library files of format 3.
class SPartitionSampLibV4_NotV3Factory : public SPartitionSampLibV4 {
public:
    int ValidateFile(const Kivo::FileStream::CMetaData& meta, const wxString& fullPath,
                     wxString& errorText) const override;
};

}  // namespace Kivo::Product

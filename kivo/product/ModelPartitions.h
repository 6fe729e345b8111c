#pragma once
// Partition classes of particular models; they differ from the generic ones in
// how they label locations.

#include "kivo/product/GenericPartitions.h"

namespace Kivo::Product {

// "%d%d": group number and place in the group, both from 1.
wxString FormatGroupLocation(uint32_t index, uint32_t perGroup);
// "%02d:%d": zero-padded group number, colon, place in the group.
wxString FormatPaddedGroupLocation(uint32_t index, uint32_t perGroup);
// 1..99, then A0..A9, B0 ...
wxString FormatSarvel5SampLibLocation(uint32_t index);

class SPartitionProgramUlvar : public SPartitionProgram {
public:
    using SPartitionProgram::SPartitionProgram;
    wxString FormatLocation(uint32_t i) const override { return FormatGroupLocation(i, 5); }
};

class SPartitionProgramVU2 : public SPartitionProgram {
public:
    using SPartitionProgram::SPartitionProgram;
    wxString FormatLocation(uint32_t i) const override { return FormatGroupLocation(i, 6); }
};

class CPartitionProgramS3 : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override;
};

class CPartitionProgramS3HP : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override { return FormatPaddedGroupLocation(i, 4); }
};

class CPartitionProgramS4 : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override { return FormatPaddedGroupLocation(i, 4); }
};

class SPartitionProgramVS6 : public SPartitionProgram {
public:
    using SPartitionProgram::SPartitionProgram;
    wxString FormatLocation(uint32_t i) const override { return FormatGroupLocation(i, 4); }
};

class SPartitionProgramVS7 : public SPartitionProgram {
public:
    using SPartitionProgram::SPartitionProgram;
    wxString FormatLocation(uint32_t i) const override { return FormatGroupLocation(i, 5); }
};

class SPartitionSampLibSarvel5_V2 : public SPartitionSampLibV2 {
public:
    wxString FormatLocation(uint32_t i) const override { return FormatSarvel5SampLibLocation(i); }
};

// Piano banks labelled 1..9, then A, B, ...
wxString FormatPianoSlot(uint32_t index);

class CPartitionPnoV5 : public SPartitionPianoV5 {
public:
    wxString FormatLocation(uint32_t i) const override { return FormatPianoSlot(i); }
};

class CPartitionPnoV6 : public SPartitionPianoV6 {
public:
    wxString FormatLocation(uint32_t i) const override { return FormatPianoSlot(i); }
};

class CPartitionProgramVT2 : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override { return FormatPaddedGroupLocation(i, 5); }
};

// Paged programs; the old numbering counts straight through ("%02d").
class CPartitionPagedVT3 : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override;
    int32_t m_oldNumbering = 0;
};

class CPartitionPagedVT4 : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override;
    int32_t m_oldNumbering = 0;
};

// Read-only wave partition of the synth models.
class SPartitionSRibo : public SPartitionROMFlash {
public:
    using SPartitionROMFlash::SPartitionROMFlash;
};

class COrganPresetVT4 : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
};

class CPianoPreset : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
};

class CPartitionProgramVM2 : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override { return FormatPaddedGroupLocation(i, 5); }
};

// Bank digit from 0: "%1d%d".
class CPartitionProgramVM3 : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override;
};

class SPartitionProgramVM4 : public SPartitionProgram {
public:
    using SPartitionProgram::SPartitionProgram;
    wxString FormatLocation(uint32_t i) const override { return FormatGroupLocation(i, 5); }
};

class SPartitionProgramVM5 : public SPartitionProgram {
public:
    using SPartitionProgram::SPartitionProgram;
    wxString FormatLocation(uint32_t i) const override { return FormatGroupLocation(i, 5); }
};

// "%d:%d".
class CPartitionProgramVR2 : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override;
};

}  // namespace Kivo::Product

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
// Piano banks labelled 1..9, then A, B, ...
wxString FormatPianoSlot(uint32_t index);

// Labels locations in groups of TPerGroup, "%d%d" or, when TPadded, "%02d:%d".
// Each model's partition class names one of these.
template <class TBase, uint32_t TPerGroup, bool TPadded = false>
class TGroupLocations : public TBase {
public:
    using TBase::TBase;
    wxString FormatLocation(uint32_t i) const override
    {
        return TPadded ? FormatPaddedGroupLocation(i, TPerGroup) : FormatGroupLocation(i, TPerGroup);
    }
};

// Paged programs: groups of TPerGroup, or straight through ("%02d") with the old numbering.
template <uint32_t TPerGroup>
class TPagedLocations : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override
    {
        return m_oldNumbering ? wxString::Format(wxS("%02u"), i + 1) : FormatGroupLocation(i, TPerGroup);
    }
    int32_t m_oldNumbering = 0;
};

// Piano partitions whose banks are labelled by FormatPianoSlot.
template <class TBase>
class TPianoSlotLocations : public TBase {
public:
    wxString FormatLocation(uint32_t i) const override { return FormatPianoSlot(i); }
};

class SPartitionProgramUlvar : public TGroupLocations<SPartitionProgram, 5> {
public:
    using TGroupLocations::TGroupLocations;
};

class SPartitionProgramVU2 : public TGroupLocations<SPartitionProgram, 6> {
public:
    using TGroupLocations::TGroupLocations;
};

// "%d%c": pairs of locations A and B.
class CPartitionProgramS3 : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override;
};

class CPartitionProgramS3HP : public TGroupLocations<SPartitionUserE2P, 4, true> {
public:
    using TGroupLocations::TGroupLocations;
};

class CPartitionProgramS4 : public TGroupLocations<SPartitionUserE2P, 4, true> {
public:
    using TGroupLocations::TGroupLocations;
};

class SPartitionProgramVS6 : public TGroupLocations<SPartitionProgram, 4> {
public:
    using TGroupLocations::TGroupLocations;
};

class SPartitionProgramVS7 : public TGroupLocations<SPartitionProgram, 5> {
public:
    using TGroupLocations::TGroupLocations;
};

class SPartitionSampLibSarvel5_V2 : public SPartitionSampLibV2 {
public:
    wxString FormatLocation(uint32_t i) const override { return FormatSarvel5SampLibLocation(i); }
};

class CPartitionPnoV5 : public TPianoSlotLocations<SPartitionPianoV5> {};

class CPartitionPnoV6 : public TPianoSlotLocations<SPartitionPianoV6> {};

class CPartitionProgramVT2 : public TGroupLocations<SPartitionUserE2P, 5, true> {
public:
    using TGroupLocations::TGroupLocations;
};

class CPartitionPagedVT3 : public TPagedLocations<5> {
public:
    using TPagedLocations::TPagedLocations;
};

class CPartitionPagedVT4 : public TPagedLocations<8> {
public:
    using TPagedLocations::TPagedLocations;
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

class CPartitionProgramVM2 : public TGroupLocations<SPartitionUserE2P, 5, true> {
public:
    using TGroupLocations::TGroupLocations;
};

// Bank digit from 0: "%1d%d".
class CPartitionProgramVM3 : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override;
};

class SPartitionProgramVM4 : public TGroupLocations<SPartitionProgram, 5> {
public:
    using TGroupLocations::TGroupLocations;
};

class SPartitionProgramVM5 : public TGroupLocations<SPartitionProgram, 5> {
public:
    using TGroupLocations::TGroupLocations;
};

// "%d:%d".
class CPartitionProgramVR2 : public SPartitionUserE2P {
public:
    using SPartitionUserE2P::SPartitionUserE2P;
    wxString FormatLocation(uint32_t i) const override;
};

}  // namespace Kivo::Product

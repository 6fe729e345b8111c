/*
 * Holds a sample file's names, key map, preset, program and category data as plain records with
 * defaults. The map keeps zones and strokes in two flat lists, linked only by the stroke count in
 * each zone, so the order of adding them matters. Category, program, preset and meta are optional
 * and exist only once created. Per-stroke settings form a record of their own, outside the file
 * record.
 */
#pragma once
// The record that carries everything of a sample file except the coded samples.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kivo/product/vocabulary/PresetSettings.h"

namespace Kivo::Codec::VR1 {

struct SCategory {
    int32_t m_category = 14;
    uint8_t m_subCategory = 0;
    uint8_t m_timbre = 0;
    uint8_t m_envelope = 0;
    int32_t m_motion = 0;
    std::string m_production;
    std::string m_origin;
};

struct SMeta {
    uint16_t m_kind = 0;
    uint32_t m_dataSize = 0;
    uint32_t m_padSize = 0;
};

struct SMapZone {
    explicit SMapZone(int32_t rootKey = 0) : m_rootKey(rootKey) {}
    int32_t m_rootKey = 0;
    int32_t m_topNote = 0;
    int32_t m_btmNote = 0;
    int32_t m_zoneMode = 0;
    int32_t m_zonePlayback = 0;
    int32_t m_isOneShot = 0;
    // Raised by SMap::AddStroke. Zones own consecutive runs of the stroke list: counts of 3 and 2
    // mean strokes 0 to 2 and 3 to 4.
    int32_t m_strokeCount = 0;
};

struct SMapStroke {
    int32_t m_strokeId = 0;
    double m_gain = 0.0;
    int32_t m_detune = 0;
    int32_t m_relStrength = 32767;
    int32_t m_velocityMin = 0;
    // With the minimum of 0, the defaults cover the whole MIDI velocity range.
    int32_t m_velocityMax = 127;
};

struct SKeyRange {
    int32_t low = 0;
    int32_t high = 0;
};

struct SMap {
    SMap();
    void AddZone(const SMapZone& zone) { m_zones.push_back(zone); }
    void AddStroke(const SMapStroke& stroke);

    double m_gain = 0.0;
    int32_t m_detune = 0;
    double m_keyGain[128] = {};
    int32_t m_keyDetune[128] = {};
    // The constructor replaces the zero defaults, so that key k starts with the range k to k in
    // both tables.
    SKeyRange m_keyRangeA[128];
    SKeyRange m_keyRangeB[128];
    int32_t m_mapTail = 0;
    int32_t m_mapParam[9] = {};   // m_mapParam1 .. m_mapParam9
    int32_t m_mapMode[4] = {2, 2, 2, 2};
    double m_mapLevel[4] = {};
    int32_t m_mapOption = 0;
    bool m_mapFlag = false;
    std::vector<SMapZone> m_zones;
    // In zone order; inserting or removing an entry directly would put the zones' counts out of
    // step.
    std::vector<SMapStroke> m_strokes;
};

using SPresetDetails = Kivo::Product::SPresetDetails;

// Summary, parameter block and detailed block, with the catalogue's defaults.
struct SPreset : Kivo::Product::SPresetBlocks {};

struct SProgram {
    SProgram();
    // Room for 32 characters and the terminator.
    char m_name[33];
    int32_t m_value[6] = {};   // m_value1 .. m_value6
    std::vector<uint8_t> m_data;
    // Held apart from m_data.size(), so code that changes one has to see to the other.
    int32_t m_dataSize = 0;
};

struct SSmpFile {
    SCategory& CreateCategory();
    SPreset& CreatePreset();
    SProgram& CreateProgram();
    SMeta& CreateMeta();

    uint32_t m_appVersion = 0;
    uint32_t m_appBuild = 0;
    uint32_t m_noNormalize = 0;
    uint32_t m_headerExtra = 0;
    int32_t m_revision = 0;
    std::wstring m_mainName;
    std::wstring m_subName;
    std::wstring m_auxName;
    int32_t m_flags = 0;
    SMap m_map;
    // This and the next three pointers are null until their Create method is called, so test them
    // before use. They also make the record movable but not copyable.
    std::unique_ptr<SCategory> m_category;
    std::unique_ptr<SProgram> m_program;
    std::unique_ptr<SPreset> m_preset;
    std::unique_ptr<SMeta> m_meta;
};

// Preset kind bits 1-2 of m_flags: the format a preset body was read with.
int32_t PresetFormatToFlags(int32_t format);
int32_t PresetFlagsToFormat(int32_t flags);

struct SStrokeSettings {
    int32_t m_strokeId = -1;
    int32_t m_strokeType = 0;
    int32_t m_rootKey = 64;
    int32_t m_detune = 0;
    float m_gain = 0.0f;
    bool m_loopEnabled = false;
    float m_loopDecay = 0.0f;
    bool m_loopDecayEnabled = false;
    int32_t m_attackLength = 0;
    int32_t m_attackFlag = 0;
};

}  // namespace Kivo::Codec::VR1

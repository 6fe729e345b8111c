#pragma once
// The eight static parameter tables of the project model, built on first use and never changed.

#include "project/ParamDesc.h"
#include "project/ParamIds.h"

namespace Project {

const SParamTable& GetMediaTable();
const SParamTable& GetFocusTable();
const SParamTable& GetNoteTable();
const SParamTable& GetPresetTable();
const SParamTable& GetSystemTable();
const SParamTable& GetInstrumentTable();
const SParamTable& GetStrokeTable();
const SParamTable& GetZoneTable();

// Name that the undo manager compares with, and the default instrument and project name.
extern const wchar_t* const kUntitledName;
extern const wchar_t* const kDefaultInstrumentName;

}  // namespace Project

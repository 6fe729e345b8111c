#pragma once
// Short readers of a zone's key-range values, shared by the zone editing sources.

#include "project/ParamIds.h"
#include "project/Zone.h"

namespace Project::ZoneKeys {

inline int Root(const CZone& zone) { return zone.GetInt(kZoneRootKey); }
inline int Btm(const CZone& zone) { return zone.GetInt(kZoneBtmNote); }
inline int Top(const CZone& zone) { return zone.GetInt(kZoneTopNote); }
inline bool Enabled(const CZone& zone) { return zone.GetInt(kZoneIsEnabled) != 0; }

}  // namespace Project::ZoneKeys

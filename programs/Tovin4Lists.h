#pragma once
// The eleven Tovin 4 parameter lists, shared by the section table.

#include "programs/LayoutTable.h"

namespace Programs::tovin4 {

extern const SLayoutList kCommonList;
extern const SLayoutList kOrganCommonList;
extern const SLayoutList kOrganLayerList;
extern const SLayoutList kOrganDrawbarList;
extern const SLayoutList kOrganVibPercList;
extern const SLayoutList kPianoCommonList;
extern const SLayoutList kPianoLayerList;
extern const SLayoutList kSynthCommonList;
extern const SLayoutList kSynthLayerList;
extern const SLayoutList kSynthSoundList;
extern const SLayoutList kEffectsList;

}  // namespace Programs::tovin4

// The Tovin 4 section table and the functions of its descriptor.
#include "programs/Tovin4.h"

#include "programs/Tovin4Lists.h"

namespace Programs::tovin4 {

namespace {

// Offsets are in bits and ascend. Repeated parts share a list, so an edit to kEffectsList changes
// all six effects sections at once. Only the lists' addresses are taken here, which does not
// depend on their having been initialised first.
const SLayoutSection kSections[] = {
    {"MultiCom", 40, &kCommonList},
    {"OrgCom", 400, &kOrganCommonList},
    {"OrgA_buf", 544, &kOrganLayerList},
    {"OrgA_drawbar", 576, &kOrganDrawbarList},
    {"OrgA_vibperc", 768, &kOrganVibPercList},
    {"OrgB_buf", 792, &kOrganLayerList},
    {"OrgB_drawbar", 824, &kOrganDrawbarList},
    {"OrgB_vibperc", 1016, &kOrganVibPercList},
    {"OrgFx", 1040, &kEffectsList},
    {"PnoCom", 1480, &kPianoCommonList},
    {"PnoA", 1584, &kPianoLayerList},
    {"PnoB", 1680, &kPianoLayerList},
    {"PnoA_fx", 1776, &kEffectsList},
    {"PnoB_fx", 2216, &kEffectsList},
    {"SynCom", 2656, &kSynthCommonList},
    {"SynA", 2904, &kSynthLayerList},
    {"SynB", 3312, &kSynthLayerList},
    {"SynC", 3720, &kSynthLayerList},
    {"SynA_sound", 4128, &kSynthSoundList},
    {"SynB_sound", 4512, &kSynthSoundList},
    {"SynC_sound", 4896, &kSynthSoundList},
    {"SynA_fx", 5280, &kEffectsList},
    {"SynB_fx", 5720, &kEffectsList},
    {"SynC_fx", 6160, &kEffectsList},
};

// The numbers are literals, so they do not follow a change to kSections or its lists.
const SLayoutTables kTables{kSections, 377, 1015, 824, "XXX_Reserved"};

}  // namespace

const SLayoutTables& GetLayoutTables()
{
    return kTables;
}

std::string GetBufferName(int buffer)
{
    return LayoutBufferName(kTables, buffer);
}

std::string GetParamName(int param)
{
    // The names are gathered on the first call and kept for the rest of the run; later calls only
    // look them up. C++ makes this initialisation happen once even when threads call together.
    static const std::vector<std::string> names = LayoutParamNames(kTables);
    return LookUpParamName(names, param);
}

void BuildLayout(CArchive& archive)
{
    BuildLayoutFromTables(kTables, archive);
}

}  // namespace Programs::tovin4

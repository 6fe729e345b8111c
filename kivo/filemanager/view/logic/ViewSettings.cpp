/*
 * Copies a partition's view information into the settings record by position, so the order of the
 * values in the two lists below must match EFlag and EExtra.
 */
#include "kivo/filemanager/view/logic/ViewSettings.h"

#include "kivo/product/Partition.h"

namespace Kivo::FileManager::View {

void CompleteViewSettings(SViewSettings& settings, const Kivo::Product::SPartitionViewInfo& info)
{
    settings.m_formatter = info.m_formatter;
    settings.SetFlag(SViewSettings::kCategoryColumn, info.m_categories);
    const bool rest[] = {info.m_editCategories, info.m_ftVersion4,   info.m_descriptorThird, info.m_ftVersion5,
                         info.m_bankMode,       info.m_callerFlag,   info.m_registerIndex,   info.m_listByLocation,
                         info.m_dependencyColumn};
    // Index 4 is position 5, kEditCategories, and the nine values end at index 12. Starting one
    // lower would overwrite kVersionColumn, which has to keep its value.
    for (size_t i = 0; i < std::size(rest); ++i)
        settings.m_flags[4 + i] = rest[i];
    settings.m_itemNoun = info.m_itemNoun;
    settings.m_relatedNoun = info.m_relatedNoun;
    settings.m_relatedNounPlural = info.m_relatedNounPlural;
    settings.m_extra = {info.m_isSampLib, info.m_isPiano, info.m_isSong,
                        info.m_descriptorFirst, info.m_notSong, info.m_descriptorSecond};
}

}  // namespace Kivo::FileManager::View

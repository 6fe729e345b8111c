/*
 * Collects change items under one level and answers whether a given object or parameter changed. A
 * filter per kind says which object the asker means: an id or one of the special negative values.
 * The filters have to be set before IsParamChanged and HasOperation are asked, since both pass the
 * items through Matches.
 */
#include "project/SyncInfo.h"

#include "project/FocusState.h"

namespace Project {

const char* GetSyncLevelText(ESync level)
{
    switch (level) {
    case ESync::kNone:
        return "ESync::kNone";
    case ESync::kGraph:
        return "ESync::kGraph";
    case ESync::kAll:
        return "ESync::kAll";
    }
    return "";
}

CSyncInfo::CSyncInfo(ESync level) : m_level(level)
{
    for (int k = 0; k < kSyncKindCount; ++k) {
        // Kinds up to kSyncPreset start with the id their own items carry, so they match without
        // setup; the other kinds start at no object.
        m_filter[k] = k <= kSyncPreset ? kSyncIdNoObject : kSyncIdNone;
    }
}

CSyncInfo& CSyncInfo::operator=(const CSyncInfo& other)
{
    if (this != &other) {
        m_level = other.m_level;
        m_items = other.m_items;
    }
    return *this;
}

void CSyncInfo::SetLevel(ESync level)
{
    if (level > m_level) {
        m_level = level;
    }
}

int32_t CSyncInfo::GetFilter(int32_t kind) const
{
    return (kind >= 0 && kind < kSyncKindCount) ? m_filter[kind] : kSyncIdNone;
}

void CSyncInfo::SetId(int32_t kind, int32_t id)
{
    if (kind >= 0 && kind < kSyncKindCount) {
        m_filter[kind] = id;
    }
}

void CSyncInfo::SetAllKinds()
{
    for (int k = 0; k < kSyncKindCount; ++k) {
        m_filter[k] = kSyncIdAll;
    }
}

void CSyncInfo::SetAnyId(int32_t kind)
{
    if (GetFilter(kind) != kSyncIdAll) {
        SetId(kind, kSyncIdAnyOne);
    }
}

void CSyncInfo::SetFocusIds(const CFocusState& focus)
{
    SetId(kSyncZone, focus.m_zoneId);
    SetId(kSyncStroke, focus.m_strokeId);
    SetId(kSyncNote, focus.m_noteKey);
    SetId(kSyncMediaFile, focus.m_mediaId);
}

bool CSyncInfo::Matches(const CSyncItem& item, int32_t kind) const
{
    int32_t f = GetFilter(kind);
    // Filter 7 takes an item with id 7 but not one with id -2; filter -2 takes any id of the kind.
    return item.m_kind == kind && (f == kSyncIdAnyOne || item.m_id == f);
}

bool CSyncInfo::IsParamChanged(int32_t kind, int32_t param) const
{
    if (m_level >= ESync::kAll) {
        return true;
    }
    int32_t f = GetFilter(kind);
    if (f == kSyncIdAll) {
        return true;
    }
    if (f == kSyncIdNone) {
        return false;
    }
    for (const CSyncItem& item : m_items) {
        if (item.m_param == param && Matches(item, kind)) {
            return true;
        }
    }
    return false;
}

// The level plays no part here, unlike in IsParamChanged: a kAll set without items still answers
// false unless the filter is kSyncIdAll.
bool CSyncInfo::HasOperation(int32_t kind, int32_t op) const
{
    if (GetFilter(kind) == kSyncIdAll) {
        return true;
    }
    for (const CSyncItem& item : m_items) {
        if (item.m_op == op && Matches(item, kind)) {
            return true;
        }
    }
    return false;
}

}  // namespace Project

#pragma once
// Program layouts as data: parameter lists, the sections that take them, one
// generic builder and name lookup over the same tables, and a validator that
// every format's tables must pass.

#include <span>
#include <string>
#include <vector>

#include "programs/Archive.h"

namespace Programs {

// One parameter of a list. m_bit is a payload bit position, or relative to
// the section's first bit when the list serves several sections.
struct SLayoutRow {
    int m_param;
    const char* m_name;
    int m_bit;
    int m_width;
    bool m_signed;
    int m_offset;
    int m_min;
    int m_max;
    int m_default;
};

struct SLayoutList {
    const char* m_name;
    bool m_relative;
    std::span<const SLayoutRow> m_rows;
};

struct SLayoutSection {
    const char* m_name;  // the EBuffer name; sections stand in EBuffer order
    int m_firstBit;
    const SLayoutList* m_list;
};

struct SLayoutTables {
    std::span<const SLayoutSection> m_sections;
    int m_paramCount;  // EParam runs from 0 to m_paramCount - 1
    int m_entryCount;
    int m_payloadBytes;
    const char* m_fillName;  // the entry that closes every list
};

inline constexpr int kFirstSectionBit = 40;
inline constexpr int kMaxFieldWidth = 32;

// Enters every row of every section's list into the archive's layout.
void BuildLayoutFromTables(const SLayoutTables& tables, CArchive& archive);
// "Unknown_Buffer" outside the tables.
std::string LayoutBufferName(const SLayoutTables& tables, int buffer);
// The name of every EParam value, indexed by value (empty where none is given).
std::vector<std::string> LayoutParamNames(const SLayoutTables& tables);
// A name from such a list; "Unknown_Parameter" outside it.
std::string LookUpParamName(const std::vector<std::string>& names, int param);

// Every problem found, one line each; empty when the tables and the archive
// built from the descriptor hold together.
std::vector<std::string> ValidateLayout(const SLayoutTables& tables, const ProgramFormatDescriptor& format);

}  // namespace Programs

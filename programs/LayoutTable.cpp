/*
 * Turns constant layout tables into an archive's parameter entries and names, and checks that
 * tables and archive agree. BuildLayoutFromTables copies each section's rows into the buffer of
 * the same index, turning relative positions into payload positions on the way. ValidateLayout
 * runs three passes over the same tables: bit positions and ranges, then numbering and names, then
 * an archive built from the descriptor. The passes append to one list of messages and go on after
 * a problem, so a single run can report several.
 */
#include "programs/LayoutTable.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace Programs {

namespace {

// Gives the payload bit of a row. For a list shared by two sections the same row lands twice:
// relative bit 2 is 466 in a section that starts at 464 and 722 in one that starts at 720.
int RowBit(const SLayoutSection& section, const SLayoutRow& row)
{
    return section.m_list->m_relative ? section.m_firstBit + row.m_bit : row.m_bit;
}

// Whether v + offset, as stored, fits the row's width: as a two's-complement
// number where the row is read signed, else as an unsigned one.
bool FitsWidth(const SLayoutRow& row, bool readSigned, int64_t v)
{
    // The sum is taken in 64 bits, so a limit near the end of the int range cannot overflow when
    // the offset is added.
    const int64_t stored = v + row.m_offset;
    // The cap keeps the shifts below inside int64_t, since a fill row may be hundreds of bits
    // wide.
    const int w = std::min(row.m_width, 62);
    // Four signed bits hold -8 to 7, so a range of -6 to 6 passes; read unsigned they hold 0 to
    // 15, and -6 fails unless the offset lifts it to 0 or more. The width test comes first because
    // w - 1 would be a negative shift for width 0.
    if (readSigned)
        return row.m_width >= 1 && stored >= -(int64_t(1) << (w - 1)) && stored < (int64_t(1) << (w - 1));
    return stored >= 0 && stored < (int64_t(1) << w);
}

// Prefix that names section and row, because a row of a shared list can be wrong in one section
// and right in another.
std::string Where(const SLayoutSection& section, const SLayoutRow& row)
{
    return std::string(section.m_name) + "." + row.m_name + ": ";
}

// Rows in bit order, back to back from the section's first bit, a whole
// number of bytes; values of 1 to 32 bits, only the fill entry wider.
void CheckSection(const SLayoutTables& tables, const SLayoutSection& section, bool neverSigned,
                  std::vector<std::string>& out)
{
    int bit = section.m_firstBit;
    for (const SLayoutRow& row : section.m_list->m_rows) {
        const int at = RowBit(section, row);
        if (at != bit)
            out.push_back(Where(section, row) + (at > bit ? "gap" : "overlap") + " at bit " + std::to_string(bit));
        // Only a fill row whose minimum and maximum are both 0 may exceed kMaxFieldWidth; it
        // carries no value that a 32-bit read could cut short.
        const bool fill = std::string(row.m_name) == tables.m_fillName;
        if (row.m_width < 1 || (row.m_width > kMaxFieldWidth && !(fill && row.m_min == 0 && row.m_max == 0)))
            out.push_back(Where(section, row) + "width " + std::to_string(row.m_width));
        if (row.m_min > row.m_max || row.m_default < row.m_min || row.m_default > row.m_max)
            out.push_back(Where(section, row) + "default out of range");
        // A format that never sign-extends reads even a row marked signed as unsigned, so its
        // range is tested that way.
        const bool readSigned = row.m_signed && !neverSigned;
        if (!FitsWidth(row, readSigned, row.m_min) || !FitsWidth(row, readSigned, row.m_max) ||
            !FitsWidth(row, readSigned, row.m_default))
            out.push_back(Where(section, row) + "range does not fit the width");
        // Continues from where the row really stands, not from where it was expected, so one
        // misplaced row does not make all later rows report a gap or overlap.
        bit = at + row.m_width;
    }
    const auto& rows = section.m_list->m_rows;
    if (rows.empty() || std::string(rows.back().m_name) != tables.m_fillName)
        out.push_back(std::string(section.m_name) + ": does not end with the fill entry");
    if (section.m_firstBit % 8 != 0 || bit % 8 != 0)
        out.push_back(std::string(section.m_name) + ": not byte-aligned");
}

// Sections back to back, each after its length byte, the first at bit 40.
void CheckSections(const SLayoutTables& tables, bool neverSigned, std::vector<std::string>& out)
{
    // Walks the payload with the bit at which the next section has to start. It also adds up rows
    // per section, so a list used by two sections counts twice, as it does in the built archive.
    int expected = kFirstSectionBit;
    int entries = 0;
    for (const SLayoutSection& section : tables.m_sections) {
        if (section.m_firstBit != expected)
            out.push_back(std::string(section.m_name) + ": starts at bit " + std::to_string(section.m_firstBit) +
                          ", not " + std::to_string(expected));
        CheckSection(tables, section, neverSigned, out);
        const auto& rows = section.m_list->m_rows;
        const int end = rows.empty() ? section.m_firstBit : RowBit(section, rows.back()) + rows.back().m_width;
        // The 8 bits are the next section's length byte: a section that ends at bit 136 puts the
        // next one at 144.
        expected = end + 8;
        entries += static_cast<int>(rows.size());
    }
    if (entries != tables.m_entryCount)
        out.push_back("entry count " + std::to_string(entries) + ", not " + std::to_string(tables.m_entryCount));
}

// Every EParam value named once, the same name wherever it stands, each value
// in exactly one list but the fill entry, names in ascending byte order.
void CheckNames(const SLayoutTables& tables, std::vector<std::string>& out)
{
    // A set of pointers holds a shared list once, so its parameters are not counted again for the
    // second section that uses it.
    std::set<const SLayoutList*> lists;
    for (const SLayoutSection& section : tables.m_sections)
        lists.insert(section.m_list);
    std::vector<int> uses(static_cast<size_t>(tables.m_paramCount), 0);
    const std::vector<std::string> names = LayoutParamNames(tables);
    for (const SLayoutList* list : lists) {
        for (const SLayoutRow& row : list->m_rows) {
            if (row.m_param < 0 || row.m_param >= tables.m_paramCount) {
                out.push_back(std::string(list->m_name) + ": parameter " + std::to_string(row.m_param));
                // An index outside the range must not reach uses or names below, which have one
                // element per parameter.
                continue;
            }
            ++uses[static_cast<size_t>(row.m_param)];
            // LayoutParamNames keeps the first name it meets for a value, so a different name in a
            // later row shows up here.
            if (names[static_cast<size_t>(row.m_param)] != row.m_name)
                out.push_back(std::string(list->m_name) + ": two names for " + std::to_string(row.m_param));
        }
    }
    for (int p = 0; p < tables.m_paramCount; ++p) {
        const size_t i = static_cast<size_t>(p);
        const bool fill = names[i] == tables.m_fillName;
        // The fill entry has to stand once in each distinct list, so with four lists its count is
        // 4; any other parameter has to count 1, which also reports values that no row uses.
        if (fill ? uses[i] != static_cast<int>(lists.size()) : uses[i] != 1)
            out.push_back("parameter " + std::to_string(p) + " stands in " + std::to_string(uses[i]) + " lists");
        // The comparison is strict, so two neighbouring values with equal names are reported too.
        if (p > 0 && !(names[i - 1] < names[i]))
            out.push_back("names out of order at " + std::to_string(p) + ": " + names[i]);
    }
}

// The archive built from the descriptor holds exactly the tables' entries.
void CheckBuilt(const SLayoutTables& tables, const ProgramFormatDescriptor& format, std::vector<std::string>& out)
{
    // Constructing from the descriptor runs the format's own builder, so this pass tests what
    // programs will really use rather than the tables alone.
    const CArchive archive(format);
    if (archive.GetPayloadSize() != tables.m_payloadBytes)
        out.push_back("payload of " + std::to_string(archive.GetPayloadSize()) + " bytes");
    if (archive.GetBufferCount() != static_cast<int>(tables.m_sections.size()))
        out.push_back("layout of " + std::to_string(archive.GetBufferCount()) + " buffers");
    // Counting the present entries finds those the archive holds beyond the tables; the row-by-row
    // comparison further down would not notice them.
    int present = 0;
    for (int b = 0; b < archive.GetBufferCount(); ++b)
        for (const SParamDesc& entry : archive.GetBufferTable(b))
            present += entry.IsPresent() ? 1 : 0;
    if (present != tables.m_entryCount)
        out.push_back("built " + std::to_string(present) + " entries");
    for (size_t b = 0; b < tables.m_sections.size(); ++b) {
        const SLayoutSection& section = tables.m_sections[b];
        const ParamTable& table = archive.GetBufferTable(static_cast<int>(b));
        for (const SLayoutRow& row : section.m_list->m_rows) {
            // Must list the fields in the same order and with the same conversions as
            // BuildLayoutFromTables, or correct entries would be reported as different.
            const SParamDesc want{RowBit(section, row), row.m_width, row.m_signed ? 1 : 0, row.m_offset,
                                  row.m_min,           row.m_max,   row.m_default};
            if (!(CArchive::GetParamEntry(table, row.m_param) == want))
                out.push_back(Where(section, row) + "built entry differs");
        }
        // The length byte stands directly before its section: a section at bit 40 has it in
        // payload byte 4. With an end at bit 136 it must hold (136 - 40) / 8 = 12.
        const int lengthByte = section.m_firstBit / 8 - 1;
        const auto& rows = section.m_list->m_rows;
        const int bytes = rows.empty() ? 0 : (RowBit(section, rows.back()) + rows.back().m_width - section.m_firstBit) / 8;
        if (lengthByte < 0 || lengthByte >= static_cast<int>(archive.GetPayload().size()) ||
            archive.GetPayload()[static_cast<size_t>(lengthByte)] != (bytes & 0xFF))
            out.push_back(std::string(section.m_name) + ": length byte");
    }
}

}  // namespace

// The index of a section is used as the buffer number, so the order of m_sections decides which
// buffer a list fills. The signed flag is copied as the row gives it, even for a format that never
// sign-extends.
void BuildLayoutFromTables(const SLayoutTables& tables, CArchive& archive)
{
    for (size_t b = 0; b < tables.m_sections.size(); ++b) {
        const SLayoutSection& section = tables.m_sections[b];
        ParamTable& table = archive.GetBufferTable(static_cast<int>(b));
        for (const SLayoutRow& row : section.m_list->m_rows) {
            // The table may grow with each entry, so it is looked up again.
            CArchive::GetParamEntry(table, row.m_param) =
                SParamDesc{RowBit(section, row), row.m_width, row.m_signed ? 1 : 0, row.m_offset,
                           row.m_min,           row.m_max,   row.m_default};
        }
    }
}

// The negative test comes before the cast, which would turn -1 into a huge index.
std::string LayoutBufferName(const SLayoutTables& tables, int buffer)
{
    if (buffer < 0 || static_cast<size_t>(buffer) >= tables.m_sections.size())
        return "Unknown_Buffer";
    return tables.m_sections[static_cast<size_t>(buffer)].m_name;
}

// Walks sections in order and keeps the first name found for each value. Values out of range are
// skipped here and reported by CheckNames.
std::vector<std::string> LayoutParamNames(const SLayoutTables& tables)
{
    // A negative count becomes 0 and gives an empty list instead of a huge allocation.
    std::vector<std::string> names(static_cast<size_t>(std::max(tables.m_paramCount, 0)));
    for (const SLayoutSection& section : tables.m_sections)
        for (const SLayoutRow& row : section.m_list->m_rows)
            if (row.m_param >= 0 && row.m_param < tables.m_paramCount && names[static_cast<size_t>(row.m_param)].empty())
                names[static_cast<size_t>(row.m_param)] = row.m_name;
    return names;
}

// An empty name counts as unknown, so a value that no row names gives the same answer as one out
// of range.
std::string LookUpParamName(const std::vector<std::string>& names, int param)
{
    if (param < 0 || static_cast<size_t>(param) >= names.size() || names[static_cast<size_t>(param)].empty())
        return "Unknown_Parameter";
    return names[static_cast<size_t>(param)];
}

// Builds a whole archive and many strings, so it suits a test or a start-up check rather than each
// file read.
std::vector<std::string> ValidateLayout(const SLayoutTables& tables, const ProgramFormatDescriptor& format)
{
    std::vector<std::string> out;
    CheckSections(tables, format.m_neverSigned == 1, out);
    CheckNames(tables, out);
    CheckBuilt(tables, format, out);
    return out;
}

}  // namespace Programs

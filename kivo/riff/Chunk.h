#pragma once
// Chunks and forms (container chunks) of RIFF and IFF files.

#include "kivo/riff/Media.h"

namespace Kivo::RIFF {

inline constexpr FourCC kIdRIFF = MakeFourCC("RIFF");
inline constexpr FourCC kIdLIST = MakeFourCC("LIST");
inline constexpr FourCC kIdFORM = MakeFourCC("FORM");
inline constexpr FourCC kIdAIFF = MakeFourCC("AIFF");

bool IsContainerId(FourCC id);

// Byte order 1: little-endian size fields (RIFF); any other value: big-endian (IFF).
class CChunk : public CMedia {
public:
    // Reading: reads the header at the parent's position. The extent is limited to the
    // parent's end and the file's end; a header that cannot be read whole leaves the
    // chunk incomplete (IsHeaderComplete false).
    CChunk(int byteOrder, CMedia* parent);
    // Writing: a new empty chunk at the parent's position (inserted).
    CChunk(int byteOrder, CMedia* parent, FourCC id);
    // Writing with a preset extent: header bytes inside it overwrite, the rest is inserted.
    CChunk(int byteOrder, CMedia* parent, FourCC id, int64_t extent);
    // Detached, to be placed later with WriteHeader.
    CChunk(int byteOrder, FourCC id);
    CChunk(int byteOrder, FourCC id, int64_t extent);
    CChunk(const CChunk& other) = default;

    bool Rewind() override;  // first data byte
    int64_t Insert(const void* buffer, int64_t count) override;
    virtual bool ReadHeader(CMedia* parent);
    virtual bool WriteHeader(CMedia* parent);

    int64_t ReadPadded(void* buffer, int64_t count, int pad);
    int64_t SeekRelative(int64_t delta);
    bool SeekEnd();     // past the data and its pad byte
    bool SeekHeader();  // the first id byte
    // Appends a chunk after this chunk's data, growing every enclosing chunk.
    bool Append(CChunk& chunk);

    int64_t GetDataSize() const { return m_extent > 8 ? m_extent - 8 : 0; }
    FourCC GetId() const { return m_id; }
    bool IsForm() const { return IsContainerId(m_id); }
    wxString GetIdText() const { return FourCCToString(m_id); }
    int GetByteOrder() const { return m_byteOrder; }
    bool IsHeaderComplete() const { return m_headerComplete; }

protected:
    void OnGrown() override;
    void ReadChunkHeader();
    bool WriteChunkHeader();
    uint32_t LoadSize(const uint8_t* p) const;
    void StoreSize(uint8_t* p, uint32_t size) const;

    int m_byteOrder = 1;
    FourCC m_id = 0;
    bool m_headerComplete = false;
};

class CForm : public CChunk {
public:
    class iterator;

    CForm(int byteOrder, CMedia* parent);
    CForm(int byteOrder, CMedia* parent, FourCC formType, FourCC id);
    CForm(int byteOrder, FourCC formType, FourCC id);
    CForm(const CForm& other) = default;

    bool Rewind() override;  // first child, after the form type
    bool ReadHeader(CMedia* parent) override;
    bool WriteHeader(CMedia* parent) override;

    FourCC GetFormType() const { return m_formType; }
    wxString GetFormTypeText() const { return FourCCToString(m_formType); }
    // Writes the chunk in front of the first child.
    bool Prepend(CChunk& chunk);

    // The child at the form's position (a CForm for container ids), or none at the end
    // or at a header that cannot be read whole. The caller owns it.
    CChunk* Next();
    iterator begin();
    iterator end();

protected:
    void ReadFormType();

    FourCC m_formType = MakeFourCC("    ");
};

// Walks a form's children; owns the current child.
class CForm::iterator {
public:
    iterator() = default;
    iterator(CForm* form, CChunk* child) : m_form(form), m_child(child) {}
    iterator(iterator&& other) noexcept;
    iterator& operator=(iterator&& other) noexcept;
    iterator(const iterator&) = delete;
    iterator& operator=(const iterator&) = delete;
    ~iterator() { delete m_child; }

    bool operator==(const iterator& other) const { return m_child == other.m_child; }
    bool operator!=(const iterator& other) const { return m_child != other.m_child; }
    CChunk* operator*() const { return m_child; }
    CChunk* operator->() const { return m_child; }
    iterator& operator++();
    // Depth-first with skip 0: a container's children come next instead of its sibling.
    iterator& Step(int skip);
    // Positions the form at the current child's header; callers build a typed chunk there.
    CForm* SeekToCurrent();
    // Writes the chunk at the current child's header, or at the form's end.
    bool InsertChunk(CChunk& chunk);

private:
    CForm* m_form = nullptr;
    CChunk* m_child = nullptr;
};

}  // namespace Kivo::RIFF

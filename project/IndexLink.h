#pragma once
// The link from a zone, stroke or media file to the id index of the project that holds it,
// so that a change to a list or an id reaches the index. A copy is not linked: it belongs
// to no project until one takes it in.

namespace Project {

class CIdIndex;

class CIndexLink {
public:
    CIndexLink() = default;
    CIndexLink(const CIndexLink&) noexcept {}
    CIndexLink& operator=(const CIndexLink&) noexcept { return *this; }

    void Attach(CIdIndex* index) { m_index = index; }
    // Tells the linked index, if any, that what it answers may have changed.
    void Touch() const;

private:
    CIdIndex* m_index = nullptr;
};

}  // namespace Project

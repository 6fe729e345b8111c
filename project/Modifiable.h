#pragma once
// Base of every model object: a modify stamp in whole seconds and a modified flag.

#include <cstdint>

namespace Project {

class CModifiable {
public:
    CModifiable() = default;
    CModifiable(const CModifiable& other) = default;
    CModifiable& operator=(const CModifiable& other) = default;
    virtual ~CModifiable() = default;

    virtual int64_t GetModifyDate() const { return m_modifyDate; }
    virtual bool IsModified() const { return m_modified; }
    // True also stamps the current time (-1 when it does not fit); false keeps the stamp.
    virtual void SetModified(bool modified);

    // The object's own stamp, as read from and written to the project file.
    int64_t GetOwnModifyDate() const { return m_modifyDate; }
    void SetOwnModifyDate(int64_t date) { m_modifyDate = date; }
    bool IsOwnModified() const { return m_modified; }

protected:
    void SetOwnModified(bool modified);

    // While one lives, stamps on this thread take the time read when the outermost began:
    // an object and everything it holds, marked together, read the clock once.
    class CStampOnce {
    public:
        CStampOnce();
        ~CStampOnce();
        CStampOnce(const CStampOnce&) = delete;
        CStampOnce& operator=(const CStampOnce&) = delete;
    };

private:
    int64_t m_modifyDate = 0;
    bool m_modified = false;
};

}  // namespace Project

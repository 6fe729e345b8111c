/*
 * Builds failure texts in layers, Explain on Describe on GetReason, each testing for an error
 * first so that no stray colon appears without one.
 */
#include "kivo/filesystem/WriteFailure.h"

#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::FileSystem {

wxString SWriteFailure::GetReason() const
{
    return HasFailed() ? SystemErrorText(m_error) : wxString();
}

wxString SWriteFailure::Describe() const
{
    return HasFailed() ? m_file + ": " + GetReason() : wxString();
}

wxString SWriteFailure::Explain(const wxString& message) const
{
    return HasFailed() ? message + ": " + Describe() : message;
}

}  // namespace Kivo::FileSystem

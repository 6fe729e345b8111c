#pragma once
// The name of a new recording: "<folder>//rec_<stamp>.wav", the stamp being the local time
// to the second. Two recordings started in the same second would share a name, so a name
// that is taken gets "_1", "_2", ... before ".wav".

#include <functional>

#include <wx/datetime.h>
#include <wx/string.h>

namespace ViewLogic {

// The first free name; exists answers whether a file of that name exists.
wxString RecordFileName(const wxString& folder, const wxDateTime& local,
                        const std::function<bool(const wxString&)>& exists);

}  // namespace ViewLogic

#pragma once
// File-type codes of the instruments' files and the names of the partitions
// that hold sounds. A code is a file-name extension; its first four characters
// are the file's type tag. Inline, so they are initialised before any global
// of a file that includes this header.

#include <wx/string.h>

namespace Kivo::FileStream {

inline const wxString kExtVpno(wxS("vpno"));    // piano-library sound
inline const wxString kExtVsp(wxS("vsp"));      // package file
inline const wxString kExtVsmp(wxS("vsmp"));    // sample-library sound, format 1 or 2
inline const wxString kExtVsmp3(wxS("vsmp3"));  // sample-library sound, format 3
inline const wxString kExtVsmp4(wxS("vsmp4"));  // sample-library sound, format 4
inline const wxString kExtVpip(wxS("vpip"));    // pipe sound
inline const wxString kExtVpdl(wxS("vpdl"));    // pedal sound

inline const wxString kPartitionPiano(wxS("Piano"));
inline const wxString kPartitionSampLib(wxS("Samp Lib"));

}  // namespace Kivo::FileStream

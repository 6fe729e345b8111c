#pragma once
// Windows-1252 as a toolkit conversion, whatever the process locale: the code page of zip
// entry names stored without the UTF-8 flag. Characters without a Windows-1252 form
// cannot be encoded (the conversion fails).

#include <wx/strconv.h>

namespace Kivo::Zip {

class CWindows1252Conv : public wxMBConv {
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override;
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override;
    size_t GetMBNulLen() const override { return 1; }
    wxMBConv* Clone() const override { return new CWindows1252Conv; }
};

}  // namespace Kivo::Zip

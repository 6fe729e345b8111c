// One table over every model id: the class the factory chooses for an identity
// and what that model describes.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <typeinfo>

#include "Fakes.h"
#include "kivo/product/ProductFactory.h"

using namespace Kivo::Product;

namespace {

// Expected maximum version in rows whose product reports kOpenVersion as its upper limit; REFUSED
// rows use it too.
constexpr uint32_t kOpen = kOpenVersion;

// The first five fields are the identity passed to MakeCaps, and the rest is what the resulting
// product must report. Rows are filled by position, so a field added, moved or removed here has to
// be matched in kCases and in the REFUSED macro. The text fields are plain pointers and own
// nothing.
struct SModelCase {
    // Signed because one row feeds in -2, the same id that a product reports after a refusal.
    int32_t id;
    uint32_t os, build, ft, variant;
    // Expected return of SetCurrentProduct. 0 means the identity is served. Rows with 2 use a
    // model that other rows serve at a different os or build; rows with 1 use an id with no served
    // row, or model 35 with variant 0 or 4.
    int result;
    // Dynamic class name without the Kivo::Product:: prefix, as ClassName returns it.
    const char* className;
    const char* name;
    uint32_t minOs, recOs, maxOs;
    int32_t lowKey, highKey;
    const char* backupExt;
    const char* backupTitle;
    const char* contentVersions;  // supported among 0..5
    // An empty string in a served row skips the partition comparison, as in the row for model 34
    // with os 1.
    const char* partitions;       // "name=kind:specs" joined by "; ", in any order
};

// Gets the dynamic class from typeid, which looks through the base reference to the object the
// factory picked. Two classes that report the same product name, such as CTovin and CTovinPreV400,
// can be told apart only this way.
std::string ClassName(const CProductBase& product)
{
    int status = 0;
    // With a null buffer the demangler allocates the result with malloc, so this function must
    // release it with free. It returns null when demangling fails.
    char* name = abi::__cxa_demangle(typeid(product).name(), nullptr, nullptr, &status);
    // The text is copied before the buffer is released, and a failed demangle becomes an empty
    // string because std::string can't be built from null.
    std::string out = name ? name : "";
    std::free(name);
    const std::string prefix = "Kivo::Product::";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // "Kivo::Product::CTovin" becomes "CTovin", while a name from elsewhere is returned whole.
    return out.rfind(prefix, 0) == 0 ? out.substr(prefix.size()) : out;
}

// Builds "extension[/type][ min-max]". Extension vsmp3 with type vsmp and versions 300 to 399
// gives "vsmp3/vsmp 300-399"; extension vpdl with the same type and no versions gives just "vpdl".
std::string SpecText(const CFileSpec& spec)
{
    std::string text = spec.GetExtension().utf8_string();
    const std::string type = spec.GetType().ToString().utf8_string();
    // This comparison has to come before the version range is appended, while text still holds the
    // bare extension.
    if (type != text) text += "/" + type;
    // -1 marks a missing bound. The range is left out only when both are missing; with just one
    // missing, the -1 is printed, so 5 with no maximum would read "5--1".
    if (spec.GetMinVersion() != -1 || spec.GetMaxVersion() != -1)
        text += " " + std::to_string(spec.GetMinVersion()) + "-" + std::to_string(spec.GetMaxVersion());
    return text;
}

// Turns each partition into "name=kind:spec,spec" so it can be compared with the table text. The
// specs keep the order in which the product stores them, so the table must list them in that
// order.
std::vector<std::string> Partitions(const CProductBase& product)
{
    std::vector<std::string> out;
    for (const auto& [name, partition] : product.GetPartitions()) {
        std::string entry = name.utf8_string() + "=" + std::to_string(partition->GetKind()) + ":";
        for (uint32_t i = 0; i < partition->m_fileSpecs.GetCount(); ++i) {
            if (i)
                entry += ',';
            entry += SpecText(partition->m_fileSpecs.At(i));
        }
        out.push_back(entry);
    }
    // Sorting here and in Split makes the comparison independent of the order in which the product
    // holds its partitions.
    std::sort(out.begin(), out.end());
    return out;
}

// Cuts a table string at each "; " and sorts the pieces to match the output of Partitions. Spec
// lists stay whole because they are joined by a bare comma.
std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    // The last piece moves start to size + 2, which ends the loop. Because of the <=, empty text
    // yields one empty piece rather than none, and a trailing "; " would add an empty entry that
    // no partition matches.
    while (start <= text.size()) {
        size_t end = text.find("; ", start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Probes versions 0 to 5 and joins the accepted ones, for example "3,4,5" for CTovin3. Support for
// a version above 5 would not show up here.
std::string ContentVersions(const CProductBase& product)
{
    std::string out;
    for (int v = 0; v <= 5; ++v)
        if (product.IsContentVersionSupported(v)) {
            if (!out.empty())
                out += ',';
            out += std::to_string(v);
        }
    return out;
}

// Relies on adjacent string literals being merged, so n must itself be a literal. NATIVE("Native
// (FFS)") gives "Native (FFS)=13:*".
#define NATIVE(n) n "=13:*"
const char* const kTovinParts = NATIVE("Native (FFS)") "; Program=2:vtpg; Synth=4:vts";
// Only fills the column in REFUSED rows; for those the test checks directly that the partition
// list is empty.
const char* const kGeneric = "";

// Partitions of each model as its description lists them.
const std::string kSarvel3Common = "Native (Piano)=13:*; Native (Samp Lib)=13:*; Program=2:vspg; Live=8:vsli; "
                                   "System=9:vssy; Organ Presets=11:vsop";
// One partition with two specs, so the comma-separated order matters here.
const std::string kPianoV6 = "Piano=0:vpno 500-599,vpno 600-699";
const std::string kPedal = "Piano (Native)=13:*; Pedal (Native)=13:*; Piano Pedal=10:vpdl; Samp Lib (Native)=13:*";

// The p strings carry the model id in their name, with a letter where one model has several
// layouts. This one also serves model 8, as does p3b. The std::string wrapper is needed because
// two character pointers can't be added.
const std::string p3a = std::string(kTovinParts) + "; Piano=0:vsp,vpno 400-599";
const std::string p3b = std::string(kTovinParts) + "; Piano=0:vsp,vpno 400-499";
// The oldest layout of model 3, expected at os 312: vsp alone. At os 499 p3b adds vpno 400-499,
// and at 508 p3a widens that to 400-599.
const std::string p3c = std::string(kTovinParts) + "; Piano=0:vsp";
// Differs from p5b only in the vsmp range: at os 203, build 626 expects 0-299 and build 625 still
// expects 0-199.
const std::string p5a = "Samp Lib=1:vsmp 0-299,vri; Program=2:vrp; SRibo=13:vrs; RAMFS=13:vrr; System=9:vrsy";
const std::string p5b = "Samp Lib=1:vsmp 0-199,vri; Program=2:vrp; SRibo=13:vrs; RAMFS=13:vrr; System=9:vrsy";
// Middle step of model 7: os 249 expects piano files up to 499 (p7b), os 250 up to 599 (this one),
// and os 311 build 364 also raises the sample range from 199 to 299 (p7c).
const std::string p7a = kSarvel3Common + "; Piano=0:vpno 400-599; Samp Lib=1:vsmp 0-199";
const std::string p7b = kSarvel3Common + "; Piano=0:vpno 400-499; Samp Lib=1:vsmp 0-199";
const std::string p7c = kSarvel3Common + "; Piano=0:vpno 400-599; Samp Lib=1:vsmp 0-299";
// "13:" with nothing after the colon means the specs print as empty text, which is not the same as
// "13:*".
const std::string p9 = "Pipe (Native)=13:; Pipe=12:vpip; Program=2:vdpg; Live=8:vdli; System=9:vdsy";
const std::string p11 = kSarvel3Common + "; Piano=0:vpno 500-599; Samp Lib=1:vsmp 0-299";
const std::string p12 = "Pipe (Native)=13:; Pipe=12:vpip; Program=2:vd2p; Live=8:vd2l; System=9:vd2s";
const std::string p32 = "Piano (Native)=13:*; Piano=0:vpno 500-599; Pedal (Native)=13:*; Program=2:vmpg; "
                        "Live=8:vmli; System=9:vmsy";
// Expected for os 300, build 800, ft 7. The p33b layout, for os 200, has no Piano Pedal partition,
// stops piano files at 599 and samples at 199.
const std::string p33a = kPedal + "; " + kPianoV6 + "; Samp Lib=1:vsmp 0-299; Program=2:vt2p; Synth=4:vt2s; "
                         "Live=8:vt2l; Settings=9:vt2y";
const std::string p33b = "Piano (Native)=13:*; Pedal (Native)=13:*; Samp Lib (Native)=13:*; Piano=0:vpno 500-599; "
                         "Samp Lib=1:vsmp 0-199; Program=2:vt2p; Synth=4:vt2s; Live=8:vt2l; Settings=9:vt2y";
const std::string p34 = "Piano (Native)=13:*; Piano=0:vpno 500-599; Piano Pedal (Native)=13:*; Piano Pedal=10:vpdl; "
                        "Samp Lib (Native)=13:*; Samp Lib=1:vsmp 0-299; Program=2:vm2p; Live=8:vm2l; Settings=9:vm2s";
const std::string p35 = "Piano (Native)=13:*; Samp Lib (Native)=13:*; Piano=0:vpno 500-599; Samp Lib=1:vsmp 0-299; "
                        "Program=2:vs4p; Live=8:vs4l; Settings=9:vs4s";
const std::string p36 = "Performance=3:vz4p; Program=2:vz4s; Settings=9:vz4t";
const std::string p37 = "Performance=3:vzxp; Program=2:vzxs; Settings=9:vzxt";
// Here the sample extension differs from its type, so SpecText prints both. The SRibo entry has
// the same pair without a version range.
const std::string p38 = kPedal + "; " + kPianoV6 + "; E2P FFS=13:*; Samp Lib=1:vsmp3/vsmp 300-399; "
                        "SRibo=13:vsmp3/vsmp; Program=3:vt3f; Song=7:vt3s; Synth=4:vt3y; Live=8:vt3l; Settings=9:vt3t";
const std::string p39 = "Piano (Native)=13:*; " + kPianoV6 + "; Samp Lib (Native)=13:*; Samp Lib=1:vsmp 0-299; "
                        "Program=2:vs5p; Set List=7:vs5t; Live=8:vs5l; Settings=9:vs5s";
const std::string p40 = "Piano (Native)=13:*; " + kPianoV6 + "; Piano Pedal (Native)=13:*; Piano Pedal=10:vpdl; "
                        "Samp Lib (Native)=13:*; Samp Lib=1:vsmp 0-299; Program=2:vm3p; Live=8:vm3l; Settings=9:vm3s";
const std::string p41 = kPedal + "; " + kPianoV6 + "; E2P FFS=13:*; Samp Lib=1:vsmp3/vsmp 300-399; Program=2:vs6p; "
                        "Live=8:vs6l; Settings=9:vs6t";
const std::string p42 = kPedal + "; " + kPianoV6 + "; E2P FFS=13:*; Samp Lib=1:vsmp3/vsmp 300-399; Program=2:vm4p; "
                        "Live=8:vm4l; Settings=9:vm4t";
const std::string p43 = kPedal + "; " + kPianoV6 + "; E2P FFS=13:*; Samp Lib=1:vsmp3/vsmp 300-399; Program=2:vup; "
                        "Live=8:vul; Settings=9:vus";
// Has the Transient partition expected at os 84 build 374; p44b, for os 85 build 1, is the same
// list without it.
const std::string p44a = "Samp Lib (Native)=13:*; Samp Lib=1:vsmp3/vsmp 300-399; Transient=13:vsmp3/vsmp; "
                         "Program=3:vr2p; Live=8:vr2l; Settings=9:vr2s; E2P FFS=13:*";
const std::string p44b = "Samp Lib (Native)=13:*; Samp Lib=1:vsmp3/vsmp 300-399; Program=3:vr2p; Live=8:vr2l; "
                         "Settings=9:vr2s; E2P FFS=13:*";
const std::string p45 = kPedal + "; " + kPianoV6 + "; E2P FFS=13:*; Samp Lib=1:vsmp4/vsmp 400-499; Program=2:vm5p; "
                        "Live=8:vm5l; Settings=9:vm5t";
const std::string p46 = kPedal + "; " + kPianoV6 + "; E2P FFS=13:*; Samp Lib=1:vsmp4/vsmp 400-499; Program=3:vt4p; "
                        "Synth Preset=4:vt4y; Organ Preset=5:vt4o; Piano Preset=6:vt4n; Live=8:vt4l; "
                        "Settings=9:vt4t,vt4g";
const std::string p56 = kPedal + "; " + kPianoV6 + "; E2P FFS=13:*; Samp Lib=1:vsmp4/vsmp 400-499; Program=2:vu2p; "
                        "Live=8:vu2l; Settings=9:vu2t";
const std::string p57 = kPedal + "; " + kPianoV6 + "; E2P FFS=13:*; Samp Lib=1:vsmp4/vsmp 400-499; Program=2:vm6p; "
                        "Live=8:vm6l; Settings=9:vm6t";
const std::string p58 = "Pipe (Native)=13:; Pipe=12:vpip; Program=2:vi3p; Live=8:vi3l; Settings=9:vi3t; "
                        "E2P FFS=13:*";
const std::string p59 = kPedal + "; " + kPianoV6 + "; E2P FFS=13:*; Samp Lib=1:vsmp4/vsmp 400-499; Program=2:vs7p; "
                        "Live=8:vs7l; Song=7:vs7s; Settings=9:vs7t; Song Mode=13:*; Synth Preset=13:vs7r";

// A refused identity leaves the plain "Generic" product current.
#define REFUSED(id, os, build, ft, variant, result) \
    {id, os, build, ft, variant, result, "CProductBase", "Generic", 0, 0, kOpen, 0, 0, "", "", "0", kGeneric}

// Rows sit on both sides of a limit where behaviour changes: model 3 is served at os 312 and
// refused at 311. An os below minOs can still be served, as model 9 at os 50 with a minimum of
// 100. Os 1 is accepted with build 1 but refused with build 2 for models 3 and 7. The c_str()
// pointers need the strings above to be built first, which their order in this file ensures.
const SModelCase kCases[] = {
    {3, 508, 1, 0, 0, 0, "CTovin", "Vask Tovin", 500, 508, kOpen, 0, 0, "vtb", "Vask Tovin Backup", "0", p3a.c_str()},
    {3, 1, 1, 0, 0, 0, "CTovin", "Vask Tovin", 500, 508, kOpen, 0, 0, "vtb", "Vask Tovin Backup", "0", p3a.c_str()},
    {3, 499, 1, 0, 0, 0, "CTovin_PreVPNOv5", "Vask Tovin", 400, 420, 499, 0, 0, "vtb", "Vask Tovin Backup", "0",
     p3b.c_str()},
    {3, 312, 1, 0, 0, 0, "CTovinPreV400", "Vask Tovin", 312, 312, 399, 0, 0, "vtb", "Vask Tovin Backup", "0",
     p3c.c_str()},
    REFUSED(3, 311, 1, 0, 0, 2),
    REFUSED(3, 1, 2, 0, 0, 2),
    {5, 203, 626, 0, 0, 0, "CRibo", "Vask Ribo", 200, 214, kOpen, 36, 84, "vrb", "Vask Ribo Backup", "0", p5a.c_str()},
    {5, 203, 625, 0, 0, 0, "CRibo", "Vask Ribo", 200, 214, kOpen, 36, 84, "vrb", "Vask Ribo Backup", "0", p5b.c_str()},
    {5, 10, 1, 0, 0, 0, "CRibo", "Vask Ribo", 200, 214, kOpen, 36, 84, "vrb", "Vask Ribo Backup", "0", p5b.c_str()},
    {7, 250, 1, 0, 2, 0, "CSarvel3", "Vask Sarvel 3", 250, 314, kOpen, 29, 101, "vsb", "Vask Sarvel 3 Backup", "0",
     p7a.c_str()},
    {7, 311, 364, 0, 1, 0, "CSarvel3", "Vask Sarvel 3", 250, 314, kOpen, 36, 96, "vsb", "Vask Sarvel 3 Backup", "0",
     p7c.c_str()},
    {7, 1, 1, 0, 0, 0, "CSarvel3", "Vask Sarvel 3", 250, 314, kOpen, 0, 0, "vsb", "Vask Sarvel 3 Backup", "0",
     p7a.c_str()},
    {7, 249, 1, 0, 1, 0, "CSarvel3_PreVPNOv5", "Vask Sarvel 3", 100, 206, 206, 36, 96, "vsb", "Vask Sarvel 3 Backup",
     "0", p7b.c_str()},
    REFUSED(7, 99, 1, 0, 1, 2),
    REFUSED(7, 1, 2, 0, 1, 2),
    {8, 608, 1, 0, 0, 0, "CTovinEX", "Vask Tovin EX", 550, 608, kOpen, 0, 0, "vtb", "Vask Tovin Backup", "0",
     p3a.c_str()},
    {8, 549, 1, 0, 0, 0, "CTovinEX_PreVPNOv5", "Vask Tovin EX", 400, 516, 549, 0, 0, "vtb", "Vask Tovin Backup", "0",
     p3b.c_str()},
    REFUSED(8, 399, 1, 0, 0, 2),
    {9, 50, 1, 0, 3, 0, "CDolv", "Vask Dolv", 100, 132, kOpen, 0, 0, "vdb", "Vask Dolv Backup", "0", p9.c_str()},
    {11, 313, 132, 0, 3, 0, "CSarvel3HP", "Vask Sarvel 3 HP", 100, 314, kOpen, 29, 101, "vsb", "Vask Sarvel 3 Backup",
     "0", p11.c_str()},
    {12, 100, 1, 0, 0, 0, "CDolvD", "Vask DolvD", 100, 112, kOpen, 0, 0, "vd2b", "Vask DolvD Backup", "0", p12.c_str()},
    {32, 100, 1, 0, 0, 0, "CMerko", "Vask Merko", 100, 148, kOpen, 0, 0, "vmb", "Vask Merko Backup", "0", p32.c_str()},
    {33, 300, 800, 7, 6, 0, "CTovin2", "Vask Tovin 2", 100, 300, kOpen, 21, 108, "vt2exb", "Vask Tovin 2 EX Backup", "0",
     p33a.c_str()},
    {33, 200, 700, 6, 0, 0, "CTovin2", "Vask Tovin 2", 100, 300, kOpen, 0, 0, "vt2b", "Vask Tovin 2 Backup", "0",
     p33b.c_str()},
    {33, 200, 700, 6, 2, 0, "CTovin2", "Vask Tovin 2", 100, 300, kOpen, 27, 103, "vt2b", "Vask Tovin 2 Backup", "0",
     p33b.c_str()},
    {34, 117, 222, 0, 3, 0, "CMerko2", "Vask Merko 2", 100, 120, kOpen, 21, 108, "vm2b", "Vask Merko 2 Backup", "0",
     p34.c_str()},
    {34, 1, 1, 0, 1, 0, "CMerko2", "Vask Merko 2", 100, 120, kOpen, 28, 100, "vm2b", "Vask Merko 2 Backup", "0", ""},
    REFUSED(34, 99, 500, 0, 0, 2),
    {35, 119, 204, 0, 1, 0, "CSarvel4", "Vask Sarvel 4", 100, 120, kOpen, 36, 96, "vs4db", "Vask Sarvel 4D Backup", "0",
     p35.c_str()},
    {35, 119, 204, 0, 2, 0, "CSarvel4", "Vask Sarvel 4", 100, 120, kOpen, 29, 101, "vs4b", "Vask Sarvel 4SW/HP Backup",
     "0", p35.c_str()},
    {35, 119, 204, 0, 3, 0, "CSarvel4", "Vask Sarvel 4", 100, 120, kOpen, 29, 101, "vs4b", "Vask Sarvel 4SW/HP Backup",
     "0", p35.c_str()},
    REFUSED(35, 119, 204, 0, 0, 1),
    REFUSED(35, 119, 204, 0, 4, 1),
    {36, 150, 1, 7, 0, 0, "CZerk4_FTv7", "Vask Zerk 4", 100, 112, 112, 36, 84, "vz4b", "Vask Zerk 4 Backup", "0",
     p36.c_str()},
    {36, 50, 1, 8, 0, 0, "CZerk4_FTv8", "Vask Zerk 4", 113, 130, kOpen, 36, 84, "vz4b", "Vask Zerk 4 Backup", "0,1",
     p36.c_str()},
    {37, 100, 1, 0, 0, 0, "CNimb", "Vask Zerk X6", 100, 134, kOpen, 36, 84, "vzxb", "Vask Zerk X6 Backup", "0,1",
     p37.c_str()},
    {38, 254, 1, 0, 4, 0, "CTovin3", "Vask Tovin 3", 250, 254, kOpen, 29, 101, "vt3b", "Vask Tovin 3 Backup", "3,4,5",
     p38.c_str()},
    {38, 254, 1, 0, 2, 0, "CTovin3", "Vask Tovin 3", 250, 254, kOpen, 21, 108, "vt3b", "Vask Tovin 3 Backup", "3,4,5",
     p38.c_str()},
    {38, 254, 1, 0, 9, 0, "CTovin3", "Vask Tovin 3", 250, 254, kOpen, 21, 108, "vt3b", "Vask Tovin 3 Backup", "3,4,5",
     p38.c_str()},
    {39, 145, 379, 9, 0, 0, "CSarvel5", "Vask Sarvel 5", 100, 140, kOpen, 36, 96, "vs5b", "Vask Sarvel 5 Backup", "0,1",
     p39.c_str()},
    {39, 145, 379, 9, 2, 0, "CSarvel5", "Vask Sarvel 5", 100, 140, kOpen, 29, 101, "vs5b", "Vask Sarvel 5 Backup", "0,1",
     p39.c_str()},
    REFUSED(39, 99, 379, 9, 0, 2),
    {40, 123, 1, 0, 1, 0, "CMerko3", "Vask Merko 3", 100, 122, kOpen, 0, 0, "vm3b", "Vask Merko 3 Backup", "0,1",
     p40.c_str()},
    {41, 250, 607, 0, 2, 0, "CSarvel6", "Vask Sarvel 6", 250, 250, kOpen, 36, 96, "vs6b", "Vask Sarvel 6 Backup", "1",
     p41.c_str()},
    {41, 250, 607, 0, 0, 0, "CSarvel6", "Vask Sarvel 6", 250, 250, kOpen, 28, 100, "vs6b", "Vask Sarvel 6 Backup", "1",
     p41.c_str()},
    {42, 250, 1, 0, 2, 0, "CMerko4", "Vask Merko 4", 250, 250, kOpen, 21, 108, "vm4b", "Vask Merko 4 Backup", "0",
     p42.c_str()},
    {43, 150, 231, 0, 2, 0, "CUlvar", "Vask Ulvar", 150, 150, kOpen, 21, 108, "vub", "Vask Ulvar Backup", "0",
     p43.c_str()},
    {44, 84, 374, 0, 0, 0, "CRibo2", "Vask Ribo 2", 80, 100, kOpen, 36, 96, "vr2b", "Vask Ribo 2 Backup", "0",
     p44a.c_str()},
    {44, 85, 1, 0, 0, 0, "CRibo2", "Vask Ribo 2", 80, 100, kOpen, 36, 96, "vr2b", "Vask Ribo 2 Backup", "0",
     p44b.c_str()},
    {45, 100, 1, 0, 1, 0, "CMerko5", "Vask Merko 5", 100, 100, kOpen, 28, 100, "vm5b", "Vask Merko 5 Backup", "0",
     p45.c_str()},
    REFUSED(45, 99, 1, 0, 0, 2),
    {46, 90, 1, 0, 0, 0, "CTovin4", "Vask Tovin 4", 90, 100, kOpen, 29, 101, "vt4b", "Vask Tovin 4 Backup", "0",
     p46.c_str()},
    {46, 90, 1, 0, 7, 0, "CTovin4", "Vask Tovin 4", 90, 100, kOpen, 21, 108, "vt4b", "Vask Tovin 4 Backup", "0",
     p46.c_str()},
    {56, 100, 1, 0, 1, 0, "CUlvar2", "Vask Ulvar 2", 100, 100, kOpen, 28, 100, "vu2b", "Vask Ulvar 2 Backup", "0",
     p56.c_str()},
    {56, 100, 1, 0, 0, 0, "CUlvar2", "Vask Ulvar 2", 100, 100, kOpen, 21, 108, "vu2b", "Vask Ulvar 2 Backup", "0",
     p56.c_str()},
    {57, 100, 1, 0, 5, 0, "CMerko6", "Vask Merko 6", 100, 100, kOpen, 21, 108, "vm6b", "Vask Merko 6 Backup", "0",
     p57.c_str()},
    {58, 100, 1, 0, 0, 0, "CIvra3", "Vask Ivra 3", 100, 112, kOpen, 0, 0, "vi3b", "Vask Ivra 3 Backup", "0",
     p58.c_str()},
    {59, 100, 1, 0, 0, 0, "CSarvel7", "Vask Sarvel 7", 100, 100, kOpen, 36, 96, "vs7b", "Vask Sarvel 7 Backup", "0",
     p59.c_str()},
    {59, 100, 1, 0, 3, 0, "CSarvel7", "Vask Sarvel 7", 100, 100, kOpen, 21, 108, "vs7b", "Vask Sarvel 7 Backup", "0",
     p59.c_str()},
    REFUSED(4, 100, 1, 0, 0, 1),
    REFUSED(60, 100, 1, 0, 0, 1),
    REFUSED(0, 100, 1, 0, 0, 1),
    REFUSED(-2, 100, 1, 0, 0, 1),
};

}  // namespace

// Runs every row through the one current product, in table order. A refused row after a served one
// therefore also proves that the earlier product was replaced and not left in place.
TEST(ModelTable, EveryModelIdentity)
{
    std::set<int32_t> servedIds;
    for (const SModelCase& c : kCases) {
        // Adds the identity to each failure message in this pass, since all rows share the same
        // check lines.
        SCOPED_TRACE(::testing::Message() << "model " << c.id << " os " << c.os << " build " << c.build << " ft "
                                          << c.ft << " variant " << c.variant);
        EXPECT_EQ(SetCurrentProduct(ProductTest::MakeCaps(c.id, c.os, c.build, c.ft, c.variant)), c.result);
        // The requested id is kept even when the identity is refused, unlike the product's own id,
        // which is then -2.
        EXPECT_EQ(GetCurrentModelId(), c.id);
        // Fetched again for each row, after the call that may have changed the current product.
        const CProductBase* p = GetCurrentProduct();
        // Has to be an ASSERT because the lines below dereference the pointer. A failure ends the
        // whole test, so later rows don't run, while the EXPECT checks let the loop go on.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ClassName(*p), c.className);
        EXPECT_EQ(p->GetName(), c.name);
        EXPECT_EQ(p->GetMinVersion(), c.minOs);
        EXPECT_EQ(p->GetRecommendedVersion(), c.recOs);
        EXPECT_EQ(p->GetMaxVersion(), c.maxOs);
        EXPECT_EQ(p->GetLowestKey(), c.lowKey);
        EXPECT_EQ(p->GetHighestKey(), c.highKey);
        EXPECT_EQ(p->GetBackupExtension(), c.backupExt);
        EXPECT_EQ(p->GetBackupTitle(), c.backupTitle);
        EXPECT_EQ(ContentVersions(*p), c.contentVersions);
        // The emptiness check is needed because Split("") returns one empty entry, which would not
        // equal an empty partition list.
        if (c.result == 0 && *c.partitions) {
            EXPECT_EQ(Partitions(*p), Split(c.partitions));
        }
        if (c.result == 0) {
            // Filled from the expected result, so it records which models the table covers.
            // Several rows for one model count once.
            servedIds.insert(c.id);
            EXPECT_EQ(p->GetProductId().m_modelId, c.id);
        } else {
            EXPECT_TRUE(p->GetPartitions().empty());
            EXPECT_EQ(p->GetProductId().m_modelId, -2);
        }
    }
    // Guards the table itself: dropping the last served row of a model, or adding a new served
    // model, changes this count and must be matched here.
    EXPECT_EQ(servedIds.size(), 26u);
}

/*
 * Adjusts text fields through GTK style sheets where the toolkit's own calls are not enough. On
 * GTK, functions found once by name fill a shared table, and the public functions use it only when
 * it is complete. Styling a field needs its native window to exist, while measuring its text area
 * also needs it to be realized. On other platforms only the font is set, and the queries return
 * fixed answers.
 */
#include "widgets/PlatformStyle.h"

#include <cmath>

#include <wx/font.h>
#include <wx/textctrl.h>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

namespace Widgets {

#ifdef __WXGTK__
namespace {

// The few GTK 3 calls needed, looked up in the toolkit library the program already runs on,
// so that building needs no GTK headers.
struct SGdkRectangle {
    // GTK writes its GdkRectangle straight into this struct, so the four ints must keep this order
    // and type.
    int m_x;
    int m_y;
    int m_width;
    int m_height;
};

struct SGtk {
    void* (*m_cssProviderNew)() = nullptr;
    int (*m_cssProviderLoad)(void*, const char*, long, void**) = nullptr;
    void (*m_addProvider)(void*, void*, unsigned) = nullptr;
    void* (*m_styleContext)(void*) = nullptr;
    void (*m_textArea)(void*, SGdkRectangle*) = nullptr;
    int (*m_isRealized)(void*) = nullptr;
    void (*m_unref)(void*) = nullptr;
    int (*m_styleState)(void*) = nullptr;
    void (*m_styleGet)(void*, int, const char*, ...) = nullptr;
    int (*m_fontSize)(const void*) = nullptr;
    void (*m_fontFree)(void*) = nullptr;

    // One missing function fails the whole table, so no caller has to check single pointers.
    bool IsOk() const
    {
        return m_cssProviderNew && m_cssProviderLoad && m_addProvider && m_styleContext && m_textArea && m_isRealized &&
               m_unref && m_styleState && m_styleGet && m_fontSize && m_fontFree;
    }
};

// RTLD_DEFAULT searches the libraries already loaded; a name not found leaves null. The cast
// checks nothing, so the field's declared signature must match the real function.
template <class F>
void Look(F& function, const char* name)
{
    function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

const SGtk& Gtk()
{
    static const SGtk gtk = [] {
        SGtk g;
        Look(g.m_cssProviderNew, "gtk_css_provider_new");
        Look(g.m_cssProviderLoad, "gtk_css_provider_load_from_data");
        Look(g.m_addProvider, "gtk_style_context_add_provider");
        Look(g.m_styleContext, "gtk_widget_get_style_context");
        Look(g.m_textArea, "gtk_entry_get_text_area");
        Look(g.m_isRealized, "gtk_widget_get_realized");
        Look(g.m_unref, "g_object_unref");
        Look(g.m_styleState, "gtk_style_context_get_state");
        Look(g.m_styleGet, "gtk_style_context_get");
        Look(g.m_fontSize, "pango_font_description_get_size");
        Look(g.m_fontFree, "pango_font_description_free");
        return g;
    }();
    return gtk;
}

// Above the theme's own rules (GTK_STYLE_PROVIDER_PRIORITY_APPLICATION).
constexpr unsigned kApplicationPriority = 600;

// The style sheet every compact field shares; nullptr without GTK.
void* CompactProvider()
{
    // Built on first use; a failure is remembered as null and not tried again. The length -1 marks
    // the style text as null-terminated.
    static void* const provider = []() -> void* {
        const SGtk& gtk = Gtk();
        if (!gtk.IsOk())
            return nullptr;
        static const char css[] = "entry { padding-left: 1px; padding-right: 1px; }";
        void* p = gtk.m_cssProviderNew();
        if (!p || !gtk.m_cssProviderLoad(p, css, -1, nullptr))
            return nullptr;
        // Kept for the program's lifetime.
        return p;
    }();
    return provider;
}

}  // namespace

void UseCompactPadding(wxTextCtrl* field)
{
    if (!field || !field->GetHandle() || field->IsMultiLine())
        return;
    // A provider exists only if the function table is complete, so the calls below need no check
    // of their own.
    void* provider = CompactProvider();
    if (!provider)
        return;
    if (void* context = Gtk().m_styleContext(field->GetHandle()))
        Gtk().m_addProvider(context, provider, kApplicationPriority);
    // The cached best size was measured with the old padding.
    field->InvalidateBestSize();
}

void UseFieldFont(wxTextCtrl* field, const wxFont& font)
{
    const SGtk& gtk = Gtk();
    if (!field || !field->GetHandle() || !font.IsOk() || !gtk.IsOk())
        return;
    field->SetFont(font);
    // A 10-point Sans gives entry { font-family: "Sans"; font-size: 10pt; }.
    const wxString css = wxString::Format(wxS("entry { font-family: \"%s\"; font-size: %dpt; }"), font.GetFaceName(),
                                          font.GetPointSize());
    const wxScopedCharBuffer utf8 = css.utf8_str();
    void* provider = gtk.m_cssProviderNew();
    if (!provider)
        return;
    if (gtk.m_cssProviderLoad(provider, utf8.data(), -1, nullptr)) {
        if (void* context = gtk.m_styleContext(field->GetHandle()))
            gtk.m_addProvider(context, provider, kApplicationPriority);
    }
    // The style context keeps its own reference.
    gtk.m_unref(provider);
    field->InvalidateBestSize();
}

bool HasFieldFont(const wxTextCtrl* field)
{
    const SGtk& gtk = Gtk();
    if (!field || !field->GetHandle() || !gtk.IsOk())
        return true;
    void* context = gtk.m_styleContext(field->GetHandle());
    if (!context)
        return true;
    void* font = nullptr;
    // Yields a newly allocated font description, which is freed below; the last nullptr ends the
    // argument list. Only the size is compared: a 9-point field font needs 9 * 1024 = 9216.
    gtk.m_styleGet(context, gtk.m_styleState(context), "font", &font, nullptr);
    if (!font)
        return true;
    // Pango sizes are in 1024ths of a point.
    const bool same = gtk.m_fontSize(font) == std::lround(field->GetFont().GetFractionalPointSize() * 1024);
    gtk.m_fontFree(font);
    return same;
}

namespace {

SGdkRectangle GetTextArea(const wxTextCtrl* field)
{
    const SGtk& gtk = Gtk();
    // The width of -1 is the answer whenever a check below fails, since GTK then never fills the
    // area.
    SGdkRectangle area{0, 0, -1, -1};
    if (field && field->GetHandle() && !field->IsMultiLine() && gtk.IsOk() && gtk.m_isRealized(field->GetHandle()))
        gtk.m_textArea(field->GetHandle(), &area);
    return area;
}

}  // namespace

int GetTextAreaWidth(const wxTextCtrl* field) { return GetTextArea(field).m_width; }

#else

void UseCompactPadding(wxTextCtrl*) {}

void UseFieldFont(wxTextCtrl* field, const wxFont& font)
{
    if (field && font.IsOk())
        field->SetFont(font);
}

int GetTextAreaWidth(const wxTextCtrl*) { return -1; }

// A constant yes, so code that polls for the font stops at once.
bool HasFieldFont(const wxTextCtrl*) { return true; }

#endif

}  // namespace Widgets

#include "widgets/PlatformStyle.h"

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

    bool IsOk() const
    {
        return m_cssProviderNew && m_cssProviderLoad && m_addProvider && m_styleContext && m_textArea && m_isRealized;
    }
};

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
        return g;
    }();
    return gtk;
}

// Above the theme's own rules (GTK_STYLE_PROVIDER_PRIORITY_APPLICATION).
constexpr unsigned kApplicationPriority = 600;

// The style sheet every compact field shares; nullptr without GTK.
void* CompactProvider()
{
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
    void* provider = CompactProvider();
    if (!provider)
        return;
    if (void* context = Gtk().m_styleContext(field->GetHandle()))
        Gtk().m_addProvider(context, provider, kApplicationPriority);
    field->InvalidateBestSize();
}

int GetTextAreaWidth(const wxTextCtrl* field)
{
    const SGtk& gtk = Gtk();
    if (!field || !field->GetHandle() || field->IsMultiLine() || !gtk.IsOk() || !gtk.m_isRealized(field->GetHandle()))
        return -1;
    SGdkRectangle area{0, 0, -1, -1};
    gtk.m_textArea(field->GetHandle(), &area);
    return area.m_width;
}

#else

void UseCompactPadding(wxTextCtrl*) {}

int GetTextAreaWidth(const wxTextCtrl*) { return -1; }

#endif

}  // namespace Widgets

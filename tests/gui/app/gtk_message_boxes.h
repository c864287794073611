// The GTK message boxes behind wxMessageBox, found and answered through GTK
// itself for tests that show the real boxes.
#pragma once

#include <wx/gdicmn.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <vector>

// The GTK message box behind wxMessageBox is no wx window; the test closes it
// through GTK itself, looked up at run time in the toolkit already loaded.
class GtkMessageBoxes {
public:
    GtkMessageBoxes()
        : m_listToplevels(reinterpret_cast<ListFn>(dlsym(RTLD_DEFAULT, "gtk_window_list_toplevels"))),
          m_freeList(reinterpret_cast<FreeFn>(dlsym(RTLD_DEFAULT, "g_list_free"))),
          m_isVisible(reinterpret_cast<VisibleFn>(dlsym(RTLD_DEFAULT, "gtk_widget_get_visible"))),
          m_title(reinterpret_cast<TitleFn>(dlsym(RTLD_DEFAULT, "gtk_window_get_title"))),
          m_respond(reinterpret_cast<RespondFn>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"))),
          m_position(reinterpret_cast<GeometryFn>(dlsym(RTLD_DEFAULT, "gtk_window_get_position"))),
          m_size(reinterpret_cast<GeometryFn>(dlsym(RTLD_DEFAULT, "gtk_window_get_size")))
    {
    }

    bool Usable() const
    {
        return m_listToplevels && m_freeList && m_isVisible && m_title && m_respond && m_position && m_size;
    }

    // Where the visible window with this title lies on the screen; an empty
    // rectangle when none is open.
    wxRect Frame(const std::string& title) const
    {
        wxRect frame;
        List* all = m_listToplevels();
        for (List* item = all; item; item = item->next) {
            const char* shown = m_title(item->data);
            if (!m_isVisible(item->data) || !shown || title != shown)
                continue;
            m_position(item->data, &frame.x, &frame.y);
            m_size(item->data, &frame.width, &frame.height);
        }
        m_freeList(all);
        return frame;
    }

    // Answers OK in every visible window with one of these titles.
    int CloseAll(const std::vector<std::string>& titles) const
    {
        int closed = 0;
        List* all = m_listToplevels();
        for (List* item = all; item; item = item->next) {
            const char* title = m_title(item->data);
            if (!m_isVisible(item->data) || !title
                || std::find(titles.begin(), titles.end(), title) == titles.end())
                continue;
            m_respond(item->data, kResponseOk);
            ++closed;
        }
        m_freeList(all);
        return closed;
    }

private:
    struct List {
        void* data;
        List* next;
        List* previous;
    };
    static constexpr int kResponseOk = -5;
    using ListFn = List* (*)();
    using FreeFn = void (*)(List*);
    using VisibleFn = int (*)(void*);
    using TitleFn = const char* (*)(void*);
    using RespondFn = void (*)(void*, int);
    using GeometryFn = void (*)(void*, int*, int*);
    ListFn m_listToplevels;
    FreeFn m_freeList;
    VisibleFn m_isVisible;
    TitleFn m_title;
    RespondFn m_respond;
    GeometryFn m_position;
    GeometryFn m_size;
};

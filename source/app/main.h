// The application object: one copy per user, the activity object held for the
// whole run, and the main window.
#pragma once

#include "kd_mac_object.h"

#include <wx/app.h>
#include <wx/snglinst.h>

#include <memory>

class MyApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    ~MyApp() override;

private:
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
    std::unique_ptr<KDMacObject> m_macObject;
};

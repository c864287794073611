#include "kdgyusb_frame.h"

#include "KDGYInfo_Control.h"
#include "receiver_access.h"
#include "user_dialogs.h"
#include "wxkdUSBConnection.h"

#include <wx/filename.h>
#include <wx/infobar.h>
#include <wx/stdpaths.h>

#include <cstdio>

namespace {

constexpr int kNoticeRenameRefused = 0x10;
constexpr int kNotConnected = -1;
constexpr int kReceiverModules = 16;

// The folder above the executable's bin folder, where an install puts the rest.
wxString InstallPrefix()
{
    wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    executable.RemoveLastDir();
    return executable.GetPath();
}

} // namespace

// Called at every tick: what shows the connection is touched only when it changed.
void KDGYUSB_frame::ShowConnection(bool connected)
{
    if (m_receiverBox)
        m_receiverBox->vSetConnected(connected);
    vShowConnectionInMenus(connected);
    vUpdateTitle();
}

// A receiver starts without its monitor streams: with monitoring on, the
// gauges move from the first tick on. One that comes back gets what it is owed.
void KDGYUSB_frame::ReceiverConnected()
{
    m_sync->ReceiverConnected(m_session->Link().GetPath());
    m_sync->ResendMonitoring();
}

void KDGYUSB_frame::NewReceiverConnected()
{
    vAskToDownloadPreset();
}

// The window stops showing live values from a receiver that left, and no
// longer claims what it holds. The state is shown before any box.
void KDGYUSB_frame::ReceiverLeft()
{
    m_area->EmptyGauges();
    m_sync->ReceiverLeft();
    ShowConnection(false);
}

void KDGYUSB_frame::ReceiverChosen()
{
    vUpdateTitle();
    m_firmware->CheckFirmware(m_settings.AutoFirmwareCheck());
}

void KDGYUSB_frame::ReceiverNamed()
{
    vUpdateTitle();
}

void KDGYUSB_frame::RenameRefused()
{
    vQueueNotice(kNoticeRenameRefused);
}

void KDGYUSB_frame::AccessRefused(const std::string& path, int /*openError*/)
{
    const wxString text = ReceiverAccessRefusedText(path, SeeReceiverAccess(path, m_seams.systemRoot),
                                                    ReceiverRuleFile(InstallPrefix()));
    Dialogs().ShowMessage(text, "Warning", wxOK | wxICON_WARNING, this);
}

void KDGYUSB_frame::ShowModuleInStep(ModuleRef module, bool inStep)
{
    m_area->ShowModuleInStep(module, inStep);
}

ModuleSyncView::Modules KDGYUSB_frame::ModulesInStep() const
{
    return m_area->ModulesInStep();
}

void KDGYUSB_frame::ForgetReceiverStep()
{
    m_area->ForgetReceiverStep();
}

void KDGYUSB_frame::ShowMonitoring(int streamKind, bool on)
{
    m_area->ShowMonitoring(streamKind, on);
}

// Solo and mute changed the enabled flags: the panels, the title and the
// window show them.
void KDGYUSB_frame::ShowModules()
{
    m_area->ShowPreset(m_document.GetPreset());
    vUpdateTitle();
    Refresh();
}

void KDGYUSB_frame::Log(const wxString& line)
{
    m_developer->Log(line);
}

// Said on standard output and in the bar under the panels whenever it
// changes: whether the connected receiver is known to hold every module as
// the panels show it. The bar takes its height from the editor area, so the
// window keeps its size and the panels stay where they are under the mouse.
void KDGYUSB_frame::vShowReceiverStep()
{
    const int inStep = m_session->IsConnected() ? m_sync->ModulesInStep() : kNotConnected;
    if (inStep == m_shownModulesInStep)
        return;
    m_shownModulesInStep = inStep;
    if (inStep == kNotConnected)
        std::printf("*Receiver step: not connected\n");
    else
        std::printf("*Receiver step: %d of %d modules in step\n", inStep, kReceiverModules);
    const bool show = inStep != kNotConnected && inStep < kReceiverModules;
    if (!show && !m_stepBar->IsShown())
        return;
    if (show)
        m_stepBar->ShowMessage(
            wxString::Format("The receiver may play something else than the panels show: %d of %d modules are not "
                             "known to be on it.",
                             kReceiverModules - inStep, kReceiverModules),
            wxICON_WARNING);
    else
        m_stepBar->Dismiss();
    Layout();
}

#include "kdgyusb_frame.h"

#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "receiver_commands.h"
#include "wxkdUSBConnection.h"

#include <wx/infobar.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include <cstdio>

namespace {

constexpr int kReceiverModules = 16;
constexpr int kNotConnected = -1;

template <class Panel>
void AddModulesInStep(const std::vector<Panel*>& panels, int kind, std::set<std::pair<int, int>>& modules)
{
    for (std::size_t i = 0; i < panels.size(); ++i)
        if (panels[i]->IsReceiverInStep())
            modules.insert({kind, static_cast<int>(i)});
}

} // namespace

// Hidden until the receiver is known not to play what the panels show; its
// buttons run the commands that bring the two together.
void KDGYUSB_frame::vCreateStepBar(wxSizer* mainSizer)
{
    m_stepBar = new wxInfoBar(this, ID_STEP_BAR);
    m_stepBar->AddButton(ID_SEND_ALL, "Send Preset");
    m_stepBar->AddButton(ID_READ_PRESET, "Read from Receiver");
    m_stepBar->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        wxCommandEvent command(wxEVT_MENU, event.GetId());
        ProcessWindowEvent(command);
    });
    mainSizer->Add(m_stepBar, 0, wxEXPAND, 0);
}

// A module edited while no receiver was connected is owed to the receiver
// the window last talked to.
void KDGYUSB_frame::vOweModule(int kind, int index)
{
    if (!m_owedKey.empty())
        m_owedModules.insert({kind, index});
}

// The modules the receiver held as shown when the window stopped talking to
// it are owed to it: a receiver that went away and comes back has restarted,
// or missed what was sent meanwhile.
void KDGYUSB_frame::vOweModulesInStep()
{
    if (m_stepKey.empty())
        return;
    if (m_owedKey != m_stepKey) {
        m_owedModules.clear();
        m_owedKey = m_stepKey;
    }
    AddModulesInStep(m_processPanels, kModuleProcess, m_owedModules);
    AddModulesInStep(m_midiPanels, kModuleMidi, m_owedModules);
}

// The first tick of a connection. The marks told about the receiver the
// window talked to before; a receiver that comes back gets what it is owed:
// the modules it held as shown, and every edit made while it was away.
// Another receiver gets nothing unasked: it plays its own preset, which the
// step bar says.
void KDGYUSB_frame::vResumeReceiver()
{
    if (m_stepKey != m_current.key) {
        vOweModulesInStep();
        vForgetReceiverStep();
        m_stepKey = m_current.key;
    }
    const std::set<std::pair<int, int>> owed = m_owedKey == m_current.key ? m_owedModules : std::set<std::pair<int, int>>();
    m_owedModules.clear();
    m_owedKey.clear();
    if (owed.empty())
        return;
    std::printf("*Sending %d modules the receiver missed while it was away\n", static_cast<int>(owed.size()));
    for (const auto& [kind, index] : owed)
        bSendModule(kind, index);
}

int KDGYUSB_frame::ModulesInStep() const
{
    std::set<std::pair<int, int>> modules;
    AddModulesInStep(m_processPanels, kModuleProcess, modules);
    AddModulesInStep(m_midiPanels, kModuleMidi, modules);
    return static_cast<int>(modules.size());
}

// Said on standard output and in the window whenever it changes: whether the
// connected receiver is known to hold every module as the panels show it.
void KDGYUSB_frame::vShowReceiverStep()
{
    const int inStep = Link().IsConnected() ? ModulesInStep() : kNotConnected;
    if (inStep == m_shownModulesInStep)
        return;
    m_shownModulesInStep = inStep;
    if (inStep == kNotConnected)
        std::printf("*Receiver step: not connected\n");
    else
        std::printf("*Receiver step: %d of %d modules in step\n", inStep, kReceiverModules);
    vShowStepBar(inStep);
}

// The bar lies below the editor area and takes its height from it: the
// window keeps its size and the panels stay where they are under the mouse.
void KDGYUSB_frame::vShowStepBar(int modulesInStep)
{
    const bool show = modulesInStep != kNotConnected && modulesInStep < kReceiverModules;
    if (!show && !m_stepBar->IsShown())
        return;
    if (show)
        m_stepBar->ShowMessage(
            wxString::Format("The receiver may play something else than the panels show: %d of %d modules are not "
                             "known to be on it.",
                             kReceiverModules - modulesInStep, kReceiverModules),
            wxICON_WARNING);
    else
        m_stepBar->Dismiss();
    Layout();
}

#include "receiver_jobs.h"

#include "preset_burn.h"
#include "usb_link.h"

#include <wx/progdlg.h>

namespace {

// The receiver confirms an erase of all presets after about two seconds.
// The progress dialog blocks the whole window, so it gives up after ten times
// that: long enough for a slow receiver, and later than the 13 s in which the
// keep-alive closes a receiver that went away, which then ends the wait.
constexpr int kEraseTimeoutMs = 20000;
// A burn writes one slot, which the receiver confirms at once; a receiver
// that says nothing for this long did not store it.
constexpr int kBurnTimeoutMs = 5000;

} // namespace

ReceiverJobs::ReceiverJobs(UsbLink& link, wxWindow* dialogParent, int tickMs)
    : m_link(link), m_dialogParent(dialogParent), m_runner(tickMs)
{
}

bool ReceiverJobs::StartWait(std::shared_ptr<ConfirmationWait>& wait, int timeoutMs, const ProgressDialogText& text,
                             WaitEnd onEnd)
{
    wait = std::make_shared<ConfirmationWait>(m_link, timeoutMs);
    const std::shared_ptr<ConfirmationWait> started = wait;
    return m_runner.Start(started, text, m_dialogParent, [&wait, started, onEnd] {
        wait.reset();
        onEnd(started->GetOutcome());
    });
}

bool ReceiverJobs::StartBurn(int slot, const std::string& presetFileName, WaitEnd onEnd)
{
    if (IsBusy() || !m_link.SendCommandWithData(UsbCommand::BurnPreset, BurnPresetData(slot, presetFileName)))
        return false;
    return StartWait(m_burnWait, kBurnTimeoutMs,
                     {"Burn Preset", wxString::Format("Burning the preset into slot %d...", slot + 1), 1,
                      wxPD_APP_MODAL},
                     std::move(onEnd));
}

bool ReceiverJobs::StartErase(WaitEnd onEnd)
{
    if (IsBusy() || !m_link.SendCommand(UsbCommand::EraseAll))
        return false;
    return StartWait(m_eraseWait, kEraseTimeoutMs,
                     {"Erase All Command", "Erase All in progress, please wait...", 1, wxPD_APP_MODAL},
                     std::move(onEnd));
}

bool ReceiverJobs::StartReadback(ReadbackEnd onEnd)
{
    if (IsBusy())
        return false;
    m_readback = std::make_shared<PresetReadback>(m_link);
    m_readback->Start(0);
    const std::shared_ptr<PresetReadback> readback = m_readback;
    return m_runner.Start(std::make_shared<ReadbackJob>(readback),
                          {"Read Preset from Receiver", "Reading the receiver's modules...",
                           PresetReadback::kModuleCount, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_AUTO_HIDE},
                          m_dialogParent, [readback, onEnd] {
                              if (readback->GetState() != PresetReadback::State::Cancelled)
                                  onEnd(*readback);
                          });
}

bool ReceiverJobs::TakeModuleAnswer(const std::vector<unsigned char>& report)
{
    return m_readback && m_readback->Take(report);
}

bool ReceiverJobs::TakeBurnDone()
{
    if (!m_burnWait)
        return false;
    m_burnWait->Confirm();
    return true;
}

bool ReceiverJobs::TakeEraseDone()
{
    if (!m_eraseWait)
        return false;
    m_eraseWait->Confirm();
    return true;
}

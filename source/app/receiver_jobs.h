// The receiver's longer jobs, one at a time behind a progress dialog: burning
// the preset into a slot, erasing every slot, reading the preset back. The
// main window's tick advances them; its report handler hands them the
// receiver's answers; each ends by calling the handler its caller gave, once
// its dialog is closed and outside that dialog's own event loop.
#pragma once

#include "preset_readback.h"
#include "progress_job.h"
#include "progress_job_runner.h"

#include <functional>
#include <memory>
#include <string>

class UsbLink;
class wxWindow;

class ReceiverJobs {
public:
    using WaitEnd = std::function<void(ConfirmationWait::Outcome)>;
    using ReadbackEnd = std::function<void(const PresetReadback&)>;

    // `dialogParent` owns the progress dialogs; `tickMs` is the period of Tick.
    ReceiverJobs(UsbLink& link, wxWindow* dialogParent, int tickMs);

    bool IsBusy() const { return m_runner.IsBusy(); }

    // Sends the burn of the modules the receiver runs into `slot` (0-based),
    // labelled with the preset's file name, and waits for its confirmation.
    // False, with nothing started, when the burn could not be sent or
    // another job runs.
    bool StartBurn(int slot, const std::string& presetFileName, WaitEnd onEnd);
    // Sends the erase of every slot and waits for its confirmation.
    bool StartErase(WaitEnd onEnd);
    // Asks for every module; the read ends with all answered, the receiver
    // silent or gone, or Cancel (then `onEnd` is not called).
    bool StartReadback(ReadbackEnd onEnd);

    // A report of the command class; true when a read took it as its answer.
    // A read's late answers are still taken after it ended.
    bool TakeModuleAnswer(const std::vector<unsigned char>& report);
    // The receiver's 0x48 and 0x4C; true when a job waited for it.
    bool TakeBurnDone();
    bool TakeEraseDone();

    void Tick() { m_runner.Tick(); }

private:
    bool StartWait(std::shared_ptr<ConfirmationWait>& wait, int timeoutMs, const ProgressDialogText& text,
                   WaitEnd onEnd);

    UsbLink& m_link;
    wxWindow* m_dialogParent;
    ProgressJobRunner m_runner;
    std::shared_ptr<ConfirmationWait> m_burnWait;
    std::shared_ptr<ConfirmationWait> m_eraseWait;
    // The latest read, kept after it ended so that its late answers are not
    // taken for news.
    std::shared_ptr<PresetReadback> m_readback;
};

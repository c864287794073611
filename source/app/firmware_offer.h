// The firmware a receiver is offered: the newest version the local firmware
// folder knows, the question when a connected receiver runs an older one
// ("Auto Firmware Check"), the update dialog, and the rescue of a receiver
// found in its boot loader after an update that did not finish.
#pragma once

#include <wx/string.h>

#include <array>
#include <functional>

class CKDGYUpdateDialog;
class EditorSettings;
class ModuleSync;
class ReceiverSession;
class wxWindow;
enum class FlashOutcome;

class FirmwareOffer {
public:
    // The update dialog has the link to itself: `pauseTicks` stops the main
    // window's tick and the link's timer while it is open, `resumeTicks`
    // starts them again.
    FirmwareOffer(wxWindow* window, ReceiverSession& session, ModuleSync& sync, const EditorSettings& settings,
                  std::function<void()> pauseTicks, std::function<void()> resumeTicks);

    // Reads the newest firmware the local version file names.
    void ReadAvailableFirmware();
    // Offers the update when the connected receiver's firmware is older than
    // the newest known; does nothing while "Auto Firmware Check" is off.
    void CheckFirmware(bool autoFirmwareCheck);
    // Runs the update dialog; `automatic` flashes the newest local firmware
    // without asking for a file.
    void RunUpdate(bool automatic);
    // At every tick: a receiver in its boot loader is offered its rescue once.
    void OfferBootLoaderRescue();
    // The three numbers of the local version file; zeros when it cannot be read.
    const std::array<int, 3>& AvailableVersion() const { return m_available; }

private:
    CKDGYUpdateDialog* CreateUpdateDialog();

    wxWindow* m_window;
    ReceiverSession& m_session;
    ModuleSync& m_sync;
    const EditorSettings& m_settings;
    std::function<void()> m_pauseTicks;
    std::function<void()> m_resumeTicks;
    std::array<int, 3> m_available{};
};

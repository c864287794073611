// The conversation with the receivers: the main link to the current receiver,
// the list manager that finds and probes the receivers, the system's device
// watch, and the rules that connect a receiver, keep it alive and let it go.
// It connects the first answering receiver when auto-connect is on, honours
// the user's Disconnect and "No Device" until the user connects again, pings
// a silent receiver and gives it up, finds a receiver that comes back, and
// takes over with another answering one when the current one is lost.
//
// What the window shows of it, and what it asks the user, goes through a
// listener; the current receiver is the list manager's entry, never a copy.
#pragma once

#include "device_watch.h"
#include "receiver_entry.h"
#include "requested_answers.h"

#include <memory>
#include <string>
#include <vector>

class KDGYInfo_Control;
class UsbLink;
class wxCommandEvent;
class wxWindow;
class wxkdGYUSBList;
class wxkdUSBConnection;
struct StatusReport;

class ReceiverSessionListener {
public:
    virtual ~ReceiverSessionListener() = default;
    // At every tick and whenever the connection changed: whether a receiver is connected.
    virtual void ShowConnection(bool connected) = 0;
    // The first tick of a connection.
    virtual void ReceiverConnected() = 0;
    // Then, for a receiver the user was not asked about before.
    virtual void NewReceiverConnected() = 0;
    // The connection ended, however it did (lost, given up, the user's choice).
    virtual void ReceiverLeft() = 0;
    // A receiver was just made current and connected, by the tick or a choice.
    virtual void ReceiverChosen() = 0;
    // The receiver told its name.
    virtual void ReceiverNamed() = 0;
    // The receiver refused a new name: its ring is on.
    virtual void RenameRefused() = 0;
    // A receiver the system does not let this user open; said once a run.
    virtual void AccessRefused(const std::string& path, int openError) = 0;
};

class ReceiverSession {
public:
    // The link and the list manager are hidden child windows of `owner`; the
    // session takes their events there.
    ReceiverSession(wxWindow* owner, int linkId, int listId, ReceiverSessionListener& listener);
    ~ReceiverSession();
    ReceiverSession(const ReceiverSession&) = delete;
    ReceiverSession& operator=(const ReceiverSession&) = delete;

    UsbLink& Link() const;
    wxkdUSBConnection& LinkWindow() const { return *m_linkWindow; }
    wxkdGYUSBList& List() const { return *m_list; }
    bool IsConnected() const;
    // The current receiver as the list knows it; a reset entry without one.
    ReceiverEntry Current() const;
    bool CurrentInBootLoader() const;
    // The receiver box in the toolbar, which shows the list; may be null.
    void SetReceiverBox(KDGYInfo_Control* box) { m_box = box; }

    // Starts the first look for receivers, making the first that answers current.
    void Start();
    // One tick of the main window: device changes, the end of a connection,
    // auto-connect, the keep-alive and the periodic look at the bus.
    void Tick();

    // The user's Connect / Disconnect; the user's Disconnect holds against
    // auto-connect until the user connects again.
    void ToggleConnection();
    void SetAutoConnect(bool on) { m_autoConnect = on; }
    // Starts over: the link closes at once, every receiver is probed again.
    void ResetAll();
    // A status report of the connected receiver: alive answers, names and
    // refusals asked for; others are logged.
    void TakeStatus(const StatusReport& status);

    // Commands that ask for an answer the session then takes.
    void Rename(const std::string& name);
    void Identify();
    // Asks the label of a preset slot (a developer's command).
    void AskPresetName(unsigned char slot);
    // Asked once the user was offered the update of a receiver in its boot
    // loader, so that the offer is not repeated for it.
    bool OfferRescueOnce();
    // A firmware update reset the receiver: it tells its version again when
    // it comes back; one flashed out of its boot loader runs again.
    void ForgetFirmware();
    void RescueEnded(bool flashed);

private:
    void OnListEvent(wxCommandEvent& event);
    void OnLinkLost(wxCommandEvent& event);
    void FollowDeviceChanges();
    void ConnectArrivedReceiver();
    void NoticeConnectionEnd();
    void ProbeLostReceiver();
    void TickConnected();
    void TickDisconnected();
    void AskWhatIsUnknown();
    void AskOncePerReceiver();
    void AskName();
    void Refresh(bool pickFirst, bool disconnectMain);
    bool ConnectCurrent();
    void ListRefreshed();
    void TakeOverWithAnsweringReceiver();
    void ProbeSilentReceiver();
    void CurrentChosen(int index, bool byUser);
    void ReportAccessRefused(const std::string& path, int openError);
    bool WasAskedFor(const StatusReport& status);

    wxWindow* m_owner;
    ReceiverSessionListener& m_listener;
    wxkdUSBConnection* m_linkWindow;
    wxkdGYUSBList* m_list;
    KDGYInfo_Control* m_box = nullptr;
    // The system's device announcements; null where it has none, and then the
    // periodic refresh finds receivers that come and go.
    std::unique_ptr<DeviceWatch> m_deviceWatch;
    RequestedAnswers m_requested;
    bool m_autoConnect = true;
    bool m_justConnected = true;
    int m_noResponseCount = 0;
    int m_tickCount = 0;
    // The user disconnected or chose "No Device": auto-connect waits until the
    // user connects a receiver again.
    bool m_userHold = false;
    // The receiver the keep-alive closed; it is connected again only once the
    // list manager's probe hears it answer.
    std::string m_silentKey;
    // A device arrived or left and the list has not been refreshed since.
    bool m_busChanged = false;
    // Paths of the devices that arrived since the last refresh started.
    std::vector<std::string> m_arrivedKeys;
    // The receiver whose connection question was asked last.
    std::string m_askedKey;
    // The receiver in its boot loader the user was last offered the update for.
    std::string m_rescueOfferedKey;
    // The link was open at the last tick.
    bool m_linkWasConnected = false;
    // The receiver went away while still listed; no refresh has looked for it since.
    bool m_probeLost = false;
    // The message about a receiver this user may not open is shown once a run.
    bool m_accessRefusedShown = false;
};

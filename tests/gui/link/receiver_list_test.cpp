/*
 * Runs the receiver list manager against simulated receivers and checks which ones it lists, which
 * one it makes current and how many ticks that takes. RunRefresh starts a refresh and then ticks
 * the list and its probe links until the list's refreshed event raises a counter. The pick events
 * collect in chosen, so an empty chosen means that no pick was made, and the simulator's record of
 * sent reports shows who was probed and with what. Both keep growing across the refreshes of a
 * test, so a test clears them before the refresh it wants to measure.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "list_manager_fixture.h"

namespace {

// The list manager on its own; the stand-in main window notes what it is told.
class ReceiverListTest : public ListManagerTest
{
protected:
    void SetUp() override
    {
        ListManagerTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this asks before
        // using what it built.
        if (HasFatalFailure())
            return;
        mainFrame->Bind(wxEVT_USB_CURRENT_CHOSEN, [this](wxkdUSBEvent& event) {
            // The event's id is the picked row, or -1 when there was none to pick.
            chosen.push_back(event.GetId());
            EXPECT_EQ(event.GetEventObject(), list);
        });
        mainFrame->Bind(wxEVT_USB_LIST_REFRESHED, [this](wxCommandEvent& event) {
            ++refreshed;
            EXPECT_EQ(event.GetId(), 443);
        });
    }

    // Ticks until the list tells the main window it is done; returns the ticks.
    int FinishRefresh()
    {
        const int refreshedBefore = refreshed;
        int ticks = 0;
        // The cap turns a refresh that never ends into a failed check below.
        while (refreshed == refreshedBefore && ticks < 500) {
            Tick();
            ++ticks;
        }
        EXPECT_EQ(refreshed, refreshedBefore + 1);
        EXPECT_FALSE(list->IsRefreshing());
        return ticks;
    }

    int RunRefresh(bool pickFirst, bool disconnectMain)
    {
        list->Refresh(pickFirst, disconnectMain);
        return FinishRefresh();
    }

    std::vector<std::string> ListedNames() const
    {
        std::vector<std::string> names;
        for (const ReceiverEntry& entry : list->Entries())
            names.push_back(entry.friendlyName);
        return names;
    }

    std::vector<int> CurrentFlags() const
    {
        std::vector<int> flags;
        for (const ReceiverEntry& entry : list->Entries())
            flags.push_back(entry.current);
        return flags;
    }

    std::vector<int> BootLoaderFlags() const
    {
        std::vector<int> flags;
        for (const ReceiverEntry& entry : list->Entries())
            flags.push_back(entry.bootLoader);
        return flags;
    }

    static std::vector<int> CommandsSentTo(const std::string& path)
    {
        std::vector<int> commands;
        // Byte 1 of a written report is its command: 0x45 is the ping, 0x47 the name request and
        // 0xA7 the checksum request that follows an unanswered ping.
        for (const gysim::Report& report : gysim::SentReports(path))
            commands.push_back(report.at(1));
        return commands;
    }

    std::vector<int> chosen;
    int refreshed = 0;
};

TEST_F(ReceiverListTest, TheMainLinksReceiverIsKeptWithoutProbingItAgain)
{
    AddReceiver("rx-1", "First", gysim::kNoFault, 1);
    AddReceiver("rx-2", "Second", gysim::kNoFault, 3);
    RunRefresh(true, false);
    ASSERT_EQ(ListedNames(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(list->Entries()[1].key, "rx-2");
    EXPECT_EQ(list->Entries()[1].FirmwareMajor(), 3);
    EXPECT_EQ(list->Entries()[1].FirmwareMinor(), 2);

    ASSERT_TRUE(mainWindow->Link().Connect("rx-2"));
    list->SetCurrentIndex(1);
    // The receiver now reports 9.9, so a list that still shows 3 after the refresh has not asked
    // it again.
    ASSERT_TRUE(gysim::SetFirmwareVersion("rx-2", 9, 9));
    gysim::ClearSentReports("rx-1");
    gysim::ClearSentReports("rx-2");
    chosen.clear();

    RunRefresh(false, false);
    EXPECT_EQ(gysim::SentReports("rx-2").size(), 0u) << "the main link's receiver must not be probed";
    EXPECT_EQ(gysim::SentReports("rx-1").size(), 2u) << "ping and name request";
    EXPECT_EQ(list->GetCurrentIndex(), 1);
    EXPECT_EQ(CurrentFlags(), (std::vector<int>{0, 1}));
    EXPECT_EQ(list->Entries()[1].friendlyName, "Second");
    EXPECT_EQ(list->Entries()[1].FirmwareMajor(), 3) << "alive data comes from the previous list";
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(mainWindow->Link().IsConnected());

    // Picking first takes row 0 even though the main link is still on rx-2.
    RunRefresh(true, false);
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    EXPECT_EQ(CurrentFlags(), (std::vector<int>{1, 0}));
    EXPECT_EQ(chosen, std::vector<int>{0});

    list->SetCurrentIndex(1);
    // rx-1 no longer answers and is dropped, while rx-2 is kept for its open main link and moves
    // from row 1 to row 0.
    ASSERT_TRUE(gysim::SetFaults("rx-1", gysim::kSilent));
    RunRefresh(false, false);
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Second"});
    EXPECT_EQ(list->GetCurrentIndex(), 0) << "the current receiver moves up when the first one is dropped";
}

TEST_F(ReceiverListTest, CurrentEntryIsReadAndUpdatedByIndex)
{
    AddReceiver("rx-1", "First");
    AddReceiver("rx-2", "Second");
    RunRefresh(true, false);

    // Two receivers give rows 0 and 1, so 2 is out of range and leaves no current one.
    list->SetCurrentIndex(2);
    EXPECT_EQ(list->GetCurrentIndex(), -1);
    ReceiverEntry entry;
    // A leftover key shows that GetCurrent clears the entry when there is no current receiver and
    // does not leave it as it was.
    entry.key = "stale";
    list->GetCurrent(entry);
    EXPECT_TRUE(entry.key.empty());
    EXPECT_EQ(entry.valid, 1);

    list->SetCurrentIndex(1);
    list->GetCurrent(entry);
    EXPECT_EQ(entry.friendlyName, "Second");
    entry.friendlyName = "Renamed";
    entry.alive[4] = 7;
    // The key tells which receiver the row stands for, so UpdateCurrent keeps the stored one while
    // it takes the name and the alive data.
    entry.key = "other";
    entry.current = 0;
    list->UpdateCurrent(entry);
    const ReceiverEntry& stored = list->Entries()[1];
    EXPECT_EQ(stored.friendlyName, "Renamed");
    EXPECT_EQ(stored.FirmwareMajor(), 7);
    EXPECT_EQ(stored.key, "rx-2");
}

TEST_F(ReceiverListTest, ReceiversAreListedOrDroppedByHowTheyAnswer)
{
    const struct {
        const char* what;
        bool present;
        unsigned faults;
        // An empty bus takes 3 ticks and a receiver that answers 3 + 4 = 7. A request left
        // unanswered costs its full wait: a silent one goes through both kAnswerTicks for the ping
        // and kBootLoaderTicks for the checksum, one without a name or in its boot loader through
        // kAnswerTicks alone.
        int ticks;
        std::vector<std::string> names;
        std::vector<int> bootLoader;
        std::vector<int> commands;
    } cases[] = {
        {"no receiver", false, gysim::kNoFault, 3, {}, {}, {}},
        {"answering", true, gysim::kNoFault, 7, {"Ring"}, {0}, {0x45, 0x47}},
        {"silent", true, gysim::kSilent, 5 + wxkdGYUSBList::kAnswerTicks + wxkdGYUSBList::kBootLoaderTicks, {}, {},
         {0x45, 0xA7}},
        {"no name", true, gysim::kNoNameAnswer, 6 + wxkdGYUSBList::kAnswerTicks, {""}, {0}, {0x45, 0x47}},
        {"in its boot loader", true, gysim::kInBootLoader, 6 + wxkdGYUSBList::kAnswerTicks, {""}, {1}, {0x45, 0xA7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the case with a new receiver, so neither the last fault nor its sent reports
        // carry over.
        gysim::RemoveReceiver("rx");
        if (c.present)
            AddReceiver("rx", "Ring", c.faults);
        chosen.clear();
        EXPECT_EQ(RunRefresh(true, false), c.ticks);
        EXPECT_EQ(ListedNames(), c.names);
        EXPECT_EQ(BootLoaderFlags(), c.bootLoader);
        EXPECT_EQ(CommandsSentTo("rx"), c.commands);
        const int expectedIndex = c.names.empty() ? -1 : 0;
        EXPECT_EQ(list->GetCurrentIndex(), expectedIndex);
        // A refresh that picks tells the main window even when the list is empty, with -1.
        EXPECT_EQ(chosen, std::vector<int>{expectedIndex});
    }
}

// A receiver in its boot loader is listed, but one that runs its firmware is
// picked before it; chosen by the user, it stays current through the periodic
// refreshes, though not through a scan that closes the main link.
TEST_F(ReceiverListTest, AReceiverInItsBootLoaderIsListedAndPickedLast)
{
    AddReceiver("rx-1", "", gysim::kInBootLoader);
    AddReceiver("rx-2", "Ring");
    RunRefresh(true, false);
    EXPECT_EQ(BootLoaderFlags(), (std::vector<int>{1, 0}));
    EXPECT_EQ(list->GetCurrentIndex(), 1) << "the receiver that runs its firmware is picked";
    EXPECT_EQ(CurrentFlags(), (std::vector<int>{0, 1}));
    EXPECT_EQ(CommandsSentTo("rx-2"), (std::vector<int>{0x45, 0x47})) << "nothing else for a running receiver";

    // Stands for the user's choice, which a refresh without picking has to respect although rx-2
    // runs its firmware.
    list->SetCurrentIndex(0);
    RunRefresh(false, false);
    EXPECT_EQ(list->GetCurrentIndex(), 0) << "still current after a periodic refresh";
    EXPECT_EQ(CurrentFlags(), (std::vector<int>{1, 0}));

    RunRefresh(false, true);
    EXPECT_EQ(list->GetCurrentIndex(), -1) << "a scan starts without a current receiver";

    gysim::RemoveReceiver("rx-2");
    RunRefresh(true, false);
    EXPECT_EQ(list->GetCurrentIndex(), 0) << "with no other, the receiver in its boot loader is picked";
    EXPECT_EQ(CurrentFlags(), std::vector<int>{1});

    // Clears the boot loader mark of the current row in place, without another refresh.
    list->MarkCurrentRunning();
    EXPECT_EQ(BootLoaderFlags(), std::vector<int>{0});
}

TEST_F(ReceiverListTest, ASecondRefreshIsRefusedWhileOneRunsAndResetAllClosesTheMainLinkFirst)
{
    AddReceiver("rx-1", "First");
    AddReceiver("rx-2", "Second");
    RunRefresh(true, false);
    ASSERT_TRUE(mainWindow->Link().Connect("rx-2"));
    list->SetCurrentIndex(1);
    chosen.clear();

    list->Refresh(false, false);
    // The first tick enumerates and the second pings, which leaves the refresh in the middle of
    // its work.
    Tick();
    Tick();
    ASSERT_TRUE(gysim::State("rx-1")->sentCount > 0) << "the first receiver is being probed";
    // Both arguments differ from the running refresh, so the checks below would show if either one
    // were taken over.
    list->Refresh(true, true);
    EXPECT_TRUE(mainWindow->Link().IsConnected()) << "a refused refresh must not close the main link";
    FinishRefresh();
    EXPECT_EQ(list->GetCurrentIndex(), 1);
    EXPECT_TRUE(chosen.empty()) << "the refused refresh's pick first was not taken";

    gysim::ClearSentReports("rx-2");
    list->Refresh(false, true);
    EXPECT_FALSE(mainWindow->Link().IsConnected()) << "disconnect main closes the main link at once";
    FinishRefresh();
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(gysim::SentReports("rx-2").size(), 2u) << "with the main link closed every receiver is probed";
    EXPECT_EQ(list->GetCurrentIndex(), -1) << "no receiver is recognised as current";
    EXPECT_EQ(CurrentFlags(), (std::vector<int>{0, 0}));
    EXPECT_TRUE(chosen.empty());

    ASSERT_TRUE(mainWindow->Link().Connect("rx-2"));
    list->SetCurrentIndex(1);
    list->Refresh(true, true);
    EXPECT_FALSE(mainWindow->Link().IsConnected()) << "Reset All closes the main link at once";
    FinishRefresh();
    EXPECT_EQ(list->GetCurrentIndex(), 0);
    EXPECT_EQ(chosen, std::vector<int>{0});
}

// An alive answer that comes while the list waits for the name is ignored: the
// alive data stays that of the ping's answer and the name is still awaited.
TEST_F(ReceiverListTest, ALateAliveAnswerIsIgnored)
{
    AddReceiver("rx", "Ring", gysim::kNoNameAnswer, 1);
    list->Refresh(true, false);
    // Enumerating, the ping and its answer take a tick each; after the third the name request is
    // out and unanswered.
    for (int tick = 0; tick < 3; ++tick)
        Tick();
    ReportBytes lateAlive(39, 0);
    lateAlive[0] = 0x32;
    lateAlive[5] = 9;
    wxkdUSBEvent late(wxEVT_USB_REPORT, 0);
    late.SetReport(lateAlive);
    // Handed straight to the list, as if a probe link had delivered it.
    list->ProcessWindowEvent(late);

    // The 3 ticks already made plus the rest equal the length of a refresh with no name answer, so
    // the late report neither shortens nor restarts the wait.
    EXPECT_EQ(3 + FinishRefresh(), 6 + wxkdGYUSBList::kAnswerTicks) << "the name is waited for to the end";
    ASSERT_EQ(list->Entries().size(), 1u);
    EXPECT_EQ(list->Entries()[0].FirmwareMajor(), 1);
    EXPECT_EQ(gysim::SentReports("rx").size(), 2u) << "ping and one name request";
}

TEST_F(ReceiverListTest, AReceiverThatRefusesTheOpenIsDroppedAndToldWithItsError)
{
    AddReceiver("rx-1", "First", gysim::kAccessDenied);
    AddReceiver("rx-2", "Second");
    AddReceiver("rx-3", "Third", gysim::kSilent);
    RunRefresh(true, false);
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Second"});
    ASSERT_EQ(list->OpenFailures().size(), 1u) << "a silent receiver opened fine";
    EXPECT_EQ(list->OpenFailures()[0].path, "rx-1");
    EXPECT_EQ(list->OpenFailures()[0].error, EACCES);

    // The failures belong to one refresh: once rx-1 opens, the next one leaves none behind.
    ASSERT_TRUE(gysim::SetFaults("rx-1", gysim::kNoFault));
    RunRefresh(true, false);
    EXPECT_TRUE(list->OpenFailures().empty());
}

// Enumerating, the last NextBatch and Terminate take a tick each; a batch of
// receivers that answer at once takes four: NextBatch, GotPing, GotName,
// CloseBatch.
TEST_F(ReceiverListTest, RefreshLengthInTicksForOneThreeAndEightReceiversAndTwoBatches)
{
    int added = 0;
    for (int count : {1, 3, 8, wxkdGYUSBList::kProbeBatch + 1}) {
        // Receivers add up from one count to the next, so 3 adds two to the one already there.
        for (; added < count; ++added)
            AddReceiver("rx-" + std::to_string(added), "Ring " + std::to_string(added));
        const auto start = std::chrono::steady_clock::now();
        const int ticks = RunRefresh(true, false);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("[ measure  ] refresh of %d receiver(s): %d ticks of %d ms (%.1f s), handled in %.1f ms\n", count,
                    ticks, wxkdGYUSBList::kTickMs, ticks * wxkdGYUSBList::kTickMs / 1000.0, ms);
        // Rounds up: kProbeBatch + 1 receivers make 2 batches and 3 + 4 * 2 = 11 ticks.
        const int batches = (count + wxkdGYUSBList::kProbeBatch - 1) / wxkdGYUSBList::kProbeBatch;
        EXPECT_EQ(ticks, 3 + 4 * batches);
        EXPECT_EQ(list->Entries().size(), static_cast<std::size_t>(count));
    }
}

// Receivers that do not answer cost one wait per batch, not one each. With
// more silent receivers than a batch and the one that answers enumerated last,
// that one is picked once every receiver has been pinged, before the silent
// ones are asked for their checksum; a boot loader among them is still found.
// A scan pings the receiver that answered before first, in the first batch.
TEST_F(ReceiverListTest, ManySilentReceiversKeepTheAnsweringOneWithinAFewWaits)
{
    // Fills the first batch with receivers that do not answer the ping, so rx, added last, waits
    // for the second.
    const int silent = wxkdGYUSBList::kProbeBatch + 6;
    for (int i = 0; i < silent; ++i)
        AddReceiver("silent-" + std::to_string(i), "", i == 3 ? gysim::kInBootLoader : gysim::kSilent);
    AddReceiver("rx", "Ring");
    int ticks = 0;
    int chosenAt = -1;
    mainFrame->Bind(wxEVT_USB_CURRENT_CHOSEN, [&](wxkdUSBEvent& event) {
        // ticks is raised after Tick returns, so this is the number of ticks finished before the
        // pick.
        chosenAt = ticks;
        ReceiverEntry picked;
        list->GetCurrent(picked);
        // Connects and renames while the refresh is still running; the finished list has to keep
        // both.
        EXPECT_TRUE(mainWindow->Link().Connect(picked.key));
        picked.friendlyName = "Renamed meanwhile";
        list->UpdateCurrent(picked);
        // This handler runs before the fixture's, bound earlier; without Skip the pick would not
        // reach chosen.
        event.Skip();
    });
    const auto scan = [&](bool disconnectMain) {
        ticks = 0;
        chosenAt = -1;
        const int before = refreshed;
        list->Refresh(true, disconnectMain);
        while (refreshed == before && ticks < 5000) {
            Tick();
            ++ticks;
        }
        std::printf("[ measure  ] %d silent receivers and one that answers: connected after %d ticks, "
                    "list complete after %d ticks of %d ms\n",
                    silent, chosenAt, ticks, wxkdGYUSBList::kTickMs);
        EXPECT_EQ(mainWindow->Link().GetPath(), "rx");
        EXPECT_EQ(ListedNames(), (std::vector<std::string>{"", "Renamed meanwhile"}));
        EXPECT_EQ(BootLoaderFlags(), (std::vector<int>{1, 0}));
        EXPECT_EQ(CurrentFlags(), (std::vector<int>{0, 1}));
        // Row 0 when picked, row 1 once the boot loader found later is listed ahead of it.
        EXPECT_EQ(list->GetCurrentIndex(), 1);
        EXPECT_LT(chosenAt, ticks) << "picked before the checksum requests";
    };

    scan(false);
    constexpr int kWait = wxkdGYUSBList::kAnswerTicks + 4;
    EXPECT_LE(chosenAt, 2 * kWait) << "a ping wait for each of the two batches";
    // Two ping waits, two checksum waits and the 3 ticks a refresh needs around its batches.
    EXPECT_LE(ticks, 2 * kWait + 2 * (wxkdGYUSBList::kBootLoaderTicks + 2) + 3);
    EXPECT_EQ(CommandsSentTo("rx"), (std::vector<int>{0x45, 0x47}));
    EXPECT_EQ(CommandsSentTo("silent-0"), (std::vector<int>{0x45, 0xA7}));

    scan(true);
    EXPECT_LE(chosenAt, kWait) << "the receiver that answered before is in the first batch";
    EXPECT_EQ(chosen, (std::vector<int>{0, 0})) << "the row among those that answered when it was picked";
}

} // namespace

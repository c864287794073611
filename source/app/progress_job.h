// Jobs that talk to the receiver behind a progress dialog, as plain state
// machines: the main window's tick advances them (ProgressJobRunner) and its
// report handler hands them the receiver's answers.
#pragma once

#include <cstdint>
#include <memory>

class PresetReadback;
class UsbLink;

class ProgressJob {
public:
    virtual ~ProgressJob() = default;
    // Advances the job to `elapsedMs`, the time since it started.
    virtual void Step(std::int64_t elapsedMs) = 0;
    virtual bool IsRunning() const = 0;
    // Where the bar stands, from 0 to the dialog's maximum.
    virtual int Progress() const = 0;
    // The user pressed the dialog's Cancel; the job ends at once.
    virtual void Cancel() = 0;
};

// Waits for the receiver to confirm a command it carries out on its own, such
// as erasing its presets or burning a slot. The wait ends with the answer,
// with the link (the receiver went away) or after `timeoutMs`.
class ConfirmationWait : public ProgressJob {
public:
    enum class Outcome { Waiting, Confirmed, Lost, Unanswered, Cancelled };

    ConfirmationWait(const UsbLink& link, std::int64_t timeoutMs) : m_link(link), m_timeoutMs(timeoutMs) {}

    // The receiver's answer arrived; taken only while the wait runs.
    void Confirm();
    Outcome GetOutcome() const { return m_outcome; }

    void Step(std::int64_t elapsedMs) override;
    bool IsRunning() const override { return m_outcome == Outcome::Waiting; }
    int Progress() const override { return 0; }
    void Cancel() override;

private:
    const UsbLink& m_link;
    std::int64_t m_timeoutMs;
    Outcome m_outcome = Outcome::Waiting;
};

// A read of the receiver's preset as a job: the bar counts the modules that
// answered, Cancel ends the read.
class ReadbackJob : public ProgressJob {
public:
    explicit ReadbackJob(std::shared_ptr<PresetReadback> readback) : m_readback(std::move(readback)) {}

    void Step(std::int64_t elapsedMs) override;
    bool IsRunning() const override;
    int Progress() const override;
    void Cancel() override;

private:
    std::shared_ptr<PresetReadback> m_readback;
};

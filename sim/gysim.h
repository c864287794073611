// Control of the simulated receivers behind the hidapi-compatible library.
//
// The library libgyusb-sim.so exports the hidapi calls the editor makes, backed
// by simulated receiver sticks. Tests use this header to set the sticks up,
// break them on demand and look at what they were sent; the editor itself never
// includes it.
//
// Error contract: every function that names a receiver by path returns false
// (or an empty optional) when no receiver has that path, and changes nothing.
// Nothing here throws for expected failures. All functions are thread-safe
// (one lock guards the whole simulation).
//
// Setup: the first hidapi call configures the receivers from the environment
// variable GYUSB_SIM (see ConfigureFromText) and the announcements from
// GYUSB_SIM_ANNOUNCE ("on", "off" or "quiet"; see SetAnnouncements) unless a
// function of this header was called before; the plug announcements
// (StartListening and the two after it) count as hidapi calls here, as the
// editor uses them. Tests therefore start with Reset(), which leaves no
// receiver at all, and add what they need.
//
// Time: answers that come later (erase all, flash erase, the return after a
// reset) and the monitor streams are produced from the clock when a hidapi or
// control call looks at the receiver; no thread runs in the background. The
// clock is real time unless UseManualClock() was called; with the manual clock
// time moves only through AdvanceClock, and blocking reads never wait.
//
// How a receiver behaves where the protocol leaves it open:
// - Output reports must have report id 0 and at most 39 bytes, else hid_write
//   fails with -1; shorter ones are zero-filled. hid_write returns the length.
// - Every open handle gets its own copy of what the receiver says from the
//   moment it was opened. A handle buffers kInputBufferReports; when full, the
//   newest report is lost and counted (ReceiverState::droppedInputReports).
// - Gone receivers (unplugged, removed, reset): writes, reads and string calls
//   on their handles fail with -1, as hidapi does for a vanished device.
// - Ping: 0x32 with the alive bytes 05 00 00 00 major minor ring (1 when on).
// - Names: 0x47 and 0x4A carry the text from offset 1, zero-terminated when
//   shorter. A slot never burnt has an empty name; slots above 127 and modules
//   outside 6 Process / 10 MIDI are ignored without an answer.
// - A receiver whose flash was erased and not rewritten with a download it
//   accepted starts in its boot loader after a reset or a replug.
// - Boot (0xA0) needs 0xA6 at offset 2. The boot loader answers only Boot,
//   Erase (0xA1), BootExit (0xA4, back to the application), the resets, the
//   download and Checksum; it does not stream. Erase, ignored outside the boot
//   loader, empties the downloaded image and answers after kFlashEraseDelayMs.
// - Downloads (0xAA, 0xAC, 0xAE) are taken in either mode. Blocks are placed
//   by the receiver's own count; the 8-bit number, the lengths, and the
//   header's size, block field and byte sum are checked and mismatches listed
//   in Download::problems. A download with problems is not taken as new firmware.
// - Checksum (0xA7) is answered 0x38 with the high and low byte of the 16-bit
//   sum of the first kChecksumLength bytes of the downloaded image, or with the
//   sum set by SetChecksumAnswer.
// - The returned trigger speed is the stored one plus one, at most 255.
// - Monitor streams: each switched-on stream sends monitorRate reports a second
//   on a fixed time grid, so streams of one rate come together, axis first.
//   A reset switches the streams off. Values change once per kFrameMs:
//   Axis: 128 plus a slow and a faster sine per axis (periods of seconds) plus
//   a noise of at most 1.5, rounded and clamped to 0..255.
//   Process output: 0 when the module is off or has no valid axis. Otherwise
//   the axis value x, 255 - x when inverted, is smoothed per frame by
//   y += (x - y) / (1 + smooth), then 128 + (y - calibration) * (1 + depth / 8),
//   rounded and clamped to 0..255.
//   MIDI output (0..127): 0 when the module is off or its Process input is
//   missing or off. Continuous: min + (max - min) * p / 255 of its Process
//   output p, clamped to 0..127 (pitch-bend: to 0..16383, then its upper 7
//   bits). Trigger: 127 while p is at or above the threshold (direction 0) or
//   at or below it (any other direction), else 0.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace gysim {

constexpr int kReportLength = 39;       // output: report id 0 + 38 bytes; input: 39 bytes
constexpr int kProcessModules = 6;
constexpr int kMidiModules = 10;
constexpr int kAxes = 3;
constexpr int kPresetSlots = 128;
constexpr int kInputBufferReports = 64; // per open handle, like the kernel's hidraw buffer
constexpr int kSentLogLimit = 10000;    // reports kept per receiver; older ones are dropped
constexpr int kShortReportLength = 16;  // bytes delivered per input report under Fault::ShortReports
constexpr int kEraseAllDelayMs = 2000;  // preset memory erase, answered with 0x4C afterwards
constexpr int kFlashEraseDelayMs = 300; // boot loader flash erase, answered with 0x37 afterwards
constexpr int kResetAbsenceMs = 1500;   // a reset receiver is gone from the bus this long
constexpr int kFrameMs = 5;             // the receiver's radio frame: axis values change per frame
constexpr double kDefaultMonitorRate = 50.0; // reports per second per monitor stream
constexpr double kMaxMonitorRate = 5000.0;
constexpr int kChecksumLength = 24560;  // bytes of the downloaded image that Checksum sums
constexpr int kMaxImageBytes = 128 * 1024;
// How long a write blocks under Fault::kStalledWrite unless configured: the
// time a USB host gives an output report before it gives up on it.
constexpr int kWriteStallMs = 5000;

// Faults, combined as a bit set.
enum Fault : unsigned {
  kNoFault = 0,
  kSilent = 1u << 0,          // accepts writes but acts on nothing and answers nothing
  kNoNameAnswer = 1u << 1,    // ReadFriendlyName gets no answer
  kWrongBootAnswer = 1u << 2, // Boot is answered 0x45 and the boot loader is not entered
  kFailedErase = 1u << 3,     // the boot loader's flash erase answers 0x00 and erases nothing
  kChecksumMismatch = 1u << 4,// Checksum answers the true sum plus one
  kShortReports = 1u << 5,    // hid_read delivers only kShortReportLength bytes per report
  kAccessDenied = 1u << 6,    // listed, but hid_open_path fails with errno EACCES, as for a
                              // hidraw node this user may not open
  kDamagedModules = 1u << 7,  // module requests are answered with bytes no module has: a
                              // Process input of 0x42, a MIDI module type of 0x7F
  kLoseModuleAnswers = 1u << 8, // the first request for each module goes unanswered; asked
                                // again, it is answered
  // Faults of a firmware download; the block-counted ones strike once, at the
  // block numbered ReceiverConfig::faultBlock of a download.
  kLoseBlock = 1u << 9,       // that block is lost on the way: the write succeeds, the receiver never sees it
  kWriteFailsOnce = 1u << 10, // the write of that block fails once (hid_write -1); written again, it arrives
  kSilentAfterBlock = 1u << 11,// after that block the receiver answers nothing, as with kSilent
  kUnplugAfterBlock = 1u << 12,// the receiver is unplugged right after that block
  kEraseUnanswered = 1u << 13,// the boot loader's flash erase is never answered
  kInBootLoader = 1u << 14,   // the receiver starts in its boot loader, as after an interrupted update
  kStalledWrite = 1u << 15,   // the receiver takes no more output reports: each hid_write blocks for
                              // ReceiverConfig::writeStallMs of real time, then fails with -1 (errno
                              // ETIMEDOUT) and the receiver never gets the report. Unplugging the
                              // receiver, removing it, Reset() or hid_close of the handle end the
                              // wait at once, with the same failure.
};

// One Process module as the receiver holds it. -1 means no input.
struct ProcessModule {
  int enabled = 1;
  int input = -1;
  int invert = 0;
  int calibration = 127;
  int smooth = 0;
  int depth = 0;
};

// One MIDI module as the receiver holds it. moduleType: 0 single trigger,
// 1 continuous, 2 double trigger. triggerType: 0 controller, 1 pitch-bend,
// 2 aftertouch, 3 note. continuousType: 0 controller, 1 pitch-bend,
// 2 aftertouch. Pitch-bend amounts are 14-bit.
struct MidiModule {
  int enabled = 1;
  int inputProcess = -1;
  int channel = 0;
  int moduleType = 0;
  int threshold = 64;
  int speed = 0;
  int direction = 0;
  int triggerType = 0;
  int aNumber = 0, aValue = 0, aVelocity = 0;
  int bNumber = 0, bValue = 0, bVelocity = 0;
  int continuousType = 0;
  int min = 0, max = 0, controlNumber = 0;
};

struct Preset {
  std::string label; // what BurnPreset carried after the slot byte, up to its first zero
  std::array<ProcessModule, kProcessModules> process{};
  std::array<MidiModule, kMidiModules> midi{};
};

struct ReceiverConfig {
  std::string path;                  // the hidapi path; must be unique and not empty
  std::wstring serial = L"GY0001";
  std::wstring manufacturer = L"Gyrot";
  std::wstring product = L"Gyrot USB";
  std::uint16_t vendorId = 0x04D8;
  std::uint16_t productId = 0xF66F;
  std::string name = "Gyrot USB";    // friendly name, at most 32 bytes are kept
  int firmwareMajor = 1;
  int firmwareMinor = 2;
  // When the major is not 0: the version reported after a reset that leaves the
  // boot loader with a complete, faultless download of file id 1.
  int updateMajor = 0;
  int updateMinor = 0;
  bool ringOn = false;               // while on, renaming is refused with 0x10
  unsigned faults = kNoFault;
  int faultBlock = 300;              // the download block the block-counted faults strike
  double monitorRate = kDefaultMonitorRate;
  // How long an erase of the preset memory takes before 0x4C answers it.
  int eraseAllDelayMs = kEraseAllDelayMs;
  // How long each write blocks under Fault::kStalledWrite.
  int writeStallMs = kWriteStallMs;
  // When set, every report written to the receiver is appended to this file as
  // one line of hexadecimal bytes, so another process can see what it got.
  std::string sentLogFile;
  Preset running;                    // the modules the receiver runs now
  std::map<int, Preset> slots;       // stored presets by slot 0 to 127
};

// A file download as the receiver assembled it from 0xAA, 0xAC and 0xAE.
struct Download {
  int fileId = -1;                   // -1: no header seen since the last reset
  std::uint32_t size = 0;            // from the header
  std::uint32_t blockField = 0;      // from the header, kept as sent
  std::uint16_t headerSum = 0;       // from the header
  std::vector<std::uint8_t> image;   // `size` bytes; bytes no block filled stay 0xFF
  int blocksReceived = 0;
  std::uint32_t bytesReceived = 0;  // data bytes of the blocks that fitted
  bool complete = false;             // the end report arrived
  std::vector<std::string> problems; // what did not fit: order, lengths, sums
};

using Report = std::vector<std::uint8_t>;

// A snapshot of one receiver.
struct ReceiverState {
  bool present = false;              // on the bus: plugged and not resetting
  bool bootLoader = false;
  bool ringOn = false;
  std::string name;
  int firmwareMajor = 0, firmwareMinor = 0;
  unsigned faults = kNoFault;
  Preset running;
  std::map<int, Preset> slots;
  Download download;
  bool flashErased = false;          // the boot loader erased the flash since it was entered
  std::array<bool, 3> monitor{};     // axis, Process, MIDI streams on
  double monitorRate = kDefaultMonitorRate;
  int resets = 0;                    // Reset and SoftReset received
  int ledTests = 0, radioResets = 0, commandA9s = 0;
  std::uint64_t droppedInputReports = 0; // lost because a handle's buffer was full
  std::uint64_t sentCount = 0;       // every report received, also those no longer logged
};

// Adds a receiver on the bus. False when the path is empty or taken.
bool AddReceiver(const ReceiverConfig& config);
bool RemoveReceiver(const std::string& path);
// Unplugged: gone from enumeration, open fails, open handles fail every write
// with -1 and every read with -1. Replug brings it back with its state; old
// handles stay dead.
bool Unplug(const std::string& path);
bool Replug(const std::string& path);
// Unplugged and plugged in again where the system gives it another path:
// `path` is gone, the receiver answers at `newPath` with its state. False
// when `newPath` is empty or taken.
bool ReplugAt(const std::string& path, const std::string& newPath);
bool SetFaults(const std::string& path, unsigned faults);
bool SetRingOn(const std::string& path, bool on);
bool SetFirmwareVersion(const std::string& path, int major, int minor);
// From now on Checksum is answered with `sum` (0 to 0xFFFF), whatever was
// downloaded; -1 returns to the sum of the downloaded image.
bool SetChecksumAnswer(const std::string& path, int sum);
// Reports per second of each monitor stream; false outside (0, kMaxMonitorRate].
bool SetMonitorRate(const std::string& path, double reportsPerSecond);
// How long each write blocks under Fault::kStalledWrite from now on; false
// for a negative time.
bool SetWriteStall(const std::string& path, int milliseconds);
// The receiver says `report` now, to every open handle, whatever its state:
// floods and garbage for tests. Shorter reports are zero-filled, longer ones
// cut to kReportLength. A full handle buffer loses it as for any report.
bool SendUnprompted(const std::string& path, const Report& report);

// Every report written to the receiver, as hid_write got it (byte 0 is the
// report id), oldest first; at most the last kSentLogLimit.
std::vector<Report> SentReports(const std::string& path);
bool ClearSentReports(const std::string& path);
std::optional<ReceiverState> State(const std::string& path);

// Plug announcements, as the system's device monitor makes them: a listener
// hears of every receiver that arrived on the bus or left it (unplugged,
// removed, resetting, moved to another path) since it last asked, the
// departures first. A receiver that left and came back between two questions
// is announced as gone, then arrived. Present receivers are not announced to a
// new listener. TakePlugEvents of an unknown listener is empty.
struct PlugEvent {
  bool arrived = false;
  std::string path;
};
// How the system announces plugs:
// - kOn: every listener hears every change;
// - kOff: a system without a device monitor; StartListening gives 0, a
//   listener that never hears anything (listeners started before still hear);
// - kQuiet: a device monitor that opens but whose events never come, as in a
//   container where no udev sends them; StartListening gives a real listener,
//   and no listener hears anything. What changed meanwhile stays unheard after
//   switching back on.
// They are on after Reset(), unless GYUSB_SIM_ANNOUNCE says otherwise (see
// the environment below).
enum class Announcements { kOn, kOff, kQuiet };
std::uint64_t StartListening();
std::vector<PlugEvent> TakePlugEvents(std::uint64_t listener);
void StopListening(std::uint64_t listener);
void SetAnnouncements(Announcements mode);
// kOn when true, kOff when false.
void SetPlugAnnouncements(bool on);

// Removes every receiver, kills every open handle, returns to the real clock.
void Reset();

// From now on time moves only by AdvanceClock (which does nothing on the real
// clock). Reset() returns to the real clock.
void UseManualClock();
void AdvanceClock(int milliseconds);
std::int64_t NowMs();

// The control channel, for a test in another process than the one the
// simulation runs in (gyusb-editor-sim): commands written as files into
// `folder` are carried out from the hidapi calls and plug announcements of
// that process, at most kControlCheckMs apart, so they take effect as soon as
// the program next looks at the bus. Nothing runs in the background: a
// program that makes no such call serves no command.
//
// A client writes one or more command lines to a file whose name does not
// end in ".cmd" (a hidden ".name.tmp", say), then renames it to "NAME.cmd".
// The files are taken in name order; each is removed and answered by
// "NAME.reply", put in place whole (written, then renamed), holding one line
// per command: "ok" or "error: " and what was wrong. Blank lines and lines
// starting with '#' are skipped and get no answer line. Commands, PATH being
// a receiver's path:
//   add KEY=VALUE,...           a receiver as one entry of GYUSB_SIM describes
//                               it; without path= it gets the first free sim:N
//   remove PATH | unplug PATH | replug PATH [NEWPATH]
//   faults PATH NAME+NAME...    sets exactly these faults (names as in
//                               GYUSB_SIM; "none" clears them all)
//   fault PATH NAME on|off      sets or clears one fault, keeping the others
//   stall PATH MILLISECONDS     how long a write blocks under stalledwrite
//   rate PATH REPORTS_PER_SECOND
//   ring PATH on|off
//   say PATH CODE [TEXT]        one report: the hexadecimal code, then the
//                               text's bytes from offset 1 (a name for 0x47)
//   flood PATH COUNT CODE [BYTE...]  COUNT reports of the hexadecimal bytes
//   garbage PATH COUNT [SEED]   COUNT reports of random bytes
//   set PATH process|midi NUMBER FIELD VALUE
//                               changes one field of a running module (NUMBER
//                               from 1, FIELD as in the state's JSON), as
//                               another program sending that module would
//   announce on|off|quiet
//   state PATH FILE             writes the receiver's state as JSON to FILE
//                               (relative to the folder unless absolute),
//                               put in place whole
// An empty `folder` closes the channel. False when the folder cannot be
// watched; the channel is then closed. gyusb-editor-sim opens the folder
// named by the environment variable GYUSB_SIM_CONTROL at its first hidapi
// call, unless this function was called before.
constexpr int kControlCheckMs = 20;
bool ServeControlFolder(const std::string& folder);

// Replaces all receivers with those the text describes. Receivers are separated
// by ';' or new lines; each is a list of key=value pairs separated by ','.
// Keys: name, fw (major.minor), newfw (the version after a firmware update),
// path, serial, manufacturer, product, ring (on/off), rate (reports per second),
// log (the file of ReceiverConfig::sentLogFile), faults ('+'-separated: silent,
// noname, wrongboot, failederase, checksum, short, denied, damagedmodules,
// losemodules, loseblock, writefailsonce, silentafterblock, unplugafterblock,
// eraseunanswered, bootloader, stalledwrite), faultblock (the block of the
// block-counted faults), stall (milliseconds each write blocks under
// stalledwrite). Blank entries and lines starting
// with '#' are skipped; "none" alone means no receiver. On a mistake the result
// is false, `error` says what and where, and nothing changes.
bool ConfigureFromText(const std::string& text, std::string* error);

} // namespace gysim

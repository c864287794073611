/*
 * Plays one receiver: it takes output reports, changes its state and hands back input reports
 * stamped with their time. Receive applies the block faults, logs the report and dispatches it by
 * command and mode. Most answers go straight into the caller's vector, while erases are queued
 * with a due time. CatchUp runs those and streams the monitor reports in time order, so nothing
 * delayed happens until it is called. Downloads collect their problems as text, and after a flash
 * erase a reset returns to the application only with a complete firmware file that has none.
 */
#include "sim_receiver.h"

#include "module_forms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace gysim {
namespace {

// Commands, at offset 1 of an output report.
enum Command : std::uint8_t {
  kBoot = 0xA0,
  kFlashErase = 0xA1,
  kBootExit = 0xA4,
  kReset = 0xA5,
  kPrepareForDownload = 0xA6,
  kChecksum = 0xA7,
  kSoftReset = 0xA8,
  kCommandA9 = 0xA9,
  kFileHeader = 0xAA,
  kRadioReset = 0xAB,
  kFileBlock = 0xAC,
  kFileEnd = 0xAE,
  kBurnPreset = 0xAF,
  kMonitorAxis = 0xB1,
  kMonitorProcess = 0xB2,
  kMonitorMidi = 0xB3,
  kTestLeds = 0xC0,
  kModuleToReceiver = 0xC2,
  kModuleRequest = 0xC3,
  kPing = 0x45,
  kSetFriendlyName = 0x46,
  kReadFriendlyName = 0x47,
  kGetPresetName = 0x4A,
  kEraseAll = 0x4C,
};

// Answers, at offset 0 of an input report.
enum Answer : std::uint8_t {
  kRenameRefused = 0x10,
  kAlive = 0x32,
  kEnteringBootLoader = 0x33,
  kFlashErased = 0x37,
  // The checksum answer is taken by position, whatever its code; this receiver
  // uses '8', next to the other boot loader answers.
  kChecksumAnswer = 0x38,
  kWrongBoot = 0x45,
  kEraseFailed = 0x00,
  kFriendlyName = 0x47,
  kBurnDone = 0x48,
  kPresetName = 0x4A,
  kEraseAllDone = 0x4C,
  kModuleFromReceiver = 0xC3,
};

constexpr std::uint8_t kBootKey = 0xA6;     // Boot only counts with this byte at offset 2
constexpr std::uint8_t kDeviceKind = 0x05;  // first alive byte
constexpr std::size_t kNameBytes = 32;
constexpr std::size_t kLabelBytes = 36;
constexpr std::size_t kBlockBytes = 32;
constexpr int kFirmwareFile = 1;
constexpr int kProcessKind = 1;
constexpr int kMidiKind = 2;
constexpr std::size_t kModuleOffsetOut = 4; // module bytes in a 0xC2 report
constexpr std::size_t kModuleOffsetIn = 3;  // module bytes in a 0xC3 answer
// A long gap is not replayed report by report: the buffers hold a fraction of a second.
constexpr std::int64_t kMaxReplayUs = 1000000;

std::uint32_t Little32(const std::uint8_t* p) {
  // The top byte is widened before the shift, since shifting it as an int could reach the sign
  // bit. The bytes 0x20, 0x01, 0, 0 give 288.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Ends at the first zero byte or after maxBytes, so a field filled to its end needs no terminator.
std::string TextField(const std::uint8_t* p, std::size_t maxBytes) {
  const std::size_t n = std::find(p, p + maxBytes, 0) - p;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Adds at most count bytes and wraps at 65536; a shorter vector is summed whole.
std::uint16_t Sum16(const std::vector<std::uint8_t>& bytes, std::size_t count) {
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < std::min(count, bytes.size()); ++i) sum = static_cast<std::uint16_t>(sum + bytes[i]);
  return sum;
}

// The same path gives the same hand movement in every run. The constructor uses it once, so MoveTo
// changes the path but not the movement.
std::uint64_t SeedOf(const std::string& path) {
  std::uint64_t h = 1469598103934665603ULL;
  for (unsigned char c : path) h = (h ^ c) * 1099511628211ULL;
  return h;
}

} // namespace

SimReceiver::SimReceiver(const ReceiverConfig& config, std::uint64_t id)
    : config_(config), id_(id), hand_(SeedOf(config.path)) {
  config_.name = config_.name.substr(0, kNameBytes);
  bootLoader_ = Has(kInBootLoader);
  // Starting in the boot loader counts as having an erased flash, so a reset comes back to the
  // boot loader until a whole firmware file has arrived.
  flashErased_ = bootLoader_;
}

void SimReceiver::Unplug() {
  // A receiver that is already unplugged is not taken off the bus twice, so session_ moves on once
  // per removal.
  if (plugged_) LeaveBus();
  plugged_ = false;
}

void SimReceiver::Replug() { plugged_ = true; }

void SimReceiver::MoveTo(const std::string& path) {
  // Going through Unplug starts a new session and drops monitors and queued erases. The receiver
  // ends up plugged in even if it was not before.
  Unplug();
  config_.path = path;
  Replug();
}

void SimReceiver::SetFirmwareVersion(int major, int minor) {
  config_.firmwareMajor = major;
  config_.firmwareMinor = minor;
}

void SimReceiver::SetMonitorRate(double reportsPerSecond, std::int64_t nowUs) {
  config_.monitorRate = reportsPerSecond;
  // Ticks are numbered in units of the rate, so an old number means another time at a new rate:
  // tick 100 is at 1 s with 100 reports per second, but at 2 s with 50.
  nextTick_ = NextTickAfter(nowUs);
}

// Without a whole firmware in its flash the receiver can only start its boot loader.
void SimReceiver::LeaveBus() {
  ++session_;
  monitor_.fill(false);
  // An erase still waiting is dropped here: it neither takes effect nor gets an answer.
  scheduled_.clear();
  // Must be settled before bootLoader_ is derived from it, or a successful update would still end
  // in the boot loader.
  if (flashErased_ && HasNewFirmware()) flashErased_ = false;
  bootLoader_ = flashErased_;
}

void SimReceiver::Log(const std::uint8_t* data, std::size_t length) {
  sent_.emplace_back(data, data + length);
  // Only the latest kSentLogLimit reports are kept, while sentCount_ goes on counting all that
  // were logged.
  if (sent_.size() > static_cast<std::size_t>(kSentLogLimit)) sent_.pop_front();
  ++sentCount_;
  if (!config_.sentLogFile.empty()) AppendToSentLogFile(data, length);
}

void SimReceiver::AppendToSentLogFile(const std::uint8_t* data, std::size_t length) const {
  // The file is opened and closed for each report, so every line is on disk before the next one
  // comes. If it cannot be opened, the line is skipped and the receiver carries on.
  std::FILE* file = std::fopen(config_.sentLogFile.c_str(), "a");
  if (file == nullptr) return;
  for (std::size_t i = 0; i < length; ++i) std::fprintf(file, i == 0 ? "%02X" : " %02X", data[i]);
  std::fputc('\n', file);
  std::fclose(file);
}

void SimReceiver::Answer(const Bytes& report, std::int64_t atUs, std::vector<Emitted>& out) const {
  out.push_back({atUs, Report(report.begin(), report.end())});
}

// Returns false only for a refused write. Lost reports and those to a silent receiver count as
// written, as the sender cannot tell. Refused and lost reports stay out of the log; those to a
// silent receiver are in it.
bool SimReceiver::Receive(const std::uint8_t* data, std::size_t length, std::int64_t nowUs,
                          std::vector<Emitted>& out) {
  // Reports shorter than the full length are padded with zeros, so the handlers can read any
  // offset.
  Bytes r{};
  std::memcpy(r.data(), data, std::min(length, r.size()));
  // Has to be asked before Dispatch: TakeBlock raises blocksReceived, and afterwards the same
  // block would no longer match.
  const bool atFaultBlock = AtFaultBlock(r);
  switch (BlockFaultBefore(r)) {
    case Delivery::Refused: return false;
    case Delivery::Lost: return true;
    case Delivery::Taken: break;
  }
  Log(data, length);
  if (Has(kSilent)) return true;
  Dispatch(r, nowUs, out);
  BlockFaultAfter(atFaultBlock);
  return true;
}

bool SimReceiver::AtFaultBlock(const Bytes& r) const {
  // Blocks are counted from zero, so a faultBlock of 0 strikes the first one. blockFaultStruck_
  // limits the fault to a single block.
  return r[1] == kFileBlock && !blockFaultStruck_ && download_.fileId >= 0 && !download_.complete &&
         download_.blocksReceived == config_.faultBlock;
}

SimReceiver::Delivery SimReceiver::BlockFaultBefore(const Bytes& r) {
  if (!AtFaultBlock(r) || !Has(kLoseBlock | kWriteFailsOnce)) return Delivery::Taken;
  blockFaultStruck_ = true;
  // Refusal wins when both faults are set. A refused block can be sent again and still fits. After
  // a lost one the counter lags: if block 5 is lost, block 6 arrives where 5 is expected and is
  // noted as a problem.
  return Has(kWriteFailsOnce) ? Delivery::Refused : Delivery::Lost;
}

void SimReceiver::BlockFaultAfter(bool atFaultBlock) {
  if (!atFaultBlock) return;
  if (Has(kSilentAfterBlock)) {
    blockFaultStruck_ = true;
    // Written into the configuration, so the silence outlasts a reset or replug and shows in the
    // snapshot.
    config_.faults |= kSilent;
  }
  if (Has(kUnplugAfterBlock)) {
    blockFaultStruck_ = true;
    // Comes after Dispatch, so the block itself is stored before the receiver disappears.
    Unplug();
  }
}

void SimReceiver::Dispatch(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out) {
  if (DispatchAnyMode(r, nowUs, out)) return;
  if (bootLoader_) DispatchBootLoader(r, nowUs, out);
  else DispatchApplication(r, nowUs, out);
}

// Resets, file downloads and the checksum work in the application and in the
// boot loader alike.
bool SimReceiver::DispatchAnyMode(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out) {
  switch (r[1]) {
    case kReset:
    case kSoftReset: ResetReceiver(nowUs); return true;
    case kBoot: EnterBootLoader(r, nowUs, out); return true;
    case kPrepareForDownload: return true;
    case kFileHeader: StartDownload(r); return true;
    case kFileBlock: TakeBlock(r); return true;
    case kFileEnd: EndDownload(); return true;
    case kChecksum: AnswerChecksum(nowUs, out); return true;
    default: return false;
  }
}

void SimReceiver::DispatchBootLoader(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>&) {
  // The erase is not answered here but by RunScheduled once its time has come. Application
  // commands such as kPing get no answer in this mode.
  if (r[1] == kFlashErase && !Has(kEraseUnanswered)) scheduled_.push_back({nowUs + kFlashEraseDelayMs * 1000LL, Pending::FlashEraseDone});
  else if (r[1] == kBootExit) bootLoader_ = false;
}

void SimReceiver::DispatchApplication(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out) {
  switch (r[1]) {
    case kPing: AnswerAlive(nowUs, out); break;
    case kReadFriendlyName:
      if (!Has(kNoNameAnswer)) AnswerText(kFriendlyName, config_.name, nowUs, out);
      break;
    case kSetFriendlyName: SetFriendlyName(r, nowUs, out); break;
    case kGetPresetName: AnswerPresetName(r, nowUs, out); break;
    case kBurnPreset: BurnPreset(r, nowUs, out); break;
    // The slots stay filled until the queued event runs, so preset names can still be read in the
    // meantime.
    case kEraseAll: scheduled_.push_back({nowUs + config_.eraseAllDelayMs * 1000LL, Pending::EraseAllDone}); break;
    case kTestLeds: ++ledTests_; break;
    case kRadioReset: ++radioResets_; break;
    case kCommandA9: ++commandA9s_; break;
    case kModuleToReceiver: StoreModule(r); break;
    case kModuleRequest: AnswerModule(r, nowUs, out); break;
    case kMonitorAxis:
    case kMonitorProcess:
    case kMonitorMidi: SwitchMonitor(r, nowUs); break;
    default: break;
  }
}

void SimReceiver::AnswerCode(std::uint8_t code, std::int64_t nowUs, std::vector<Emitted>& out) const {
  Bytes a{};
  a[0] = code;
  Answer(a, nowUs, out);
}

void SimReceiver::AnswerAlive(std::int64_t nowUs, std::vector<Emitted>& out) const {
  Bytes a{};
  a[0] = kAlive;
  a[1] = kDeviceKind;
  a[5] = static_cast<std::uint8_t>(config_.firmwareMajor);
  a[6] = static_cast<std::uint8_t>(config_.firmwareMinor);
  a[7] = config_.ringOn ? 1 : 0;
  Answer(a, nowUs, out);
}

void SimReceiver::AnswerText(std::uint8_t code, const std::string& text, std::int64_t nowUs,
                             std::vector<Emitted>& out) const {
  Bytes a{};
  a[0] = code;
  // Two bytes are held back: one for the code in front and one that stays zero as terminator.
  // Longer text is cut.
  std::memcpy(a.data() + 1, text.data(), std::min(text.size(), a.size() - 2));
  Answer(a, nowUs, out);
}

void SimReceiver::SetFriendlyName(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out) {
  if (config_.ringOn) {
    AnswerCode(kRenameRefused, nowUs, out);
    return;
  }
  // An accepted name gets no answer; the sender learns of it by reading the name back.
  config_.name = TextField(r.data() + 2, kNameBytes);
}

void SimReceiver::AnswerPresetName(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out) const {
  // A slot number out of range is met with silence, whereas an empty slot is answered with empty
  // text.
  if (r[2] >= kPresetSlots) return;
  const auto slot = config_.slots.find(r[2]);
  AnswerText(kPresetName, slot == config_.slots.end() ? std::string() : slot->second.label, nowUs, out);
}

void SimReceiver::BurnPreset(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out) {
  if (r[2] >= kPresetSlots) return;
  // Burning copies the running preset as it stands now, so later module changes do not reach the
  // slot. The label from the report goes to the copy alone.
  Preset stored = config_.running;
  stored.label = TextField(r.data() + 3, kLabelBytes);
  config_.slots[r[2]] = stored;
  AnswerCode(kBurnDone, nowUs, out);
}

void SimReceiver::StoreModule(const Bytes& r) {
  const int kind = r[2];
  const int index = r[3];
  const std::uint8_t* form = r.data() + kModuleOffsetOut;
  const std::size_t length = r.size() - kModuleOffsetOut;
  // Takes effect at once for the monitors, which compute from the running preset. An unknown kind
  // or index is ignored without an answer.
  if (kind == kProcessKind && index < kProcessModules) config_.running.process[index] = DecodeProcess(form, length);
  else if (kind == kMidiKind && index < kMidiModules) config_.running.midi[index] = DecodeMidi(form, length);
}

// Under kLoseModuleAnswers each module is answered only from its second request on.
bool SimReceiver::LoseModuleAnswer(int kind, int index) {
  if (!Has(kLoseModuleAnswers)) return false;
  // One array serves both kinds: Process modules come first, and MIDI module 0 sits at index
  // kProcessModules.
  bool& asked = moduleAsked_[static_cast<std::size_t>(kind == kProcessKind ? index : kProcessModules + index)];
  const bool lose = !asked;
  asked = true;
  return lose;
}

void SimReceiver::DamageModuleAnswer(int kind, Bytes& answer) const {
  // Changes the answer and not the stored module. A Process form gets input number 66, a MIDI form
  // the module type 127; neither is one the decoding or the formulas know.
  if (!Has(kDamagedModules)) return;
  if (kind == kProcessKind) answer[kModuleOffsetIn + 1] = 0x42;
  else answer[kModuleOffsetIn + 3] = 0x7F;
}

void SimReceiver::AnswerModule(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out) {
  const int kind = r[2];
  const int index = r[3];
  const bool known = (kind == kProcessKind && index < kProcessModules) || (kind == kMidiKind && index < kMidiModules);
  // The range check must come first, because LoseModuleAnswer uses kind and index to address its
  // array.
  if (!known || LoseModuleAnswer(kind, index)) return;
  Bytes a{};
  a[0] = kModuleFromReceiver;
  a[1] = static_cast<std::uint8_t>(kind);
  a[2] = static_cast<std::uint8_t>(index);
  std::uint8_t* form = a.data() + kModuleOffsetIn;
  const std::size_t room = a.size() - kModuleOffsetIn;
  if (kind == kProcessKind) EncodeProcess(config_.running.process[index], form, room);
  else EncodeMidi(config_.running.midi[index], form, room);
  DamageModuleAnswer(kind, a);
  Answer(a, nowUs, out);
}

void SimReceiver::SwitchMonitor(const Bytes& r, std::int64_t nowUs) {
  const bool wasOn = AnyMonitorOn();
  // The three monitor commands have consecutive codes, so 0xB3 - 0xB1 gives index 2. Any nonzero
  // byte switches on.
  monitor_[r[1] - kMonitorAxis] = r[2] != 0;
  // Only the first monitor sets the tick. Further ones join the running beat, so all reports of a
  // tick share one time.
  if (!wasOn && AnyMonitorOn()) nextTick_ = NextTickAfter(nowUs);
}

void SimReceiver::EnterBootLoader(const Bytes& r, std::int64_t nowUs, std::vector<Emitted>& out) {
  if (r[2] != kBootKey) return;
  if (Has(kWrongBootAnswer)) {
    AnswerCode(kWrongBoot, nowUs, out);
    return;
  }
  // Coming from the application, the flash holds a working firmware. When already in the boot
  // loader the mark is kept, or a repeated Boot would undo an erase.
  if (!bootLoader_) flashErased_ = false;
  bootLoader_ = true;
  monitor_.fill(false);
  AnswerCode(kEnteringBootLoader, nowUs, out);
}

void SimReceiver::ResetReceiver(std::int64_t nowUs) {
  ++resets_;
  // Has to run before LeaveBus, which clears bootLoader_ when the new firmware is accepted. An
  // updateMajor of 0 leaves the version as it was.
  if (bootLoader_ && HasNewFirmware() && config_.updateMajor != 0)
    SetFirmwareVersion(config_.updateMajor, config_.updateMinor);
  LeaveBus();
  // The receiver gives no answer to a reset; it is just absent from the bus for this long.
  absentUntilUs_ = nowUs + kResetAbsenceMs * 1000LL;
}

void SimReceiver::StartDownload(const Bytes& r) {
  // A new header discards the previous download, finished or not, together with its problems.
  download_ = Download{};
  download_.fileId = r[2];
  download_.size = Little32(&r[3]);
  download_.blockField = Little32(&r[7]);
  download_.headerSum = static_cast<std::uint16_t>(r[11] | (r[12] << 8));
  // Checked before the size is cut down below, so that the field is judged against the size the
  // header announced.
  CheckBlockField();
  if (download_.size > static_cast<std::uint32_t>(kMaxImageBytes)) {
    download_.problems.push_back("file of " + std::to_string(download_.size) + " bytes does not fit");
    // Limits the memory taken for a size that comes straight from the report. The problem noted
    // above already keeps the file from counting as firmware.
    download_.size = kMaxImageBytes;
  }
  // Bytes that no block fills stay 0xFF and count as such in the sums.
  download_.image.assign(download_.size, 0xFF);
}

void SimReceiver::TakeBlock(const Bytes& r) {
  if (download_.fileId < 0 || download_.complete) {
    // The note goes onto the download at hand, so a stray block after a finished firmware file
    // keeps that file from being accepted.
    download_.problems.push_back("block outside a download");
    return;
  }
  // Counts arrivals, including blocks turned down below, so one bad block does not shift the
  // places of those after it.
  const int expected = download_.blocksReceived++;
  const std::size_t n = r[2];
  // The report has one byte for the number, so it wraps: block 256 is numbered 0.
  if ((expected & 0xFF) != r[3])
    download_.problems.push_back("block " + std::to_string(expected) + " numbered " + std::to_string(r[3]));
  // The place follows from the order of arrival, not from the number in the report: the fourth
  // block starts at 32 * 3 = 96.
  const std::size_t start = kBlockBytes * expected;
  // The length byte can be as high as 255, so it is checked against both the block size and the
  // image before anything is copied.
  if (n < 1 || n > kBlockBytes || start + n > download_.image.size()) {
    download_.problems.push_back("block " + std::to_string(expected) + " has a bad length " + std::to_string(n));
    return;
  }
  std::copy(r.begin() + 7, r.begin() + 7 + n, download_.image.begin() + start);
  download_.bytesReceived += static_cast<std::uint32_t>(n);
}

void SimReceiver::EndDownload() {
  if (download_.fileId < 0 || download_.complete) {
    download_.problems.push_back("end outside a download");
    return;
  }
  download_.complete = true;
  if (download_.bytesReceived != download_.size)
    download_.problems.push_back("only " + std::to_string(download_.bytesReceived) + " of " +
                                 std::to_string(download_.size) + " bytes");
  if (Sum16(download_.image, download_.image.size()) != download_.headerSum)
    download_.problems.push_back("byte sum differs from the header");
}

// The header's block field counts the blocks and one more when the last block
// is partial; a receiver that finds another number refuses the file.
void SimReceiver::CheckBlockField() {
  // For 100 bytes there are 4 blocks, the last one partial, and the field must be 5; for 96 bytes
  // both are 3.
  const std::uint32_t blocks = (download_.size + kBlockBytes - 1) / kBlockBytes;
  const std::uint32_t expected = blocks + (download_.size % kBlockBytes != 0 ? 1 : 0);
  if (download_.blockField != expected)
    download_.problems.push_back("block field " + std::to_string(download_.blockField) + ", expected " +
                                 std::to_string(expected) + " for " + std::to_string(download_.size) + " bytes");
}

bool SimReceiver::HasNewFirmware() const {
  return download_.fileId == kFirmwareFile && download_.complete && download_.problems.empty();
}

void SimReceiver::AnswerChecksum(std::int64_t nowUs, std::vector<Emitted>& out) const {
  // Covers the first kChecksumLength bytes of the image, or all of a shorter one. With no image
  // the sum is 0.
  std::uint16_t sum = Sum16(download_.image, kChecksumLength);
  if (Has(kChecksumMismatch)) ++sum;
  // A set checksumAnswer_ replaces the computed sum, and so overrides the mismatch fault too.
  if (checksumAnswer_ >= 0) sum = static_cast<std::uint16_t>(checksumAnswer_);
  Bytes a{};
  a[0] = kChecksumAnswer;
  // High byte first, unlike the sum in the file header, which comes low byte first.
  a[1] = static_cast<std::uint8_t>(sum >> 8);
  a[2] = static_cast<std::uint8_t>(sum & 0xFF);
  Answer(a, nowUs, out);
}

void SimReceiver::RunScheduled(const Scheduled& s, std::vector<Emitted>& out) {
  if (s.what == Pending::EraseAllDone) {
    config_.slots.clear();
    // Stamped with the due time rather than the time of the call, so answers keep their place
    // among the monitor reports even when caught up late.
    AnswerCode(kEraseAllDone, s.dueUs, out);
  } else if (Has(kFailedErase)) {
    AnswerCode(kEraseFailed, s.dueUs, out);
  } else {
    flashErased_ = true;
    // Without this an earlier firmware download would still count as new after the erase, and a
    // reset would start the application.
    download_ = Download{};
    AnswerCode(kFlashErased, s.dueUs, out);
  }
}

bool SimReceiver::AnyMonitorOn() const { return monitor_[0] || monitor_[1] || monitor_[2]; }

std::int64_t SimReceiver::StreamTimeUs(std::int64_t tick) const {
  // Computed from the tick number instead of adding up steps, so rounding does not accumulate: at
  // 60 reports per second tick 1 is at 16667 and tick 3 at exactly 50000. The rate must be above
  // zero.
  return std::llround(tick * (1e6 / config_.monitorRate));
}

std::int64_t SimReceiver::NextTickAfter(std::int64_t nowUs) const {
  // Starts at or near the current tick and moves on to the first one strictly later: at 100 per
  // second, 25000 starts from tick 2 and returns 3, and 30000 returns 4.
  std::int64_t tick = static_cast<std::int64_t>(std::floor(nowUs * config_.monitorRate / 1e6));
  while (StreamTimeUs(tick) <= nowUs) ++tick;
  return tick;
}

void SimReceiver::EmitMonitors(std::int64_t atUs, std::vector<Emitted>& out) {
  const std::int64_t frame = FrameAt(atUs);
  // Done once per tick and before either report is built, so Process and MIDI values belong to the
  // same frame.
  if (monitor_[1] || monitor_[2]) outputs_.AdvanceTo(frame, hand_, config_.running);
  auto emit = [&](std::uint8_t code, const int* values, int count) {
    Bytes a{};
    a[0] = code;
    a[1] = static_cast<std::uint8_t>(count);
    for (int i = 0; i < count; ++i) a[2 + i] = static_cast<std::uint8_t>(values[i]);
    Answer(a, atUs, out);
  };
  // The array returned by AxesAt is a temporary that lives until this call ends, so emit must copy
  // the values and not keep the pointer.
  if (monitor_[0]) emit(kMonitorAxis, hand_.AxesAt(frame).data(), kAxes);
  if (monitor_[1]) emit(kMonitorProcess, outputs_.Process().data(), kProcessModules);
  if (monitor_[2]) emit(kMonitorMidi, outputs_.Midi(config_.running).data(), kMidiModules);
}

// Brings the receiver up to nowUs, appending what it sends to out, and returns how many monitor
// reports were skipped over.
std::uint64_t SimReceiver::CatchUp(std::int64_t nowUs, std::vector<Emitted>& out) {
  std::uint64_t skipped = 0;
  // A silent receiver still moves its ticks on, but sends no monitor reports and counts none as
  // skipped.
  const bool streaming = AnyMonitorOn() && !Has(kSilent);
  if (AnyMonitorOn() && StreamTimeUs(nextTick_) < nowUs - kMaxReplayUs) {
    // At 100 reports per second, with tick 1 next and 3 s on the clock, streaming resumes at tick
    // 201 and 200 reports are skipped for each monitor that is on.
    const std::int64_t resume = NextTickAfter(nowUs - kMaxReplayUs);
    const int perTick = monitor_[0] + monitor_[1] + monitor_[2];
    if (streaming) skipped = static_cast<std::uint64_t>(resume - nextTick_) * perTick;
    nextTick_ = resume;
  }
  // The two kinds of erase have different delays, so the order of queueing need not be the order
  // of their due times.
  std::sort(scheduled_.begin(), scheduled_.end(),
            [](const Scheduled& a, const Scheduled& b) { return a.dueUs < b.dueUs; });
  std::size_t done = 0;
  for (;;) {
    const bool tickDue = AnyMonitorOn() && StreamTimeUs(nextTick_) <= nowUs;
    const bool eventDue = done < scheduled_.size() && scheduled_[done].dueUs <= nowUs;
    if (!tickDue && !eventDue) break;
    // Whichever is earlier goes first, and an event wins a tie, so a tick at that moment already
    // sees its effect.
    if (eventDue && (!tickDue || scheduled_[done].dueUs <= StreamTimeUs(nextTick_))) {
      // RunScheduled adds nothing to the queue, so counting with done stays valid until the
      // finished events are erased after the loop.
      RunScheduled(scheduled_[done++], out);
    } else {
      if (streaming) EmitMonitors(StreamTimeUs(nextTick_), out);
      ++nextTick_;
    }
  }
  scheduled_.erase(scheduled_.begin(), scheduled_.begin() + done);
  return skipped;
}

// Reads the state without moving it on. An erase due by nowUs shows only if CatchUp has run first;
// presence alone is worked out for the given time.
ReceiverState SimReceiver::Snapshot(std::int64_t nowUs) const {
  ReceiverState s;
  s.present = IsPresent(nowUs);
  s.bootLoader = bootLoader_;
  s.ringOn = config_.ringOn;
  s.name = config_.name;
  s.firmwareMajor = config_.firmwareMajor;
  s.firmwareMinor = config_.firmwareMinor;
  s.faults = config_.faults;
  s.running = config_.running;
  s.slots = config_.slots;
  s.download = download_;
  s.flashErased = flashErased_;
  s.monitor = monitor_;
  s.monitorRate = config_.monitorRate;
  s.resets = resets_;
  s.ledTests = ledTests_;
  s.radioResets = radioResets_;
  s.commandA9s = commandA9s_;
  s.droppedInputReports = dropped_;
  s.sentCount = sentCount_;
  return s;
}

} // namespace gysim

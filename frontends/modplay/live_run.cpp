// Playing in real time through the sound device: the virtual PC's clock is
// paced by how fast the device takes the card's frames. On a terminal, a
// status line and the keys; a jump to another order starts the program
// again there. The song's length is measured beside it, so that it sounds
// at once.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "frontends/common/live_sound.h"
#include "frontends/modplay/background_length.h"
#include "frontends/modplay/module_gate.h"
#include "frontends/modplay/run_common.h"
#include "frontends/modplay/song_lines.h"
#include "frontends/modplay/status_line.h"
#include "frontends/modplay/terminal.h"
#include "machine/pc/standard_pc.h"

namespace modplay {

namespace {

constexpr int kChannels = 8;
// The device's buffer: it takes this many frames (139 ms) at a time, so that
// the run wakes about 7 times a second for sound and the sound library's
// thread about 21. The peers keep as much queued on the same server (xmp
// 134 ms, openmpt123 140 ms); a smaller buffer costs wake-ups and CPU.
constexpr int kDeviceFrames = 6144;
constexpr auto kStatusEvery = std::chrono::milliseconds(200);

// What the keys ask of a run beyond the controls: an end, or a start elsewhere.
struct Request {
  bool quit = false;
  std::optional<uint8_t> startAt;
  std::optional<FileStep> step;
};

double GainFactor(double db) { return std::pow(10.0, db / 20.0); }

void Act(const KeyPress& press, Controls& controls, Request& request, const StatusLine& status, int songLength,
         machine::Gf1& card, OutputShaping& output, double gainDb, frontend::LiveSound& sound, Terminal& terminal) {
  switch (press.key) {
    case Key::kPause:
      controls.paused = !controls.paused;
      sound.SetPaused(controls.paused);
      break;
    case Key::kMute:
      controls.muted ^= 1u << press.channel;
      card.SetVoiceMuted(uint32_t(press.channel), controls.muted >> press.channel & 1);
      break;
    case Key::kLouder:
    case Key::kQuieter:
      controls.volumePercent = std::clamp(controls.volumePercent + (press.key == Key::kLouder ? 10 : -10), 0, 400);
      output.SetGain(GainFactor(gainDb) * controls.volumePercent / 100.0);
      break;
    case Key::kNextOrder:
      if (status.Order() + 1 < songLength) request.startAt = uint8_t(status.Order() + 1);
      break;
    case Key::kPreviousOrder: request.startAt = uint8_t(status.Order() > 0 ? status.Order() - 1 : 0); break;
    case Key::kNextFile: request.step = FileStep::kNext; break;
    case Key::kPreviousFile: request.step = FileStep::kPrevious; break;
    case Key::kQuit: request.quit = true; break;
    case Key::kHelp:
      for (const std::string& line : KeyHelp()) terminal.Say(line);
      break;
  }
}

// The program loads the module on the emulated clock alone, ahead of the
// device: its silence until the song starts is not played, so that the song
// sounds as soon as the device takes it. Returns the events of the load.
std::vector<SongEvent> LoadAhead(machine::StandardPc& pc, ProgramSession& session, OutputShaping& output) {
  constexpr machine::Clocks kStep = machine::kPitHz / 1000;
  std::vector<SongEvent> events;
  pc.card.SetSink(nullptr);
  bool started = false;
  while (!started && pc.machine.RunFor(kStep)) {
    for (const SongEvent& e : session.TakeEvents()) {
      started = started || e.kind == SongEvent::kStarted;
      events.push_back(e);
    }
    if (stopSignal.load() != 0) pc.machine.RequestQuit();
  }
  pc.card.SetSink(&output);
  return events;
}

// The header (title, format, length) once the length pass has answered, or
// at the end of a song that started before it did.
class Header {
 public:
  Header(const Options& options, const std::optional<module_info::ModuleLayout>& layout, bool endless)
      : options_(options), layout_(layout), endless_(endless) {}
  void Tell(const std::optional<SongTimes>& times, Terminal* terminal) {
    if (told_ || options_.quiet || !layout_) return;
    std::string length = times ? LengthText(times->length, endless_) : std::string("length not measured yet");
    if (terminal) terminal->Finish();
    TellModule(options_, *layout_, length);
    told_ = true;
  }

 private:
  const Options& options_;
  const std::optional<module_info::ModuleLayout>& layout_;
  bool endless_;
  bool told_ = false;
};

}  // namespace

int PlayLive(const Options& options, const SongFacts& facts, FileStep& step) {
  step = FileStep::kNext;
  std::string dosName;
  machine::MachineConfig config = ConfigFor(options, dosName);
  ProgramRequest request = RequestFor(options, dosName);
  BackgroundLength length(config, request);
  // The sound library loads while the program loads the module.
  frontend::LiveSound sound;
  sound.Prepare();
  std::optional<Terminal> terminal;
  if (Terminal::Interactive()) terminal.emplace();
  bool showStatus = terminal && !options.quiet;
  Header header(options, facts.layout, Endless(request));
  OutputShaping output(sound);
  Controls controls;
  for (int channel : options.mute) controls.muted |= 1u << (channel - 1);
  StatusLine status(facts.layout);
  int songLength = facts.layout ? facts.layout->songLength : 0;
  uint8_t startAt = uint8_t(options.startOrder);
  RunOutputs outputs;
  bool songStarted = false;
  frontend::LiveSound::DeviceWait wait{[&] { return terminal ? terminal->KeysFd() : -1; }, kStatusEvery};
  for (bool first = true;; first = false) {
    machine::StandardPc pc(ConfigFor(options, dosName), machine::Gf1::kDefaultBasePort);
    if (first && !outputs.Open(options, pc.machine)) return kExitWriteFailed;
    pc.machine.Bus().SetTrace(outputs.trace.Stream());
    pc.card.SetSink(&output);
    ApplyListening(options, pc.card, output);
    for (int c = 0; c < kChannels; ++c) pc.card.SetVoiceMuted(uint32_t(c), controls.muted >> c & 1);
    output.SetGain(GainFactor(options.gainDb) * controls.volumePercent / 100.0);

    ProgramRequest programRequest = request;
    programRequest.markTicks = options.ticks || terminal.has_value();
    programRequest.startOrder = startAt;
    ProgramSession session(pc.machine, programRequest);
    std::vector<SongEvent> early = LoadAhead(pc, session, output);
    if (first) {
      sound.Prime(pc.machine, kDeviceFrames);
      std::string error = sound.Open(kDeviceFrames);
      if (!error.empty()) {
        if (terminal) terminal->Finish();
        std::fprintf(stderr, "modplay: no sound device (%s); --wav renders to a file instead\n", error.c_str());
        return kExitNoSoundDevice;
      }
    }
    Request asked;
    auto shown = std::chrono::steady_clock::now() - kStatusEvery;
    sound.RunProgram(
        pc.machine,
        [&] {
          std::vector<SongEvent> events = session.TakeEvents();
          events.insert(events.begin(), early.begin(), early.end());
          early.clear();
          for (const SongEvent& e : events) songStarted = songStarted || e.kind == SongEvent::kStarted;
          WriteSongLines(events, options.rows, options.ticks, outputs.lines.Stream());
          status.See(events);
          if (length.Pending() && length.Poll()) {
            status.Know(*length.Poll(), Endless(request));
            header.Tell(length.Poll(), terminal ? &*terminal : nullptr);
          }
          if (terminal) {
            std::vector<KeyPress> keys = terminal->Keys();
            for (const KeyPress& key : keys)
              Act(key, controls, asked, status, songLength, pc.card, output, options.gainDb, sound, *terminal);
            auto now = std::chrono::steady_clock::now();
            if (showStatus && (!keys.empty() || terminal->StatusStale() || now - shown >= kStatusEvery)) {
              terminal->Status(status.Text(controls, size_t(std::max(terminal->Columns() - 1, 0))));
              shown = now;
            }
          }
          bool stop = stopSignal.load() != 0 || !outputs.Failure().empty() || asked.quit || asked.startAt || asked.step;
          if (stop && pc.machine.Running()) {
            sound.SetPaused(false);
            pc.machine.RequestQuit();
          }
        },
        &wait);
    WriteSongLines(session.TakeEvents(), options.rows, options.ticks, outputs.lines.Stream());
    pc.machine.Bus().SetTrace(nullptr);
    if (asked.startAt && stopSignal.load() == 0 && outputs.Failure().empty()) {
      startAt = *asked.startAt;
      status.StartAgainAt(startAt);
      controls.paused = false;
      continue;
    }
    if (terminal) terminal->Finish();
    if (songStarted) header.Tell(length.Poll(), nullptr);
    if (asked.quit) step = FileStep::kQuit;
    if (asked.step) step = *asked.step;
    if (!options.quiet) TellClipping(options, output);
    std::string failure = outputs.Close(pc.machine);
    return Finish(options, pc.machine.Result(), failure);
  }
}

}  // namespace modplay

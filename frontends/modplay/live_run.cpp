// Playing in real time through the sound device: the virtual PC's clock is
// paced by how fast the device takes the card's frames. On a terminal, a
// status line and the keys; a jump to another order starts the program
// again there.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "frontends/common/live_sound.h"
#include "frontends/modplay/module_gate.h"
#include "frontends/modplay/run_common.h"
#include "frontends/modplay/song_lines.h"
#include "frontends/modplay/status_line.h"
#include "frontends/modplay/terminal.h"
#include "machine/pc/standard_pc.h"

namespace modplay {

namespace {

constexpr int kChannels = 8;

// What the keys ask of a run beyond the controls: an end, or a start elsewhere.
struct Request {
  bool quit = false;
  std::optional<uint8_t> startAt;
  std::optional<FileStep> step;
};

void Act(const KeyPress& press, Controls& controls, Request& request, const StatusLine& status, int songLength,
         machine::Gf1& card, OutputShaping& output, double gain, frontend::LiveSound& sound, Terminal& terminal) {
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
      output.SetGain(gain * controls.volumePercent / 100.0);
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
  }
  pc.card.SetSink(&output);
  return events;
}

}  // namespace

int PlayLive(const Options& options, const SongFacts& facts, FileStep& step) {
  step = FileStep::kNext;
  frontend::LiveSound sound;
  std::string error = sound.Open();
  if (!error.empty()) {
    std::fprintf(stderr, "modplay: no sound device (%s); --wav renders to a file instead\n", error.c_str());
    return kExitNoSoundDevice;
  }
  if (facts.layout && !options.quiet) TellModule(options, *facts.layout, facts.length);
  std::optional<Terminal> terminal;
  if (Terminal::Interactive()) terminal.emplace();
  bool showStatus = terminal && !options.quiet;
  OutputShaping output(sound);
  Controls controls;
  for (int channel : options.mute) controls.muted |= 1u << (channel - 1);
  StatusLine status(facts.layout, facts.length ? std::optional<uint32_t>(uint32_t(*facts.length * 1000 / machine::kPitHz))
                                               : std::nullopt);
  int songLength = facts.layout ? facts.layout->songLength : 0;
  uint8_t startAt = uint8_t(options.startOrder);
  RunOutputs outputs;
  for (bool first = true;; first = false) {
    std::string dosName;
    machine::StandardPc pc(ConfigFor(options, dosName), machine::Gf1::kDefaultBasePort);
    if (first && !outputs.Open(options, pc.machine)) return kExitWriteFailed;
    pc.machine.Bus().SetTrace(outputs.trace.Stream());
    pc.card.SetSink(&output);
    ApplyListening(options, pc.card, output);
    for (int c = 0; c < kChannels; ++c) pc.card.SetVoiceMuted(uint32_t(c), controls.muted >> c & 1);
    output.SetGain(std::pow(10.0, options.gainDb / 20.0) * controls.volumePercent / 100.0);

    ProgramRequest programRequest = RequestFor(options, dosName);
    programRequest.markTicks = options.ticks || terminal.has_value();
    programRequest.startOrder = startAt;
    ProgramSession session(pc.machine, programRequest);
    std::vector<SongEvent> early = LoadAhead(pc, session, output);
    Request request;
    auto shown = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    sound.RunProgram(pc.machine, [&] {
      std::vector<SongEvent> events = session.TakeEvents();
      events.insert(events.begin(), early.begin(), early.end());
      early.clear();
      WriteSongLines(events, options.rows, options.ticks, outputs.lines.Stream());
      status.See(events);
      if (terminal) {
        std::vector<KeyPress> keys = terminal->Keys();
        for (const KeyPress& key : keys)
          Act(key, controls, request, status, songLength, pc.card, output, std::pow(10.0, options.gainDb / 20.0), sound,
              *terminal);
        auto now = std::chrono::steady_clock::now();
        if (showStatus && (!keys.empty() || now - shown >= std::chrono::milliseconds(200))) {
          terminal->Status(status.Text(controls));
          shown = now;
        }
      }
      bool stop = stopSignal.load() != 0 || !outputs.Failure().empty() || request.quit || request.startAt || request.step;
      if (stop && pc.machine.Running()) {
        sound.SetPaused(false);
        pc.machine.RequestQuit();
      }
    });
    WriteSongLines(session.TakeEvents(), options.rows, options.ticks, outputs.lines.Stream());
    pc.machine.Bus().SetTrace(nullptr);
    if (request.startAt && stopSignal.load() == 0 && outputs.Failure().empty()) {
      startAt = *request.startAt;
      controls.paused = false;
      continue;
    }
    if (terminal) terminal->Finish();
    if (request.quit) step = FileStep::kQuit;
    if (request.step) step = *request.step;
    if (!options.quiet) TellClipping(options, output);
    std::string failure = outputs.Close(pc.machine);
    return Finish(options, pc.machine.Result(), failure);
  }
}

}  // namespace modplay

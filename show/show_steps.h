// The show's timeline as one table: what each step does, in order, and its
// name. The program runs the table (show/timeline.cpp) and reports each step
// as it finishes with the mark kMarkShowStep + its number (1 for the first)
// and, for a wait for a song position, the order and row it read (else
// kNoPosition twice); the front end names the steps from the same table.
#pragma once
#include "platform/types.h"

enum ShowMark : uint16_t { kMarkShowStep = 0x5300 };
constexpr uint16_t kNoPosition = 0xFFFF;

enum class StepAction : uint8_t {
  kLoadPictures,     // the picture file into the slots the show wants
  kGraphicsMode,     // the BIOS's mode 0x13
  kBlackPalette,     // every colour black
  kDrawPicture,      // a picture at full size, its top left at (x, y)
  kBlackHold,        // 64 fade steps from black to black, two retraces each
  kFadeIn,           // 128 retraces from black to the fade-in target palette
  kScenePalette,     // the scenes' own palette at once
  kWaitForPosition,  // the song at order and row, sampled once a retrace
  kZoom,             // a picture growing out of (x, y), a step each retrace
  kClearScreen,      // colour 0 over the screen
};

struct ShowStep {
  StepAction action;
  uint8_t picture = 0;
  uint16_t x = 0, y = 0;
  uint8_t order = 0, row = 0;
  const char* name = "";
};

inline constexpr ShowStep kShowSteps[] = {
    {.action = StepAction::kLoadPictures, .name = "loading the pictures"},
    {.action = StepAction::kGraphicsMode, .name = "mode 0x13"},
    {.action = StepAction::kBlackPalette, .name = "black palette"},
    {.action = StepAction::kDrawPicture, .picture = 1, .x = 40, .y = 45, .name = "picture 1 drawn"},
    {.action = StepAction::kBlackHold, .name = "black hold"},
    {.action = StepAction::kFadeIn, .name = "fade-in"},
    {.action = StepAction::kScenePalette, .name = "palette of scene 1"},
    {.action = StepAction::kWaitForPosition, .order = 2, .row = 0, .name = "wait for order 2"},
    {.action = StepAction::kZoom, .picture = 2, .x = 165, .y = 140, .name = "zoom of picture 2"},
    {.action = StepAction::kWaitForPosition, .order = 4, .row = 0, .name = "wait for order 4"},
    {.action = StepAction::kClearScreen, .name = "screen cleared"},
    {.action = StepAction::kBlackPalette, .name = "black palette"},
    {.action = StepAction::kDrawPicture, .picture = 3, .x = 25, .y = 55, .name = "picture 3 drawn"},
    {.action = StepAction::kBlackHold, .name = "black hold"},
    {.action = StepAction::kFadeIn, .name = "fade-in"},
    {.action = StepAction::kScenePalette, .name = "palette of scene 2"},
    {.action = StepAction::kWaitForPosition, .order = 6, .row = 0, .name = "wait for order 6"},
    {.action = StepAction::kZoom, .picture = 4, .x = 170, .y = 140, .name = "zoom of picture 4"},
    {.action = StepAction::kWaitForPosition, .order = 7, .row = 63, .name = "wait for order 7 row 63"},
};
constexpr uint16_t kShowStepCount = sizeof kShowSteps / sizeof kShowSteps[0];

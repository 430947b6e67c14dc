// Where the editor puts each control (editor pixels): the panel is drawn around
// these rectangles, and the preview puts a frame of each image on them.
#pragma once

#include "ArtFiles.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace artgen
{
struct KnobPlace
{
    const char* name;  // the parameter's name, the knob's legend
    int x, y;
};

constexpr int kKnobWidth = 44;
constexpr int kKnobHeight = 36;
constexpr int kValueFieldHeight = 14;  // the value field sits right below its knob

constexpr std::array<KnobPlace, 23> kKnobs = { {
    { "Env Thresh", 464, 190 },    { "Env Hold", 516, 190 },      { "Env Attack", 464, 258 },
    { "Env Release", 516, 258 },   { "Dry Delay", 120, 342 },     { "ReflSize", 180, 342 },
    { "Diffusion", 232, 342 },     { "EDamp LoFreq", 292, 342 },  { "EDamp LoGain", 344, 342 },
    { "EDamp MidGain", 404, 342 }, { "EDamp HiFreq", 464, 342 },  { "EDamp HiGain", 516, 342 },
    { "Wet Delay", 120, 436 },     { "Late Size", 180, 436 },     { "Late Decay", 232, 436 },
    { "LDamp LoFreq", 292, 436 },  { "LDamp LoScale", 344, 436 }, { "LDamp MidScale", 404, 436 },
    { "LDamp HiFreq", 464, 436 },  { "LDamp HiScale", 516, 436 }, { "Late Mix", 597, 289 },
    { "Wet Mix", 597, 359 },       { "Output Gain", 597, 436 },
} };

inline juce::Rectangle<int> knobBounds(const KnobPlace& k) { return { k.x, k.y, kKnobWidth, kKnobHeight }; }
inline juce::Rectangle<int> valueFieldBounds(const KnobPlace& k)
{
    return { k.x, k.y + kKnobHeight, kKnobWidth, kValueFieldHeight };
}

// The other controls.
namespace place
{
const juce::Rectangle<int> reflTypePopup { 15, 372, 64, 20 };
const juce::Rectangle<int> reflTypeStepButton { 81, 367, 32, 32 };
const juce::Rectangle<int> lateAlgPopup { 15, 466, 64, 20 };
const juce::Rectangle<int> lateAlgStepButton { 81, 461, 32, 32 };
const juce::Rectangle<int> envButton { 456, 38, 58, 32 };
const juce::Rectangle<int> outMeterL { 592, 99, 11, 169 };
const juce::Rectangle<int> outMeterR { 635, 99, 11, 169 };
const juce::Rectangle<int> peakTextL { 586, 81, 24, 15 };
const juce::Rectangle<int> peakTextR { 627, 81, 24, 15 };
const juce::Rectangle<int> envInputMeter { 477, 99, 11, 73 };
const juce::Rectangle<int> envLevelMeter { 524, 99, 11, 73 };
const juce::Rectangle<int> thresholdSlider { 463, 93, 14, 87 };
const juce::Rectangle<int> earlyDampDisplay { 28, 139, 116, 84 };
const juce::Rectangle<int> lateDampDisplay { 28, 228, 116, 84 };
const juce::Rectangle<int> timeScaleButton { 395, 50, 35, 8 };
const juce::Rectangle<int> timeScaleLabel { 113, 130, 321, 6 };
const juce::Rectangle<int> timeDisplay { 121, 61, 310, 64 };
const juce::Rectangle<int> decayDisplay { 152, 150, 278, 153 };
const juce::Rectangle<int> xyPad { 33, 55, 76, 76 };
const juce::Rectangle<int> menuBar { 0, 0, 670, 30 };
const juce::Rectangle<int> editor { 0, 0, 670, 512 };

// The damping displays plot 96 x 64 pixels inside a 10-pixel margin.
constexpr int kDampMargin = 10;
constexpr int kDampPlotWidth = 96;
constexpr int kDampPlotHeight = 64;
inline juce::Rectangle<int> dampPlot(juce::Rectangle<int> display) { return display.reduced(kDampMargin); }

// The time-axis label's strip starts 8 pixels left of the display's time 0.
constexpr int kTimeLabelOrigin = 8;
}  // namespace place

struct MenuBarPlace
{
    int fileId;  // -1 for the preset name label
    int x, y, width, height;
};

// Left to right; from the copy button on, each element overlaps its left
// neighbour by one pixel, except the next button.
constexpr std::array<MenuBarPlace, 10> kMenuBar = { {
    { kBarBypass, 0, 0, 47, 30 },      // bypass
    { kBarUndo, 47, 0, 41, 30 },       // undo
    { kBarCopy, 87, 0, 41, 30 },       // copy
    { kBarCacheA, 127, 0, 21, 30 },    // A
    { kBarCacheB, 147, 0, 21, 30 },    // B
    { kBarPrevious, 167, 0, 21, 30 },  // previous
    { -1, 187, 6, 174, 18 },           // preset name
    { kBarNext, 361, 0, 21, 30 },      // next
    { kBarPreset, 381, 0, 41, 30 },    // preset menu
    { kBarTools, 421, 0, 41, 30 },     // tools menu
} };
constexpr int kMenuBarEnd = 462;
}  // namespace artgen

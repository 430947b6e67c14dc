// The product's 69 factory presets. An entry's position is its preset index in
// the product's bank; preset 0 ("Default") gives every parameter its default.
#pragma once
#include "PresetRecord.h"

constexpr int kNumFactoryPresets = 69;

// kNumFactoryPresets entries.
extern const FactoryPresetEntry* const Cd6FactoryPresets;

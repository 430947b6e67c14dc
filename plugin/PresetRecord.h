// Preset records, the user preset text format, the converters for presets of the
// two previous product generations, and the product descriptor.
//
// A plain module of records and free functions. Records, their strings and value
// arrays are allocated with malloc (the record zero-filled) and released with free.
// Values are always natural units in the parameter table's index order.
// Nothing here logs: callers log the error texts the reader hands back.
#pragma once
#include <cstdint>
#include <cstdio>

#include "reverb/CdParamIndex.h"

struct PresetRecord
{
    PresetRecord* next;  // link of the reader's list; null while in a bank or an A/B slot
    char* name;          // owned; UTF-8 as typed, stored byte for byte
    char* plug;          // owned; "Caldrine 6", or "Caldrine" / "Caldrine 5" for older presets
    int32_t version;     // product version that wrote it, in hundredths (615)
    int32_t numparam;    // number of values; never negative (0 means no array)
    float* values;       // owned array of numparam values, or null
};

// The reader's result: records appended at the tail; the caller takes them out.
struct PresetList
{
    PresetRecord* head = nullptr;
    PresetRecord* tail = nullptr;
};

void AppendPreset(PresetList& list, PresetRecord* record);
void FreePresetList(PresetList& list);  // frees every record still in the list
int CountPresets(const PresetList& list);

// All return null when an allocation fails.
char* PresetStrDup(const char* text);
// A numparam of 0 or less yields a record without values (numparam 0).
PresetRecord* NewPresetRecord(const char* name, const char* plug, int32_t version, int32_t numparam);
void FreePresetRecord(PresetRecord* record);
void RenamePreset(PresetRecord* record, const char* name);  // keeps the old name when the copy fails
// Copies source into *slot, freeing what the slot held; returns the copy (null and
// the slot unchanged when the copy cannot be made).
PresetRecord* CopyPresetRecord(const PresetRecord* source, PresetRecord** slot);
void SetPresetValues(const float* source, PresetRecord* record);

// The reader takes at most this many characters of a line at a time.
constexpr int kPresetLineMax = 127;
constexpr int kPresetErrorSize = 256;
// Far above any product's parameter count; a larger numparam in a file is refused.
constexpr int32_t kPresetMaxParams = 4096;

// Writes one record. The format has no escape, so the writer keeps to what the
// reader takes back: a double quote in the name becomes an apostrophe, a control
// character a blank, and the name is cut on a UTF-8 character boundary so that the
// header line stays within kPresetLineMax characters.
void WritePreset(FILE* file, const PresetRecord* record);
// The same text handed piece by piece to sink, which returns false when it cannot
// take it (a full disk); false when the record is not written whole.
typedef bool (*PresetTextSink)(void* context, const char* text);
bool WritePresetText(PresetTextSink sink, void* context, const PresetRecord* record);
// The name exactly as the writer puts record's into its header, and so as it
// reads back: what a bank lists must be findable by name after the file is
// re-read. A new malloc'd string; null when the copy fails.
char* StoredPresetName(const PresetRecord* record);
// Gives record that name (kept as it is when the copy fails).
void UseStoredPresetName(PresetRecord* record);

// Reads records to the end of the file, appending them to list. True when the
// whole file was read; false at the first malformed record, with its error text in
// error (kPresetErrorSize characters); the records completed before it stay in
// the list. A UTF-8 byte-order mark at the start of the file is skipped.
bool ParsePresets(FILE* file, PresetList& list, char* error);

// Old-generation records of plug "Caldrine" carry ten values.
constexpr int kOldPresetValues = 10;
constexpr int kPresetParams = 27;
static_assert(kPresetParams == kCdNumParams, "a preset holds one value per reverb parameter");
constexpr int32_t kProductVersion = 615;

// The old generation's ten values into a current preset's 27: usable at compile
// time so the factory presets of that generation are converted, not retyped.
// old: enable, wet mix, output gain, decay (s), size (0..1), wet delay (s),
// input damping frequency (Hz), late damping frequency (Hz), late low scale,
// diffusion.
constexpr void ConvertOldValues(const float* old, float* out)
{
    // Damping frequencies of the old generation: 20000 Hz meant no damping, a
    // frequency above 640 Hz a high cut there, anything lower (or not a number)
    // a darkening low shelf at that frequency.
    constexpr float kNoDamping = 20000.0f;
    constexpr float kShelfSplit = 640.0f;

    const float in = old[6];
    const float late = old[7];
    const bool inNone = in == kNoDamping;
    const bool inHigh = !inNone && in > kShelfSplit;
    const bool inLow = !inNone && !inHigh;
    const bool lateNone = late == kNoDamping;
    const bool lateHigh = !lateNone && late > kShelfSplit;
    const bool lateLow = !lateNone && !lateHigh;

    float size = static_cast<float>(1.25 * static_cast<double>(old[4]) + 0.25);
    if (size < 0.5f)
        size = 0.5f;

    out[kCdEnable] = old[0];
    out[kCdReflType] = 0.0f;
    out[kCdReflSize] = 1.0f;
    out[kCdEDampLoFreq] = inLow ? in : 200.0f;
    out[kCdEDampLoGain] = 0.0f;
    out[kCdEDampMidGain] = inLow ? -12.0f : 0.0f;
    out[kCdEDampHiFreq] = inHigh ? in : 2000.0f;
    out[kCdEDampHiGain] = inNone ? 0.0f : -24.0f;
    out[kCdLateAlg] = 0.0f;
    out[kCdLateDecay] = old[3];
    out[kCdLateSize] = size;
    out[kCdLDampLoFreq] = lateLow ? late : 200.0f;
    out[kCdLDampLoScale] = old[8];
    out[kCdLDampMidScale] = lateLow ? 0.5f : 1.0f;
    out[kCdLDampHiFreq] = lateHigh ? late : 2000.0f;
    out[kCdLDampHiScale] = lateNone ? 1.0f : 0.25f;
    out[kCdEnvEnable] = 0.0f;
    out[kCdEnvThresh] = -36.0f;
    out[kCdEnvAttack] = 1.0f;
    out[kCdEnvHold] = 250.0f;
    out[kCdEnvRelease] = 50.0f;
    out[kCdDryDelay] = 0.0f;
    out[kCdWetDelay] = 1000.0f * old[5];  // seconds to milliseconds
    out[kCdWetMix] = old[1];
    out[kCdLateMix] = 1.0f;
    out[kCdOutputGain] = old[2];
    out[kCdDiffusion] = old[9];
}

// A record of plug "Caldrine" into a current one; null when it holds fewer than
// ten values. The argument is left unchanged; the caller frees it.
PresetRecord* ConvertOldPreset(const PresetRecord* record);
// A record of plug "Caldrine 5": its first values, the rest 0.
PresetRecord* ConvertV5Preset(const PresetRecord* record);

struct FactoryPresetEntry
{
    char name[80];
    const float* values;  // kPresetParams values
};

typedef PresetRecord* (*PresetConvertFn)(const PresetRecord* record);

struct PresetConverterEntry
{
    const char* plug;
    PresetConvertFn convert;
};

struct ProductRecord
{
    const char* name;
    int32_t version;  // hundredths: 615 reads 6.15
};

struct PlugDescriptor
{
    const char* name;
    const FactoryPresetEntry* factoryPresets;
    int numFactoryPresets;
    int numParams;
    int bypassParam;  // index of "Enable"; below 0 would mean no bypass parameter
    const ProductRecord* product;
    const PresetConverterEntry* converters;
    int numConverters;
};

extern const ProductRecord Cd6Product;
constexpr int kNumPresetConverters = 2;
extern const PresetConverterEntry Cd6PresetConverters[kNumPresetConverters];
// The product's one descriptor, read-only.
extern const PlugDescriptor Cd6PlugDescriptor;

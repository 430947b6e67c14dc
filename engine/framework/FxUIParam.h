// Host-facing and editor-facing parameter records, their units and text forms.
#pragma once
#include "framework/Relaxed.h"
#include <cstdint>

struct FxParam;
struct FxUIUnit;
struct FxUIParam;

constexpr int kFxTextSize = 128;  // every value text destination

typedef void (*FxUnitTextFn)(const FxUIUnit* unit, float value, char* dst, int size);
typedef float (*FxUnitParseFn)(const FxUIUnit* unit, const char* text);
typedef void (*FxUIParamCallback)(FxUIParam* param, void* callbackData, float value);

struct FxUIUnit
{
    FxUnitTextFn unitsTextFn;
    FxUnitTextFn valueTextFn;
    FxUnitTextFn fullTextFn;
    FxUnitParseFn parseFn;
    const char* unitsText;
    const char* numberFormat;
};

enum FxUIParamFlags
{
    kFxLogTaper = 1,
    kFxSoftTakeover = 2,
    kFxWholeSteps = 4,
    kFxOwnsName = 8,
    kFxLatencyChange = 16,
};

struct FxUIParam
{
    FxUIParam() = default;
    ~FxUIParam();
    FxUIParam(const FxUIParam&) = delete;
    FxUIParam& operator=(const FxUIParam&) = delete;

    void Init(const char* name, const FxUIUnit* unit, int flags, FxParam* target, FxUIParamCallback callback,
              void* callbackData);

    float NormalizedToValue(float position) const;
    float ValueToNormalized(float value) const;
    float GetNormalized() const { return ValueToNormalized(value); }

    // The one way a value changes: clamp, store, callback, hand over to the effect.
    void SetValue(float v);
    void SetNormalized(float position);
    void LogValue() const;

    // The effect this record was bound to is gone: keep values here only.
    void Unbind() { target = nullptr; }

    const char* name = nullptr;
    const FxUIUnit* unit = nullptr;
    FxParam* target = nullptr;
    int flags = 0;
    int pickup = 3;
    // Written under the processor's lock, read without it by the editor's timer.
    Relaxed<float> value = 0.0f;
    float min = 0.0f;
    float max = 1.0f;
    float def = 0.0f;
    FxUIParamCallback callback = nullptr;
    void* callbackData = nullptr;
    float skew = 1.0f;
    bool nanLogged = false;  // a NaN is reported once per record
};

// Unit text operations into a destination of kFxTextSize characters.
void FormatValue(const FxUIUnit* unit, float value, char* dst);
void FormatValueWithUnits(const FxUIUnit* unit, float value, char* dst);

// The units of the reverb's parameters. ReflTypeUnit and LateAlgUnit, with their
// texts FormatReflType and FormatLateAlg, are defined with the reverb's parameter
// table (ZtCDC.cpp), which owns the choice names; the others in FxUIParam.cpp.
extern const FxUIUnit OnOffUnit;
extern const FxUIUnit ReflTypeUnit;
extern const FxUIUnit FactorUnit;
extern const FxUIUnit FreqUnit;
extern const FxUIUnit DecibelUnit;
extern const FxUIUnit LateAlgUnit;
extern const FxUIUnit SecondsUnit;
extern const FxUIUnit MsecUnit;
extern const FxUIUnit PercentUnit;

void FormatOnOff(const FxUIUnit* unit, float value, char* dst, int size);
void FormatFactor(const FxUIUnit* unit, float value, char* dst, int size);
void FormatFreq(const FxUIUnit* unit, float value, char* dst, int size);
void FormatPercent(const FxUIUnit* unit, float value, char* dst, int size);
float ParseOnOff(const FxUIUnit* unit, const char* text);
float ParseFreq(const FxUIUnit* unit, const char* text);
float ParseMsec(const FxUIUnit* unit, const char* text);
float ParsePercent(const FxUIUnit* unit, const char* text);

// Choice texts of "ReflType" and "Late Alg"; defined with the reverb's table.
void FormatReflType(const FxUIUnit* unit, float value, char* dst, int size);
void FormatLateAlg(const FxUIUnit* unit, float value, char* dst, int size);

// A small scanner of words and numbers. Each operation advances the caller's
// position past what it consumed and returns the token buffer.
class TextScanner
{
public:
    enum
    {
        kNeedSeparator = 1
    };

    explicit TextScanner(int capacity = 128, int options = 0);
    ~TextScanner();
    TextScanner(const TextScanner&) = delete;
    TextScanner& operator=(const TextScanner&) = delete;

    const char* ScanWhile(const char*& pos, const char* set);
    const char* ScanOneOf(const char*& pos, const char* set);
    const char* ScanUntil(const char*& pos, const char* set);
    bool ScanFloat(const char*& pos, float& out);

    const char* Token() const { return token; }

private:
    void Begin();
    void Keep(char c);

    int capacity;
    int options;
    char* token;
    int cursor = 0;
};

// One number from the start of text with a fresh scanner; false when none.
bool ScanFloat(const char* text, float& out);

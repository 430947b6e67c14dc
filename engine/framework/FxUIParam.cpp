// Parameter records: natural value, range, taper, text forms, hand-over to the effect.
#include "framework/FxUIParam.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "PlatCLocale.h"
#include "framework/Fx.h"
#include "framework/ZtLog.h"

// ---------------------------------------------------------------- FxUIParam

FxUIParam::~FxUIParam()
{
    // With kFxOwnsName set, the name is released through free(), so it must come from malloc or
    // strdup. Without the flag the pointer is left alone and may be a string literal.
    if ((flags & kFxOwnsName) && name != nullptr)
        free(const_cast<char*>(name));
    if (flags & kFxOwnsName)
        name = nullptr;
    flags &= ~kFxOwnsName;
}

// Binds the record and copies value and range from the target once, so the target must have had
// its own Init first. Without a target the range is 0 to 1 and the value 0. The callback does not
// run and nothing is handed to the effect. The name pointer is kept, not copied.
void FxUIParam::Init(const char* paramName, const FxUIUnit* paramUnit, int paramFlags, FxParam* paramTarget,
                     FxUIParamCallback cb, void* cbData)
{
    name = paramName;
    unit = paramUnit;
    flags = paramFlags;
    target = paramTarget;
    callback = cb;
    callbackData = cbData;
    // State 0 makes SetNormalized wait until the control reaches the current value; state 3
    // applies each position at once.
    pickup = (flags & kFxSoftTakeover) ? 0 : 3;
    value = 0.0f;
    min = 0.0f;
    def = 0.0f;
    max = 1.0f;
    if (target != nullptr)
    {
        value = target->value;
        min = target->min;
        max = target->max;
        def = target->def;
    }
    // A caller that wants another skew has to set it after Init.
    skew = 1.0f;
}

// Clamps the position, bends it by the skew, then applies the taper. On a log taper from 20 to
// 20000, position 0.5 gives 20 * 1000^0.5, about 632. A log range whose ends are not both positive
// has no usable ratio and gives 0.
float FxUIParam::NormalizedToValue(float position) const
{
    double p = position < 0.0f ? 0.0 : (position > 1.0f ? 1.0 : (double) position);
    if (skew != 1.0f)
        p = pow(p, (double) skew);
    if (flags & kFxLogTaper)
    {
        if (min <= 0.0f || max <= 0.0f)
            return 0.0f;
        return (float) ((double) min * pow((double) max / (double) min, p));
    }
    const double d = ((double) max - (double) min) * p;
    // Steps are counted from min, not from zero: with min 1, max 4 and position 0.5, d is 1.5,
    // rounds to 2, and the value is 3.
    if (flags & kFxWholeSteps)
        return (float) ((double) min + std::round(d));
    return (float) ((double) min + d);
}

// Inverse of NormalizedToValue, undoing the taper first and the skew second. Whole steps are not
// rounded here, so a value between steps keeps its exact position.
float FxUIParam::ValueToNormalized(float v) const
{
    double r;
    if (flags & kFxLogTaper)
    {
        if (min <= 0.0f || max <= 0.0f || v <= 0.0f)
            r = 0.0;
        else
            r = log((double) v / (double) min) / log((double) max / (double) min);
    }
    else
    {
        r = (max == min) ? 0.0 : ((double) v - (double) min) / ((double) max - (double) min);
    }
    // The negated test also catches NaN, which a log range with min equal to max produces as 0/0.
    // It has to come before pow, where a negative base with a fractional exponent would give NaN
    // again.
    if (!(r >= 0.0))
        r = 0.0;
    if (skew != 1.0f)
        r = pow(r, 1.0 / (double) skew);
    if (r > 1.0)
        r = 1.0;
    return (float) r;
}

void FxUIParam::SetValue(float v)
{
    if (std::isnan(v))
    {
        // A NaN would slip through the clamp and poison the reverb's feedback:
        // keep the current value. Reported once per record.
        if (!nanLogged && LogLevel >= kLogError)
            LogError("FxUIParam", "%s: ignoring a value that is not a number", name != nullptr ? name : "");
        nanLogged = true;
        return;
    }
    // Clamping comes before the comparison, so pushing further past an end that is already reached
    // causes no callback and no hand-over.
    if (v < min)
        v = min;
    if (v > max)
        v = max;
    if (v != value)
    {
        // The value is stored before the callback runs, so a callback that reads the record sees
        // the new, clamped value. The effect gets it last.
        value = v;
        if (callback != nullptr)
            callback(this, callbackData, v);
        if (target != nullptr)
            target->SetPending(v);  // pending, then the dirty flag with a full barrier
    }
    LogValue();
}

// With soft takeover, a control does not move the value until it has come to it, which avoids a
// jump. The first position only decides the side: 1 for below, 2 for at or above. With the value
// at 0.5 and a first position of 0.2, calls are ignored until the position reaches 0.5 - 1/256,
// about 0.496. State 3 then stays until the next Init.
void FxUIParam::SetNormalized(float p)
{
    for (;;)
    {
        switch (pickup)
        {
        // The continue restarts the loop, so the same position is tested against its new state at
        // once; a first position within 1/256 of the value takes over immediately.
        case 0: pickup = (p < GetNormalized()) ? 1 : 2; continue;
        case 1:
            if (p < GetNormalized() - 1.0f / 256.0f)
                return;
            pickup = 3;
            break;
        case 2:
            if (p > GetNormalized() + 1.0f / 256.0f)
                return;
            pickup = 3;
            break;
        default: break;
        }
        SetValue(NormalizedToValue(p));
        return;
    }
}

void FxUIParam::LogValue() const
{
    if (LogLevel >= kLogDebug)
    {
        // Starts empty because a record without a unit logs only its name.
        char text[kFxTextSize] = "";
        if (unit != nullptr)
            FormatValueWithUnits(unit, value, text);
        LogDebug("FxUIParam", "%s %s\n", name != nullptr ? name : "", text);
    }
}

// ---------------------------------------------------------------- unit texts

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
static void FormatNumber(const char* fmt, double v, char* dst, int size)
{
    // The format comes from the unit at run time and must hold exactly one conversion for a
    // double. A null or empty format gives an empty text.
    if (fmt == nullptr || *fmt == 0)
    {
        dst[0] = 0;
        return;
    }
    PlatFormatC(dst, (size_t) size, fmt, v);
}
#pragma GCC diagnostic pop

void FormatValue(const FxUIUnit* unit, float value, char* dst)
{
    if (unit->valueTextFn != nullptr)
        unit->valueTextFn(unit, value, dst, kFxTextSize);
    else
        FormatNumber(unit->numberFormat, value, dst, kFxTextSize);
}

// A fullTextFn replaces the whole text; otherwise the units follow the value after one space, so
// 0.5 in PercentUnit reads "50 %". Empty units, as in OnOffUnit, add no trailing space.
void FormatValueWithUnits(const FxUIUnit* unit, float value, char* dst)
{
    if (unit->fullTextFn != nullptr)
    {
        unit->fullTextFn(unit, value, dst, kFxTextSize);
        return;
    }
    FormatValue(unit, value, dst);
    char units[kFxTextSize];
    if (unit->unitsTextFn != nullptr)
        unit->unitsTextFn(unit, value, units, kFxTextSize);
    else
        snprintf(units, sizeof units, "%s", unit->unitsText != nullptr ? unit->unitsText : "");
    if (units[0] != 0)
    {
        const size_t len = strlen(dst);
        snprintf(dst + len, kFxTextSize - len, " %s", units);
    }
}

void FormatOnOff(const FxUIUnit*, float value, char* dst, int size)
{
    snprintf(dst, (size_t) size, "%s", value >= 0.5f ? "On" : "Off");
}

void FormatFactor(const FxUIUnit* unit, float value, char* dst, int size)
{
    // Joins the units without a space, so 1.5 in FactorUnit reads "1.50x". The unit's unitsText
    // must not be null here.
    FormatNumber(unit->numberFormat, value, dst, size);
    const size_t len = strlen(dst);
    if ((int) len < size)
        snprintf(dst + len, (size_t) size - len, "%s", unit->unitsText);
}

void FormatFreq(const FxUIUnit*, float value, char* dst, int size)
{
    // Precision drops as the number grows: 440 gives "440 Hz", 1500 gives "1.50 kHz" and 12000
    // gives "12.0 kHz".
    if (value < 1000.0f)
        PlatFormatC(dst, (size_t) size, "%.0f Hz", (double) value);
    else if (value < 10000.0f)
        PlatFormatC(dst, (size_t) size, "%.2f kHz", (double) (value / 1000.0f));
    else
        PlatFormatC(dst, (size_t) size, "%.1f kHz", (double) (value / 1000.0f));
}

void FormatPercent(const FxUIUnit* unit, float value, char* dst, int size)
{
    FormatNumber(unit->numberFormat, value * 100.0f, dst, size);
}

static bool EqualsIgnoreCase(const char* a, const char* b)
{
    // Setting bit 0x20 folds ASCII letters to lower case. Both texts must end together, so a
    // trailing blank makes them differ.
    for (; *a != 0 && *b != 0; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20))
            return false;
    return *a == 0 && *b == 0;
}

// Any text other than "on", in either case, counts as off, including "1".
float ParseOnOff(const FxUIUnit*, const char* text) { return EqualsIgnoreCase(text, "ON") ? 1.0f : 0.0f; }

// A number followed (after white space) by a run of the given letter multiplies
// it by 1000: "2k" -> 2000, "1.5s" -> 1500.
static float ScanScaled(const char* text, const char* letters, bool& scaled)
{
    TextScanner scanner;
    const char* pos = text;
    float v = 0.0f;
    scaled = false;
    // The scanner's default options allow a letter directly after the number, which "2k" depends
    // on.
    if (!scanner.ScanFloat(pos, v))
        return 0.0f;
    scanner.ScanWhile(pos, " \t\r\n");
    scaled = *scanner.ScanWhile(pos, letters) != 0;
    return v;
}

float ParseFreq(const FxUIUnit*, const char* text)
{
    bool kilo = false;
    const float v = ScanScaled(text, "kK", kilo);
    // A bare number below 20 is taken as kHz: "5" gives 5000, while "440" stays 440 and "0.5k"
    // gives 500.
    return (kilo || v < 20.0f) ? v * 1000.0f : v;
}

float ParseMsec(const FxUIUnit*, const char* text)
{
    bool seconds = false;
    const float v = ScanScaled(text, "sS", seconds);
    // The "m" of "5 ms" is not in the letter set, so the number stays 5; "2 sec" gives 2000.
    return seconds ? v * 1000.0f : v;
}

float ParsePercent(const FxUIUnit*, const char* text)
{
    float v = 0.0f;
    if (!ScanFloat(text, v))
        return 0.0f;
    return v / 100.0f;
}

// Initialisers follow the field order: units, value and full text functions, parser, units text,
// number format. A null text function selects the default formatting, and a null parseFn must be
// tested for before a call. These constants have external linkage only because the header declares
// them extern first.
const FxUIUnit OnOffUnit = { nullptr, FormatOnOff, nullptr, ParseOnOff, "", "" };
const FxUIUnit FactorUnit = { nullptr, nullptr, FormatFactor, nullptr, "x", "%.2f" };
const FxUIUnit FreqUnit = { nullptr, nullptr, FormatFreq, ParseFreq, "Hz", "%.0f" };
const FxUIUnit DecibelUnit = { nullptr, nullptr, nullptr, nullptr, "dB", "%.1f" };
const FxUIUnit SecondsUnit = { nullptr, nullptr, nullptr, nullptr, "sec", "%.1f" };
const FxUIUnit MsecUnit = { nullptr, nullptr, nullptr, ParseMsec, "ms", "%.0f" };
const FxUIUnit PercentUnit = { nullptr, FormatPercent, nullptr, ParsePercent, "%", "%.0f" };

// ---------------------------------------------------------------- TextScanner

TextScanner::TextScanner(int cap, int opts)
    : capacity(cap), options(opts), token(static_cast<char*>(calloc((size_t) cap + 1, 1)))
{
}

TextScanner::~TextScanner() { free(token); }

void TextScanner::Begin()
{
    // All scans share one buffer, so a token returned earlier is overwritten by the next scan.
    cursor = 0;
    token[0] = 0;
}

void TextScanner::Keep(char c)
{
    // Keeps at most capacity - 1 characters. Further ones are dropped while the caller's position
    // still moves past them.
    if (cursor < capacity - 1)
    {
        token[cursor++] = c;
        token[cursor] = 0;
    }
}

// strchr also finds the terminating zero, so without the first test a scan would run past the end
// of the text.
static bool InSet(char c, const char* set) { return c != 0 && strchr(set, c) != nullptr; }

const char* TextScanner::ScanWhile(const char*& pos, const char* set)
{
    Begin();
    while (InSet(*pos, set))
        Keep(*pos++);
    return token;
}

const char* TextScanner::ScanOneOf(const char*& pos, const char* set)
{
    Begin();
    if (InSet(*pos, set))
        Keep(*pos++);
    return token;
}

const char* TextScanner::ScanUntil(const char*& pos, const char* set)
{
    Begin();
    while (*pos != 0 && !InSet(*pos, set))
        Keep(*pos++);
    return token;
}

// Needs digits on at least one side of the point, so "5." and ".5" pass and a lone "-" fails. On
// failure out is untouched, but pos may already have moved.
bool TextScanner::ScanFloat(const char*& pos, float& out)
{
    ScanWhile(pos, " \t\n\r");
    const char* start = pos;
    while (*pos == '-')
        ++pos;
    const char* intStart = pos;
    while (*pos >= '0' && *pos <= '9')
        ++pos;
    const bool haveInt = pos != intStart;
    while (*pos == '.')
        ++pos;
    const char* fracStart = pos;
    while (*pos >= '0' && *pos <= '9')
        ++pos;
    const bool haveFrac = pos != fracStart;
    if (!haveInt && !haveFrac)
        return false;
    if (*pos == 'e' || *pos == 'E')
    {
        ++pos;
        if (*pos == '+' || *pos == '-')
            ++pos;
        const char* expStart = pos;
        while (*pos >= '0' && *pos <= '9')
            ++pos;
        // An exponent mark without digits rejects the whole number: "2e" fails rather than giving
        // 2.
        if (pos == expStart)
            return false;
    }
    Begin();
    for (const char* c = start; c < pos && c - start < 127; ++c)
        Keep(*c);
    // With kNeedSeparator, "12ab" is refused because the number must be followed by white space or
    // the end of the text.
    if ((options & kNeedSeparator) && *pos != 0 && !InSet(*pos, " \t\n\r"))
        return false;
    out = (float) PlatStrtodC(token, nullptr);
    return true;
}

bool ScanFloat(const char* text, float& out)
{
    TextScanner scanner;
    // Scans through a local position, so the caller cannot tell where the number ended; trailing
    // text such as the "%" in "50%" is ignored.
    const char* pos = text;
    return scanner.ScanFloat(pos, out);
}

#include "PresetRecord.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "PlatCLocale.h"
#include "framework/FxUIParam.h"

// ---------------------------------------------------------------------------
// Records

char* PresetStrDup(const char* text)
{
    if (text == nullptr)
        text = "";
    const size_t n = strlen(text) + 1;
    char* copy = static_cast<char*>(malloc(n));
    if (copy != nullptr)
        memcpy(copy, text, n);
    return copy;
}

PresetRecord* NewPresetRecord(const char* name, const char* plug, int32_t version, int32_t numparam)
{
    PresetRecord* record = static_cast<PresetRecord*>(calloc(1, sizeof(PresetRecord)));
    if (record == nullptr)
        return nullptr;
    record->name = PresetStrDup(name);
    record->plug = PresetStrDup(plug);
    record->version = version;
    record->numparam = numparam > 0 ? numparam : 0;
    if (record->numparam > 0)
        record->values = static_cast<float*>(calloc(static_cast<size_t>(record->numparam), sizeof(float)));
    if (record->name == nullptr || record->plug == nullptr || (record->numparam > 0 && record->values == nullptr))
    {
        FreePresetRecord(record);
        return nullptr;
    }
    return record;
}

void FreePresetRecord(PresetRecord* record)
{
    if (record == nullptr)
        return;
    free(record->name);
    free(record->plug);
    free(record->values);
    free(record);
}

void RenamePreset(PresetRecord* record, const char* name)
{
    if (record == nullptr)
        return;
    char* copy = PresetStrDup(name);
    if (copy == nullptr)
        return;
    free(record->name);
    record->name = copy;
}

PresetRecord* CopyPresetRecord(const PresetRecord* source, PresetRecord** slot)
{
    if (source == nullptr || slot == nullptr)
        return nullptr;
    // The copy is made before the slot's record is freed, so copying a record
    // onto its own slot works.
    PresetRecord* copy = NewPresetRecord(source->name, source->plug, source->version, source->numparam);
    if (copy == nullptr)
        return nullptr;
    if (copy->numparam > 0 && source->values != nullptr)
        memcpy(copy->values, source->values, static_cast<size_t>(copy->numparam) * sizeof(float));
    FreePresetRecord(*slot);
    *slot = copy;
    return copy;
}

void SetPresetValues(const float* source, PresetRecord* record)
{
    if (source == nullptr || record == nullptr || record->values == nullptr || record->numparam <= 0)
        return;
    memcpy(record->values, source, static_cast<size_t>(record->numparam) * sizeof(float));
}

void AppendPreset(PresetList& list, PresetRecord* record)
{
    if (record == nullptr)
        return;
    record->next = nullptr;
    if (list.tail != nullptr)
        list.tail->next = record;
    else
        list.head = record;
    list.tail = record;
}

void FreePresetList(PresetList& list)
{
    PresetRecord* record = list.head;
    while (record != nullptr)
    {
        PresetRecord* next = record->next;
        FreePresetRecord(record);
        record = next;
    }
    list.head = nullptr;
    list.tail = nullptr;
}

int CountPresets(const PresetList& list)
{
    int n = 0;
    for (const PresetRecord* r = list.head; r != nullptr; r = r->next)
        ++n;
    return n;
}

// ---------------------------------------------------------------------------
// Writing

namespace
{
// Values per value line.
constexpr int kValuesPerLine = 6;

// What the reader cannot take back inside a quoted name: the closing quote ends
// it early, and a line break (or a Ctrl-Z, which ends a text-mode read on
// Windows) splits the header.
void CleanName(char* text)
{
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p != 0; ++p)
    {
        if (*p == '"')
            *p = '\'';
        else if (*p < 0x20 || *p == 0x7f)
            *p = ' ';
    }
}

// The plug is written bare: a comma would end it early, a leading quote would
// turn it into a quoted value, and the reader skips blanks before a value.
void CleanPlug(char* text)
{
    CleanName(text);
    for (char* p = text; *p != 0; ++p)
        if (*p == ',')
            *p = ' ';
    size_t lead = 0;
    while (text[lead] == ' ')
        ++lead;
    memmove(text, text + lead, strlen(text + lead) + 1);
}

// Cuts text to at most maxBytes without splitting a UTF-8 sequence.
void CutUtf8(char* text, size_t maxBytes)
{
    if (strlen(text) <= maxBytes)
        return;
    size_t k = maxBytes;
    while (k > 0 && (static_cast<unsigned char>(text[k]) & 0xc0) == 0x80)
        --k;
    text[k] = 0;
}

char* CleanCopy(const char* text, void (*clean)(char*))
{
    char* copy = PresetStrDup(text);
    if (copy != nullptr)
        clean(copy);
    return copy;
}

// "%g" of a value the reader takes back as a number: "nan" and "inf" would end
// the scan of their line and shift every later value, the next record's included.
float WritableValue(float v)
{
    if (std::isnan(v))
        return 0.0f;
    if (std::isinf(v))
        return v > 0.0f ? FLT_MAX : -FLT_MAX;
    return v;
}

bool PutToFile(void* context, const char* text) { return fputs(text, static_cast<FILE*>(context)) >= 0; }

const char kHeaderFormat[] = "preset name = \"%s\", plug = %s, version = %d, numparam = %d\n";

// The two texts of record's header as they are written: cleaned, the plug cut
// to the line's room and the name to what the plug leaves of it. False (both
// null) when a copy fails.
bool HeaderTexts(const PresetRecord* record, char** name, char** plug)
{
    *name = CleanCopy(record->name, CleanName);
    *plug = CleanCopy(record->plug, CleanPlug);
    if (*name == nullptr || *plug == nullptr)
    {
        free(*name);
        free(*plug);
        *name = *plug = nullptr;
        return false;
    }
    // Room for the two texts: the header with both empty, line end excluded.
    char header[kPresetLineMax + 2];
    const int fixed = PlatFormatC(header, sizeof header, kHeaderFormat, "", "", record->version, record->numparam) - 1;
    const size_t room = fixed < kPresetLineMax ? static_cast<size_t>(kPresetLineMax - fixed) : 0;
    CutUtf8(*plug, room);
    CutUtf8(*name, room - strlen(*plug));
    return true;
}
}  // namespace

char* StoredPresetName(const PresetRecord* record)
{
    char* name = nullptr;
    char* plug = nullptr;
    if (record == nullptr || !HeaderTexts(record, &name, &plug))
        return nullptr;
    free(plug);
    return name;
}

void UseStoredPresetName(PresetRecord* record)
{
    char* stored = StoredPresetName(record);
    if (stored == nullptr)
        return;
    if (record->name != nullptr && strcmp(stored, record->name) == 0)
    {
        free(stored);
        return;
    }
    free(record->name);
    record->name = stored;
}

void WritePreset(FILE* file, const PresetRecord* record)
{
    if (file == nullptr)
        return;
    WritePresetText(PutToFile, file, record);
}

bool WritePresetText(PresetTextSink sink, void* context, const PresetRecord* record)
{
    if (sink == nullptr || record == nullptr)
        return false;
    char* name = nullptr;
    char* plug = nullptr;
    if (!HeaderTexts(record, &name, &plug))
        return false;

    char header[kPresetLineMax + 2];
    PlatFormatC(header, sizeof header, kHeaderFormat, name, plug, record->version, record->numparam);
    free(name);
    free(plug);
    if (!sink(context, header))
        return false;

    if (record->numparam <= 0 || record->values == nullptr)
        return true;
    // One number and its separator at a time; the format leaves room for the separator.
    char number[32];
    for (int i = 0; i < record->numparam; ++i)
    {
        PlatFormatC(number, sizeof number - 1, "%g", static_cast<double>(WritableValue(record->values[i])));
        const bool lastOfGroup = (i % kValuesPerLine) == kValuesPerLine - 1 || i == record->numparam - 1;
        const size_t end = strlen(number);
        number[end] = lastOfGroup ? '\n' : ' ';
        number[end + 1] = 0;
        if (!sink(context, number))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Reading

namespace
{
constexpr char kBlanks[] = " \t";
constexpr char kWordEnd[] = " \t\r\n";
constexpr char kBareValueEnd[] = ",\r\n";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// One read of at most kPresetLineMax characters; the rest of a longer line is the
// next read. Every read counts as a line.
class LineReader
{
public:
    explicit LineReader(FILE* f) : file(f) {}

    bool Next()
    {
        if (fgets(buffer, sizeof buffer, file) == nullptr)
            return false;
        ++number;
        text = buffer;
        // Editors on Windows like to start UTF-8 files with a byte-order mark;
        // taken as text it would make the first line an unknown command.
        if (number == 1 && strncmp(text, kByteOrderMark, 3) == 0)
            text += 3;
        return true;
    }

    const char* text = nullptr;
    int number = 0;

private:
    FILE* file;
    char buffer[kPresetLineMax + 1];
};

void CopyToken(char* dst, const char* token)
{
    const size_t n = strnlen(token, kPresetLineMax);
    memcpy(dst, token, n);
    dst[n] = 0;
}

// Leading decimal integer with an optional sign, saturated to 32 bits; 0 when
// the text starts with no digit.
int32_t LeadingInt(const char* text)
{
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    int64_t v = 0;
    while (*p >= '0' && *p <= '9')
    {
        v = v * 10 + (*p++ - '0');
        if (v > static_cast<int64_t>(INT32_MAX) + 1)
            v = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        v = INT32_MAX;
    return static_cast<int32_t>(v);
}

struct HeaderAttrs
{
    char name[kPresetLineMax + 1] = "";
    char plug[kPresetLineMax + 1] = "";
    int32_t version = 0;
    int32_t numparam = 0;
};

// The pairs after "preset". False with the error text set on a malformed line.
bool ParseHeader(TextScanner& scan, const char* p, int line, HeaderAttrs& attrs, char* error)
{
    char key[kPresetLineMax + 1];
    char value[kPresetLineMax + 1];
    for (;;)
    {
        scan.ScanWhile(p, kWordEnd);
        if (*p == 0)
            return true;
        CopyToken(key, scan.ScanUntil(p, kWordEnd));
        scan.ScanWhile(p, kWordEnd);
        if (*p != '=')
        {
            snprintf(error, kPresetErrorSize, "expected '=', line %d", line);
            return false;
        }
        ++p;
        scan.ScanWhile(p, kWordEnd);
        if (*p == '"')
        {
            ++p;
            CopyToken(value, scan.ScanUntil(p, "\""));
            if (*p != '"')
            {
                snprintf(error, kPresetErrorSize, "unterminated string, line %d", line);
                return false;
            }
            ++p;
        }
        else
        {
            CopyToken(value, scan.ScanUntil(p, kBareValueEnd));
        }
        if (*p == ',')
            ++p;

        if (strcmp(key, "name") == 0)
            memcpy(attrs.name, value, sizeof value);
        else if (strcmp(key, "plug") == 0)
            memcpy(attrs.plug, value, sizeof value);
        else if (strcmp(key, "version") == 0)
            attrs.version = LeadingInt(value);
        else if (strcmp(key, "numparam") == 0)
            attrs.numparam = LeadingInt(value);
    }
}
}  // namespace

bool ParsePresets(FILE* file, PresetList& list, char* error)
{
    error[0] = 0;
    if (file == nullptr)
        return true;
    TextScanner scan(128, 0);
    LineReader lines(file);

    while (lines.Next())
    {
        const char* p = lines.text;
        // A comment only in the first column.
        if (*p == ';')
            continue;
        scan.ScanWhile(p, kBlanks);
        const char* word = scan.ScanUntil(p, kWordEnd);
        if (word[0] == 0)
            continue;
        if (strcmp(word, "preset") != 0)
        {
            snprintf(error, kPresetErrorSize, "unknown command '%s', line %d", word, lines.number);
            return false;
        }

        const int headerLine = lines.number;
        HeaderAttrs attrs;
        if (!ParseHeader(scan, p, headerLine, attrs, error))
            return false;
        // A damaged count must not turn into a giant allocation.
        if (attrs.numparam > kPresetMaxParams)
        {
            snprintf(error, kPresetErrorSize, "numparam out of range, line %d", headerLine);
            return false;
        }
        PresetRecord* record = NewPresetRecord(attrs.name, attrs.plug, attrs.version, attrs.numparam);
        if (record == nullptr)
        {
            snprintf(error, kPresetErrorSize, "out of memory, line %d", headerLine);
            return false;
        }

        // Values never come from the header line. A line's scan ends at its first
        // non-number; whatever lines follow (header lines of later records too)
        // are scanned until the count is complete.
        int stored = 0;
        while (stored < record->numparam)
        {
            if (!lines.Next())
            {
                snprintf(error, kPresetErrorSize, "unexpected EOF, line %d", lines.number);
                FreePresetRecord(record);
                return false;
            }
            const char* q = lines.text;
            float v = 0.0f;
            while (stored < record->numparam && scan.ScanFloat(q, v))
                record->values[stored++] = v;
        }
        AppendPreset(list, record);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Converters

PresetRecord* ConvertOldPreset(const PresetRecord* record)
{
    if (record == nullptr || record->values == nullptr || record->numparam < kOldPresetValues)
        return nullptr;
    PresetRecord* converted = NewPresetRecord(record->name, Cd6Product.name, kProductVersion, kPresetParams);
    if (converted != nullptr)
        ConvertOldValues(record->values, converted->values);
    return converted;
}

PresetRecord* ConvertV5Preset(const PresetRecord* record)
{
    if (record == nullptr)
        return nullptr;
    PresetRecord* converted = NewPresetRecord(record->name, Cd6Product.name, kProductVersion, kPresetParams);
    if (converted == nullptr)
        return nullptr;
    const int n = record->numparam < kPresetParams ? record->numparam : kPresetParams;
    if (n > 0 && record->values != nullptr)
        memcpy(converted->values, record->values, static_cast<size_t>(n) * sizeof(float));
    return converted;
}

// ---------------------------------------------------------------------------
// Product data

const ProductRecord Cd6Product = { "Caldrine 6", kProductVersion };

// Searched in order by the preset store; the first entry whose plug matches wins.
// clang-format off
const PresetConverterEntry Cd6PresetConverters[kNumPresetConverters] = {
    {"Caldrine", ConvertOldPreset},
    {"Caldrine 5", ConvertV5Preset},
};
// clang-format on

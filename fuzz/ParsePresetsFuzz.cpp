// libFuzzer target for the user preset file reader.
//
// Beyond not crashing, checks what the preset store relies on: whatever the
// reader accepts, the writer writes back in a form the reader takes whole
// (same records, same value counts), and a second write changes nothing.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "PresetRecord.h"

namespace
{
FILE* OpenBytes(const void* data, size_t size)
{
    FILE* f = tmpfile();
    if (f == nullptr)
        return nullptr;
    if (size > 0)
        fwrite(data, 1, size, f);
    rewind(f);
    return f;
}

std::string WriteAll(const PresetList& list)
{
    FILE* f = tmpfile();
    if (f == nullptr)
        return {};
    for (const PresetRecord* r = list.head; r != nullptr; r = r->next)
        WritePreset(f, r);
    std::string text;
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    fclose(f);
    return text;
}

bool Parse(const std::string& text, PresetList& list, char* error)
{
    FILE* f = OpenBytes(text.data(), text.size());
    if (f == nullptr)
        return false;
    const bool ok = ParsePresets(f, list, error);
    fclose(f);
    return ok;
}

void Check(bool condition, const char* what)
{
    if (!condition)
    {
        fprintf(stderr, "ParsePresetsFuzz: %s\n", what);
        __builtin_trap();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* f = OpenBytes(data, size);
    if (f == nullptr)
        return 0;
    PresetList first;
    char error[kPresetErrorSize];
    ParsePresets(f, first, error);
    fclose(f);
    Check(strlen(error) < static_cast<size_t>(kPresetErrorSize), "error text overflows its buffer");

    const std::string written = WriteAll(first);
    PresetList second;
    Check(Parse(written, second, error), "the reader refuses what the writer wrote");
    Check(CountPresets(second) == CountPresets(first), "records lost on the way back");
    for (const PresetRecord *a = first.head, *b = second.head; a != nullptr && b != nullptr; a = a->next, b = b->next)
    {
        Check(a->numparam == b->numparam, "value count changed on the way back");
        Check(a->version == b->version, "version changed on the way back");
    }
    Check(WriteAll(second) == written, "a second write differs from the first");

    FreePresetList(first);
    FreePresetList(second);
    return 0;
}

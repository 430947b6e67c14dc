// Reading and writing preset text through a real FILE, as the preset store does.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "PresetRecord.h"

// Owns the parsed records and frees them when it goes out of scope. Copying is deleted because two
// copies would free the same list.
struct ParseResult
{
    ParseResult() = default;
    ParseResult(const ParseResult&) = delete;
    ParseResult& operator=(const ParseResult&) = delete;
    ~ParseResult() { FreePresetList(list); }

    bool ok = false;
    PresetList list;
    char error[kPresetErrorSize] = "";

    int Count() const { return CountPresets(list); }
    // Walks the list from its head; an index past the end gives null, as does any index in an
    // empty list.
    const PresetRecord* At(int index) const
    {
        const PresetRecord* r = list.head;
        for (int i = 0; i < index && r != nullptr; ++i)
            r = r->next;
        return r;
    }
};

inline FILE* FileWithText(const std::string& text)
{
    FILE* f = tmpfile();
    if (f != nullptr)
    {
        fwrite(text.data(), 1, text.size(), f);
        // Without this the parser would start reading at the end of the text just written. The
        // caller closes the file.
        rewind(f);
    }
    return f;
}

inline void ParseText(const std::string& text, ParseResult& result)
{
    FILE* f = FileWithText(text);
    result.ok = ParsePresets(f, result.list, result.error);
    if (f != nullptr)
        fclose(f);
}

inline std::string WrittenText(const std::vector<const PresetRecord*>& records)
{
    FILE* f = tmpfile();
    for (const PresetRecord* r : records)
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

inline std::vector<float> ValuesOf(const PresetRecord* r)
{
    // A record without a value array gives an empty vector, so callers can compare without a null
    // check.
    if (r == nullptr || r->values == nullptr)
        return {};
    return std::vector<float>(r->values, r->values + r->numparam);
}

// Reading and writing preset text through a real FILE, as the preset store does.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PlatFileOpen.h"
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

// A file of its own in the temporary folder, removed with this object. Not
// tmpfile(): the Windows C runtime names its files from a per-process counter, so
// test processes running side by side under one wine prefix open the same file.
class ScratchFile
{
public:
    ScratchFile()
    {
        static std::atomic<unsigned> counter { 0 };
        std::random_device entropy;
        const std::filesystem::path folder = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 16 && file == nullptr; ++attempt)
        {
            const std::string name = "caldrine-preset-test-" + std::to_string(entropy()) + "-" +
                                     std::to_string(entropy()) + "-" + std::to_string(counter++) + ".txt";
            const std::string candidate = (folder / name).string();
            if (PlatCreateNewFile(candidate.c_str()))
            {
                path = candidate;
                file = PlatOpenFile(path.c_str(), "w+b");
            }
        }
    }
    ~ScratchFile()
    {
        if (file != nullptr)
            fclose(file);
        if (!path.empty())
            std::remove(path.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Null when no file could be made.
    FILE* get() const { return file; }

    // The file holding text, read from its start.
    static std::unique_ptr<ScratchFile> WithText(const std::string& text)
    {
        auto scratch = std::make_unique<ScratchFile>();
        if (scratch->file != nullptr)
        {
            fwrite(text.data(), 1, text.size(), scratch->file);
            rewind(scratch->file);
        }
        return scratch;
    }

private:
    std::string path;
    FILE* file = nullptr;
};

inline void ParseText(const std::string& text, ParseResult& result)
{
    const auto scratch = ScratchFile::WithText(text);
    ASSERT_NE(scratch->get(), nullptr) << "no scratch file";
    result.ok = ParsePresets(scratch->get(), result.list, result.error);
}

inline std::string WrittenText(const std::vector<const PresetRecord*>& records)
{
    ScratchFile scratch;
    FILE* f = scratch.get();
    EXPECT_NE(f, nullptr) << "no scratch file";
    if (f == nullptr)
        return {};
    for (const PresetRecord* r : records)
        WritePreset(f, r);
    std::string text;
    rewind(f);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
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

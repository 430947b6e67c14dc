// One plug-in instance with an open editor's preset store: a prepared processor,
// a minimal editor (the mix lock as the product editor has it), the product's
// bank and the preset manager, built and torn down in the product editor's order.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Cd6Processor.h"
#include "EditorHarness.h"
#include "PresetRecord.h"
#include "ProcessorRig.h"
#include "ProductInfo.h"
#include "ZtEditor.h"
#include "ZtParameter.h"
#include "ZtPluginPresetMgr.h"
#include "ZtPresetMgr.h"

class PresetTestEditor : public ZtEditor
{
public:
    explicit PresetTestEditor(Cd6Processor& p) : ZtEditor(p), product(p) {}

    // As the product editor: with "LockMix" on, "Wet Mix" and "Output Gain" stay.
    void applyPresetValue(int index, float plainValue) override
    {
        if (product.getLockMixSetting() && (index == kWetMix || index == kOutputGain))
            return;
        ZtEditor::applyPresetValue(index, plainValue);
    }
    void presetApplied(bool) override { ++presetsApplied; }

    static constexpr int kWetMix = 23;
    static constexpr int kOutputGain = 25;
    int presetsApplied = 0;

private:
    Cd6Processor& product;
};

struct PresetInstance
{
    PresetInstance()
        : processor(MakePreparedProcessor()), editor(std::make_unique<PresetTestEditor>(*processor)),
          bank(std::make_unique<ZtPresetMgr>(Cd6PlugDescriptor.name, Cd6Product.version,
                                             Cd6PlugDescriptor.factoryPresets, Cd6PlugDescriptor.numFactoryPresets,
                                             Cd6PlugDescriptor.numParams)),
          mgr(std::make_unique<ZtPluginPresetMgr>(editor.get()))
    {
        mgr->AddBank(bank.get());
        mgr->ReloadUserPresets();
        ReportAll();
    }
    ~PresetInstance()
    {
        mgr.reset();
        bank.reset();
        editor.reset();
    }

    // What the product editor's timer does when it opens: every value reported.
    void ReportAll()
    {
        for (int i = 0; i < processor->getNumParams(); ++i)
            processor->editParamChanged(i, processor->getParamPlainValue(i));
    }
    float Value(int index) const { return processor->getParamPlainValue(index); }
    // A knob moved by the user: one edit of its own.
    void Knob(int index, float plain) { processor->setParamPlainValueNotifyingHost(index, plain); }
    // Host automation: the parameter changes, the editor's timer reports it.
    void Automate(int index, float plain)
    {
        ZtParameter* p = processor->getParameter(index);
        p->setValue(p->toNormalised(plain));
        processor->editParamChanged(index, p->getPlainValue());
    }
    std::string Name() const { return mgr->GetCurSetName(); }

    std::unique_ptr<Cd6Processor> processor;
    std::unique_ptr<PresetTestEditor> editor;
    std::unique_ptr<ZtPresetMgr> bank;
    std::unique_ptr<ZtPluginPresetMgr> mgr;
};

// The user preset file and its siblings, removed before and after each test.
inline juce::File UserPresets() { return getUserPresetFile("Caldrine 6"); }

inline void RemoveUserPresetFiles()
{
    const juce::File f = UserPresets();
    for (const char* suffix : { "", ".bak", ".tmp", ".lock" })
    {
        const juce::File sibling = f.getSiblingFile(f.getFileName() + suffix);
        sibling.setReadOnly(false);
        if (sibling.isDirectory())
            sibling.deleteRecursively();
        else
            sibling.deleteFile();
    }
}

class PresetFileTest : public ::testing::Test
{
protected:
    PresetFileTest() { RemoveUserPresetFiles(); }
    ~PresetFileTest() override { RemoveUserPresetFiles(); }

    // Holds the shared log for the whole test, so a LogCapture made before an
    // instance is not undone by the log's creation (which reads its level from
    // the preferences).
    std::unique_ptr<Cd6Processor> logHolder = MakeProcessor();
};

// The names of the presets the file holds now, parsed with the product's reader;
// ok false when the file does not parse whole.
inline std::vector<std::string> NamesInFile(const juce::File& file, bool* ok = nullptr)
{
    PresetList list;
    juce::String error;
    const bool whole = UserPresetFile::ReadFile(file, list, error);
    if (ok != nullptr)
        *ok = whole;
    std::vector<std::string> names;
    for (const PresetRecord* r = list.head; r != nullptr; r = r->next)
        names.push_back(r->name);
    FreePresetList(list);
    return names;
}

inline std::vector<std::string> UserNames(ZtPresetMgr& bank)
{
    std::vector<std::string> names;
    for (const PresetRecord* r : bank.GetUserList())
        names.push_back(r->name);
    return names;
}

inline std::string Bytes(const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData(block);
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

inline void WriteBytes(const juce::File& f, const std::string& bytes)
{
    f.getParentDirectory().createDirectory();
    f.replaceWithData(bytes.data(), bytes.size());
}

// A preset's header and numparam values ("Default"'s, then 9s), as the writer
// puts them.
inline std::string Record(const std::string& name, int numparam = 27, const std::string& plug = "Caldrine 6")
{
    std::string text = "preset name = \"" + name + "\", plug = " + plug +
                       ", version = 615, numparam = " + std::to_string(numparam) + "\n";
    for (int i = 0; i < numparam; ++i)
    {
        text += juce::String(i < 27 ? Cd6PlugDescriptor.factoryPresets[0].values[i] : 9.0f).toStdString();
        text += (i % 6 == 5 || i == numparam - 1) ? "\n" : " ";
    }
    return text;
}

// One plug-in instance with the product editor open in a real window, the host's
// view of it recorded, and probes that count which displays asked to be redrawn.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Cd6Editor.h"
#include "Cd6Processor.h"
#include "EditorHarness.h"
#include "PresetRecord.h"
#include "ProcessorRig.h"
#include "ProductInfo.h"
#include "ZtParameter.h"
#include "ZtPrefsFile.h"

// Counts a component's repaint requests (JUCE hands each one to the component's
// cached image first) and draws it as it would draw itself. The component owns
// the probe: Attach returns it for reading.
class RepaintProbe : public juce::CachedComponentImage
{
public:
    static RepaintProbe* Attach(juce::Component& c)
    {
        auto* probe = new RepaintProbe(c);
        c.setCachedComponentImage(probe);
        probe->count = 0;
        return probe;
    }
    // Drawn as without the probe: the component's own paint, then its children.
    void paint(juce::Graphics& g) override { component.paintEntireComponent(g, true); }
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate(const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}
    int count = 0;

private:
    explicit RepaintProbe(juce::Component& c) : component(c) {}
    juce::Component& component;
};

struct EditorInstance
{
    // imageFolder: the editor's images (the test-mode ones name what was drawn).
    explicit EditorInstance(bool show = true, const juce::File& imageFolder = BuiltGuiImages())
        : images(imageFolder), processor(MakePreparedProcessor())
    {
        processor->getPrefsFile()->clear();
        // The user preset file of the tests' home is shared by every test.
        getUserPresetFile(Cd6PlugDescriptor.name).deleteFile();
        editor.reset(static_cast<Cd6Editor*>(processor->createEditor()));
        if (show)
            window = std::make_unique<DesktopWindow>(*editor);
        recorder = std::make_unique<HostRecorder>(*processor);
    }
    ~EditorInstance()
    {
        recorder.reset();
        window.reset();
        if (editor != nullptr)
            processor->editorBeingDeleted(editor.get());
        editor.reset();
        processor->getPrefsFile()->clear();
        getUserPresetFile(Cd6PlugDescriptor.name).deleteFile();
    }
    ZtParameter& Param(int index) const { return *processor->getParameter(index); }
    // A host's automation: the value the host sends, nothing told back.
    void Automate(int index, float normalised) const { Param(index).setValue(normalised); }
    // The centre of a child control in editor coordinates.
    static juce::Point<float> Centre(const juce::Component& c)
    {
        return c.getBoundsInParent().getCentre().toFloat() +
               (c.getParentComponent() != nullptr && c.getParentComponent()->getParentComponent() != nullptr
                    ? c.getParentComponent()->getPosition().toFloat()
                    : juce::Point<float>());
    }

    ScopedGuiImageFolder images;
    std::unique_ptr<Cd6Processor> processor;
    std::unique_ptr<Cd6Editor> editor;
    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<HostRecorder> recorder;
};

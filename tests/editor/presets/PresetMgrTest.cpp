// The preset manager and its bank as the editor drives them: A/B sets, copy and
// undo scripts, the "*" mark, stepping with wrap, the mix lock, and the
// processor's edit interface.
#include <gtest/gtest.h>

#include <sstream>

#include "LogCapture.h"
#include "PresetRig.h"
#include "ProcessorRig.h"

namespace
{
constexpr int kDecay = 9;       // "Late Decay", seconds; 2.5 in "Default"
constexpr int kDiffusion = 26;  // "Diffusion"; 0.5 in "Default"
constexpr int kTamePlate = 21;  // "Late Decay" 1.07748
constexpr int kFactoryCount = 69;

// A script of what the user and the host do, one step per word group:
//   knob I V     a knob edit (one undo step)
//   drag I V V V one gesture through three values
//   auto I V     host automation the editor's timer reports (no undo step)
//   load K       select preset K
//   A, B, toggle, copy, undo
void RunScript(PresetInstance& in, const std::string& script)
{
    std::istringstream words(script);
    std::string op;
    while (words >> op)
    {
        if (op == "knob" || op == "auto")
        {
            int i = 0;
            float v = 0.0f;
            words >> i >> v;
            op == "knob" ? in.Knob(i, v) : in.Automate(i, v);
        }
        else if (op == "drag")
        {
            int i = 0;
            words >> i;
            in.processor->addGestureParam(i);
            in.processor->beginParamGestures();
            for (int k = 0; k < 3; ++k)
            {
                float v = 0.0f;
                words >> v;
                in.Knob(i, v);
            }
            in.processor->endParamGestures();
        }
        else if (op == "load")
        {
            int k = 0;
            words >> k;
            in.mgr->SelectPreset(k);
        }
        else if (op == "A")
            in.mgr->SelectA();
        else if (op == "B")
            in.mgr->SelectB();
        else if (op == "toggle")
            in.mgr->ToggleAB();
        else if (op == "copy")
            in.mgr->CopyCurToOther();
        else if (op == "undo")
            in.mgr->Undo();
        else
            FAIL() << "unknown step " << op;
    }
}
}  // namespace

class PresetMgrTest : public PresetFileTest
{
};

TEST_F(PresetMgrTest, ScriptsOfABCopyAndUndoEndWithTheseValues)
{
    struct Case
    {
        const char* shows;
        const char* script;
        float decay;
        float diffusion;
        int activeSet;
    };
    const Case cases[] = {
        { "a new editor starts on A at Default", "", 2.5f, 0.5f, 0 },
        { "A's values come back when A is selected again", "B knob 9 4 A", 2.5f, 0.5f, 0 },
        { "B keeps its own changed values", "B knob 9 4 A B", 4.0f, 0.5f, 1 },
        { "selecting the active set applies nothing", "knob 9 4 A", 4.0f, 0.5f, 0 },
        { "copy then toggle changes no value", "knob 9 4 knob 26 0.8 copy toggle", 4.0f, 0.8f, 1 },
        { "undo takes back the last knob edit", "knob 9 4 knob 26 0.8 undo", 4.0f, 0.5f, 0 },
        { "a second undo redoes it", "knob 9 4 knob 26 0.8 undo undo", 4.0f, 0.8f, 0 },
        { "a drag is undone as a whole", "drag 9 3 3.5 4 undo", 2.5f, 0.5f, 0 },
        { "automation saves no undo state", "knob 9 4 auto 26 0.8 undo", 2.5f, 0.5f, 0 },
        { "undo after a load returns to the values before it", "knob 9 4 load 21 undo", 4.0f, 0.5f, 0 },
        { "a second undo brings the preset back", "knob 9 4 load 21 undo undo", 1.07748f, 0.7f, 0 },
        { "each set has its own undo copy", "knob 9 4 B knob 9 1.5 undo A", 4.0f, 0.5f, 0 },
        { "undo in B touches only B", "knob 9 4 B knob 9 1.5 undo", 2.5f, 0.5f, 1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        PresetInstance in;
        RunScript(in, c.script);
        EXPECT_NEAR(in.Value(kDecay), c.decay, 1e-3f * c.decay);
        EXPECT_NEAR(in.Value(kDiffusion), c.diffusion, 1e-4f);
        EXPECT_EQ(in.mgr->GetActiveSet(), c.activeSet);
        // The active set mirrors what the parameters hold.
        EXPECT_NEAR(in.mgr->GetCurSet()->values[kDecay], in.Value(kDecay), 1e-3f);
    }
}

TEST_F(PresetMgrTest, TheModifiedMarkAppearsBeyondTheToleranceAndGoesWithinIt)
{
    PresetInstance in;
    in.mgr->SelectPreset(4);  // "Room"
    in.mgr->UpdateAllNames();
    ASSERT_EQ(in.Name(), "Room");
    ZtParameter* diffusion = in.processor->getParameter(kDiffusion);
    const float base = diffusion->getValue();

    struct Step
    {
        float offset;  // normalised, from the preset's value
        const char* name;
        bool modified;
    };
    const Step steps[] = {
        { 0.0005f, "Room", false }, { 0.0009f, "Room", false },
        { 0.0015f, "Room*", true }, { 0.003f, "Room*", true },  // already marked: no second "*"
        { 0.0008f, "Room", false },                             // back within the tolerance
        { -0.002f, "Room*", true },
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.offset);
        in.processor->setParamValueNotifyingHost(kDiffusion, base + s.offset);
        in.mgr->UpdateAllNames();
        EXPECT_EQ(in.Name(), s.name);
        EXPECT_EQ(in.mgr->IsModified(), s.modified);
        EXPECT_EQ(in.bank->GetCurIndex(), 4);
    }
}

TEST_F(PresetMgrTest, ALongNameKeepsItsMark)
{
    PresetInstance in;
    ASSERT_TRUE(in.mgr->SaveAsUserPreset(std::string(300, 'n').c_str()));
    // Listed as the file holds it: cut to the record's header line.
    const std::string stored(62, 'n');
    ASSERT_EQ(in.Name(), stored);
    in.Knob(kDecay, 4.0f);
    for (int check = 0; check < 2; ++check)
    {
        in.bank->Rematch();
        EXPECT_EQ(in.Name(), stored + "*");
    }
}

TEST_F(PresetMgrTest, MatchingKeepsTheCurrentPresetAndElseFindsTheFirstMatch)
{
    PresetInstance in;
    // Three user presets with "Default"'s values: the first match from 0 is
    // "Default" itself unless the current preset matches.
    for (const char* name : { "u0", "u1", "u2" })
        ASSERT_TRUE(in.mgr->SaveAsUserPreset(name));
    EXPECT_EQ(in.bank->GetCurIndex(), kFactoryCount + 2);
    in.bank->Rematch();
    EXPECT_EQ(in.bank->GetCurIndex(), kFactoryCount + 2);  // the current one matches: it stays
    EXPECT_EQ(in.Name(), "u2");
    in.mgr->SelectPreset(kTamePlate);
    in.Knob(kDecay, 2.5f);  // now Tame Plate's values except one: nothing matches
    in.mgr->UpdateAllNames();
    EXPECT_EQ(in.Name(), "Tame Plate*");
    EXPECT_EQ(in.bank->GetCurIndex(), kTamePlate);
}

TEST_F(PresetMgrTest, SteppingWrapsAndIndicesAreClamped)
{
    PresetInstance in;
    struct Case
    {
        const char* shows;
        int userPresets;
        int from;
        const char* step;
        int to;
    };
    const Case cases[] = {
        { "next from the last factory preset wraps to 0", 0, 68, "next", 0 },
        { "previous from 0 wraps to the last factory preset", 0, 0, "prev", 68 },
        { "next from the last user preset wraps to 0", 3, 71, "next", 0 },
        { "previous from 0 wraps to the last user preset", 3, 0, "prev", 71 },
        { "next from the last factory preset goes on into the user presets", 3, 68, "next", 69 },
        { "a negative index selects 0", 0, 0, "select -5", 0 },
        { "an index past the end selects the last preset", 3, 0, "select 1000", 71 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shows);
        while (in.bank->GetNumUserPresets() < c.userPresets)
            ASSERT_TRUE(in.mgr->SaveAsUserPreset(("user " + std::to_string(in.bank->GetNumUserPresets())).c_str()));
        in.mgr->SelectPreset(c.from);
        const std::string step = c.step;
        if (step == "next")
            in.mgr->NextPreset();
        else if (step == "prev")
            in.mgr->PrevPreset();
        else
            in.mgr->SelectPreset(std::stoi(step.substr(7)));
        EXPECT_EQ(in.bank->GetCurIndex(), c.to);
        EXPECT_EQ(in.Name(), in.bank->GetPreset(c.to)->name);
    }
}

TEST_F(PresetMgrTest, WithTheMixLockALoadKeepsMixAndGainAndTheSetHoldsWhatIsKept)
{
    PresetInstance in;
    in.processor->setLockMixSetting(true);
    in.Knob(PresetTestEditor::kWetMix, 0.8f);
    in.mgr->SelectPreset(kTamePlate);  // wet mix 0.36, late mix 0.24
    EXPECT_NEAR(in.Value(PresetTestEditor::kWetMix), 0.8f, 1e-5f);
    EXPECT_NEAR(in.Value(24), 0.24f, 1e-5f);  // "Late Mix" is not locked
    EXPECT_NEAR(in.mgr->GetCurSet()->values[PresetTestEditor::kWetMix], 0.8f, 1e-5f);

    // Applying a set (B, at "Default"'s 0.5) keeps the mix too, and B records it.
    in.mgr->SelectB();
    EXPECT_NEAR(in.Value(PresetTestEditor::kWetMix), 0.8f, 1e-5f);
    EXPECT_NEAR(in.mgr->GetCurSet()->values[PresetTestEditor::kWetMix], 0.8f, 1e-5f);
    in.processor->setLockMixSetting(false);
}

TEST_F(PresetMgrTest, EditsOutsideTheParameterRangeAreIgnored)
{
    PresetInstance in;
    PresetRecord* copy = nullptr;
    CopyPresetRecord(in.mgr->GetCurSet(), &copy);
    for (int index : { -1, 27, 1000 })
        in.mgr->paramChanged(index, 123.0f, false);
    for (int i = 0; i < copy->numparam; ++i)
        EXPECT_EQ(in.mgr->GetCurSet()->values[i], copy->values[i]) << i;
    FreePresetRecord(copy);
}

TEST_F(PresetMgrTest, TheEditInterfaceIsClearedOnlyByItsOwnManagerAndOpenGesturesEnd)
{
    PresetInstance in;
    ZtProcessor& p = *in.processor;
    ASSERT_EQ(p.getParamEditIFace(), in.mgr.get());

    // A second manager on the same processor takes over; the first going away
    // must not leave the processor without one.
    auto second = std::make_unique<ZtPluginPresetMgr>(in.editor.get());
    EXPECT_EQ(p.getParamEditIFace(), second.get());
    in.mgr.reset();
    EXPECT_EQ(p.getParamEditIFace(), second.get());

    // A drag open when the editor closes: the host hears its end.
    RecordingListener listener;
    p.getParameter(kDecay)->addListener(&listener);
    p.addGestureParam(kDecay);
    p.beginParamGestures();
    second.reset();
    EXPECT_EQ(p.getParamEditIFace(), nullptr);
    EXPECT_EQ(listener.begins, 1);
    EXPECT_EQ(listener.ends, 1);
    p.getParameter(kDecay)->removeListener(&listener);
    p.endParamGestures();  // the editor's late drag end changes nothing more
    EXPECT_EQ(listener.ends, 1);
}

// The damping displays in real windows: handle positions, drags through the
// window's peer as the host hears them, the Nyquist limit of the grid, goldens.
#include <gtest/gtest.h>

#include "ArtFiles.h"
#include "CdEqEarlyResp.h"
#include "CdEqLateResp.h"
#include "DisplayTestUtil.h"
#include "EditorHarness.h"
#include "ParamEditIFace.h"
#include "ProcessorRig.h"
#include "ZtCDC.h"

namespace
{
constexpr int kWidth = 116;
constexpr int kHeight = 84;

using Params = std::vector<std::pair<int, float>>;  // index, plain value

void SetPlain(Cd6Processor& p, const Params& values)
{
    for (const auto& [index, value] : values)
        p.setParamPlainValue(index, value);
}

// What the preset manager would hear from the processor.
class EditCounter : public ParamEditIFace
{
public:
    void beginEdit() override
    {
        ++begins;
        editing = true;
    }
    void paramChanged(int32_t, float, bool) override { ++changes; }
    void endEdit() override
    {
        ++ends;
        editing = false;
    }
    bool isEditing() override { return editing; }

    int begins = 0;
    int changes = 0;
    int ends = 0;
    bool editing = false;
};

const Params kEarlyAtSpots = {{kCdEDampLoFreq, 200.0f}, {kCdEDampLoGain, 0.0f}, {kCdEDampMidGain, 0.0f},
                              {kCdEDampHiFreq, 2000.0f}, {kCdEDampHiGain, 0.0f}};

template <typename Display>
struct Shown : ShownDisplay<Display>
{
    explicit Shown(Cd6Processor& p) : ShownDisplay<Display>(p, kWidth, kHeight) {}
};

// The input damping display at the three spots, a recorder of the preset
// manager's edits and of what the host hears.
struct EarlyDrag
{
    EarlyDrag() : processor(MakePreparedProcessor())
    {
        SetPlain(*processor, kEarlyAtSpots);
        processor->setParamEditIFace(&edits);
        shown = std::make_unique<Shown<CdEqEarlyResp>>(*processor);
        host = std::make_unique<HostRecorder>(*processor);
    }
    ~EarlyDrag() { processor->setParamEditIFace(nullptr); }

    ScopedGuiImageFolder folder{BuiltTestModeGuiImages()};
    std::unique_ptr<Cd6Processor> processor;
    EditCounter edits;
    std::unique_ptr<Shown<CdEqEarlyResp>> shown;
    std::unique_ptr<HostRecorder> host;
};

juce::Rectangle<int> HandleAt(int x, int y) { return {x - 8, y - 8, 16, 16}; }

}  // namespace

TEST(CdEqRespWindow, HandlesSitAt200And640And2000Hz)
{
    ScopedGuiImageFolder folder(BuiltTestModeGuiImages());
    auto processor = MakePreparedProcessor();
    SetPlain(*processor, kEarlyAtSpots);
    SetPlain(*processor, {{kCdLDampLoFreq, 200.0f}, {kCdLDampLoScale, 1.0f}, {kCdLDampMidScale, 1.0f},
                          {kCdLDampHiFreq, 2000.0f}, {kCdLDampHiScale, 1.0f}});

    Shown<CdEqEarlyResp> early(*processor);
    SavePng(early.shot, "eq-early-testmode");
    Shown<CdEqLateResp> late(*processor);
    SavePng(late.shot, "eq-late-testmode");

    struct Case
    {
        const char* what;
        const juce::Image& shot;
        const CdEqResp& display;
        int handle;
        int file;
        int x, y;
    };
    const Case cases[] = {
        {"early low at 200 Hz, 0 dB", early.shot, early.display, 0, artgen::kHandleLow, 42, 10},
        {"early mid at 640 Hz, 0 dB", early.shot, early.display, 1, artgen::kHandleMid, 58, 10},
        {"early high at 2000 Hz, 0 dB", early.shot, early.display, 2, artgen::kHandleHigh, 74, 10},
        {"late low, factor 1 in the middle", late.shot, late.display, 0, artgen::kHandleLow, 42, 42},
        {"late mid", late.shot, late.display, 1, artgen::kHandleMid, 58, 42},
        {"late high", late.shot, late.display, 2, artgen::kHandleHigh, 74, 42},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.display.getHandlePosition(c.handle), juce::Point<int>(c.x, c.y)) << c.what;
        // The whole first frame, one to one, centred on the handle.
        EXPECT_EQ(MatchingBounds(c.shot, IsTestModePixel(c.file, 0)), HandleAt(c.x, c.y)) << c.what;
        EXPECT_EQ(CountMatching(c.shot, IsTestModePixel(c.file, 0)), 16 * 16) << c.what;
    }
}

TEST(CdEqRespWindow, DraggingAHandleWritesFrequencyThenValueInOneGesture)
{
    struct Case
    {
        const char* what;
        juce::Point<float> press, to;
        std::vector<int> params;  // in the order they are written
        std::vector<float> want;  // plain values after the drag
    };
    const Case cases[] = {
        // Half the width is 20 x 1000^0.5 Hz, half the height -12 dB.
        {"low handle to the plot's centre", {42, 10}, {58, 42}, {kCdEDampLoFreq, kCdEDampLoGain}, {632.456f, -12.0f}},
        // Up to 20000 Hz asked, the low band ends at 640 Hz; below the plot -24 dB.
        {"low handle past the right edge", {42, 10}, {115, 83}, {kCdEDampLoFreq, kCdEDampLoGain}, {640.0f, -24.0f}},
        // The mid handle has no frequency; a press 3 pixels off the centre keeps that offset.
        {"mid handle, pressed off centre", {61, 13}, {61, 29}, {kCdEDampMidGain}, {-6.0f}},
        {"high handle to the left edge", {74, 10}, {10, 26}, {kCdEDampHiFreq, kCdEDampHiGain}, {640.0f, -6.0f}},
    };
    for (const Case& c : cases)
    {
        EarlyDrag rig;
        auto& shown = *rig.shown;
        auto& processor = rig.processor;
        auto& host = *rig.host;
        auto& edits = rig.edits;

        shown.window->PressMouse(c.press);
        EXPECT_TRUE(shown.display.isDragging()) << c.what;
        shown.window->DragMouse((c.press + c.to) / 2.0f);
        shown.window->DragMouse(c.to);
        shown.window->ReleaseMouse(c.to);
        EXPECT_FALSE(shown.display.isDragging()) << c.what;

        for (size_t i = 0; i < c.params.size(); ++i)
            EXPECT_NEAR(processor->getParamPlainValue(c.params[i]), c.want[i], 0.01f) << c.what;

        // The host hears: every begin, then per drag event the pair in order, then every end.
        std::vector<std::string> want;
        for (int p : c.params)
            want.push_back("begin " + std::to_string(p));
        const auto heard = host.Describe();
        ASSERT_GE(heard.size(), 3 * c.params.size()) << c.what;
        EXPECT_EQ(std::vector<std::string>(heard.begin(), heard.begin() + (long) c.params.size()), want) << c.what;
        size_t at = c.params.size();
        for (int drag = 0; drag < 2; ++drag)
            for (int p : c.params)
            {
                ASSERT_LT(at, heard.size()) << c.what;
                EXPECT_EQ(heard[at++].rfind("change " + std::to_string(p) + " ", 0), 0u) << c.what << " " << heard[at - 1];
            }
        std::vector<std::string> ends;
        for (int p : c.params)
            ends.push_back("end " + std::to_string(p));
        EXPECT_EQ(std::vector<std::string>(heard.begin() + (long) at, heard.end()), ends) << c.what;
        // One edit for the preset manager's undo.
        EXPECT_EQ(edits.begins, 1) << c.what;
        EXPECT_EQ(edits.ends, 1) << c.what;
    }
}

TEST(CdEqRespWindow, APressBesideEveryHandleBeginsAndEndsNothing)
{
    EarlyDrag rig;
    auto& shown = *rig.shown;

    // (42, 18) is just past the low handle's lower reach (its range ends before y + 8).
    for (const juce::Point<float> press : {juce::Point<float>(42, 18), juce::Point<float>(58, 60),
                                           juce::Point<float>(100, 2)})
    {
        shown.window->PressMouse(press);
        EXPECT_FALSE(shown.display.isDragging());
        shown.window->DragMouse({20, 70});
        shown.window->ReleaseMouse({20, 70});
    }
    EXPECT_TRUE(rig.host->Describe().empty());
    EXPECT_FLOAT_EQ(rig.processor->getParamPlainValue(kCdEDampLoFreq), 200.0f);
    // No edit was opened, so none may be closed: the preset manager's undo copy
    // would otherwise end an edit it never began.
    EXPECT_EQ(rig.edits.begins, 0);
    EXPECT_EQ(rig.edits.ends, 0);
}

TEST(CdEqRespWindow, At32kHzOnlyGridPointsBelowNyquistAreDrawn)
{
    ScopedGuiImageFolder folder(BuiltTestModeGuiImages());
    auto processor = MakePreparedProcessor(32000.0);
    // The whole plot filled: every column's fill reaches the bottom row.
    SetPlain(*processor, kEarlyAtSpots);
    Shown<CdEqEarlyResp> shown(*processor);
    SavePng(shown.shot, "eq-early-32k");
    EXPECT_EQ(LogFreqGrid::CountBelowNyquist(shown.display.getGrid()), 93);

    const int row = 60;  // below the curve and the handles
    auto filled = [&](int x) { return shown.shot.getPixelAt(x, row) != kGoldenBackdrop; };
    EXPECT_TRUE(filled(10));
    EXPECT_TRUE(filled(10 + 92));
    EXPECT_FALSE(filled(10 + 93));
    EXPECT_FALSE(filled(10 + 95));
    // The curve stops with the fill: nothing right of it on its row.
    EXPECT_EQ(CountMatching(shown.shot, [](juce::Colour c) { return c.getGreen() > 0x50; }, {10 + 94, 0, 22, 84}), 0);

    // The host switches to 44.1 kHz: the next paint rebuilds the grid and draws all 96.
    Prepare(*processor, 44100.0);
    shown.Snapshot();
    EXPECT_EQ(shown.display.getGrid().sampleRate, 44100.0f);
    EXPECT_EQ(LogFreqGrid::CountBelowNyquist(shown.display.getGrid()), 96);
    EXPECT_TRUE(filled(10 + 93));
    EXPECT_TRUE(filled(10 + 95));
    EXPECT_FALSE(filled(10 + 96));
}

TEST(CdEqRespWindow, ResponseAtTheAxisFloorFillsNoColumn)
{
    // -24 dB everywhere: the curve runs along the plot's bottom edge and no column has a height.
    ScopedGuiImageFolder folder(BuiltTestModeGuiImages());
    auto processor = MakePreparedProcessor();
    SetPlain(*processor, {{kCdEDampLoGain, -24.0f}, {kCdEDampMidGain, -24.0f}, {kCdEDampHiGain, -24.0f}});
    Shown<CdEqEarlyResp> shown(*processor);
    for (int i = 0; i < 96; ++i)
        EXPECT_LE(shown.display.getResponse()[i], -23.9f) << i;
    // Above the curve and the handles (from y = 66 down) nothing is drawn.
    EXPECT_EQ(CountMatching(shown.shot, [](juce::Colour c) { return c != kGoldenBackdrop; }, {10, 10, 96, 56}), 0);
}

TEST(CdEqRespWindow, GoldenImagesOfBothCurves)
{
    struct Setting
    {
        const char* name;
        bool late;
        Params values;
    };
    const Setting settings[] = {
        {"eq-early-default", false, {}},
        {"eq-early-shaped", false,
         {{kCdEDampLoFreq, 100.0f}, {kCdEDampLoGain, -18.0f}, {kCdEDampMidGain, -3.0f}, {kCdEDampHiFreq, 5000.0f},
          {kCdEDampHiGain, -20.0f}}},
        {"eq-late-default", true, {}},
        {"eq-late-shaped", true,
         {{kCdLDampLoFreq, 300.0f}, {kCdLDampLoScale, 2.5f}, {kCdLDampMidScale, 1.2f}, {kCdLDampHiFreq, 3000.0f},
          {kCdLDampHiScale, 0.3f}}},
    };
    for (const Setting& s : settings)
    {
        auto processor = MakePreparedProcessor();
        SetPlain(*processor, s.values);
        ScopedGuiImageFolder folder(BuiltTestModeGuiImages());
        if (s.late)
        {
            ExpectMatchesGolden(Shown<CdEqLateResp>(*processor).shot, s.name);
            SavePanelView<CdEqLateResp>(*processor, {28, 228, 116, 84}, s.name);
        }
        else
        {
            ExpectMatchesGolden(Shown<CdEqEarlyResp>(*processor).shot, s.name);
            SavePanelView<CdEqEarlyResp>(*processor, {28, 139, 116, 84}, s.name);
        }
    }
}

// The panel as a real editor window shows it: a ZtEditor that draws the
// generated background image, in a window on the desktop, saved as a PNG.
#include <gtest/gtest.h>

#include "EditorHarness.h"
#include "GuiImageFiles.h"
#include "ImageStrip.h"
#include "ProductInfo.h"
#include "ZtEditor.h"

namespace
{
// The product editor draws its panel the same way: one plain image at 0, 0.
class PanelEditor : public ZtEditor
{
public:
    explicit PanelEditor(ZtProcessor& p) : ZtEditor(p), panel(getGuiImageFile(GuiImageFiles::kPanel), 1, 1)
    {
        setOpaque(true);
        setDefaultSize();
    }
    void paint(juce::Graphics& g) override { panel.drawFrame(g, 0, getLocalBounds()); }

    ImageStrip panel;
};
}  // namespace

TEST(PanelWindow, ARealEditorWindowShowsThePanelOneToOne)
{
    ScopedGuiImageFolder folder(BuiltGuiImages());
    auto processor = MakePreparedProcessor();
    PanelEditor editor(*processor);
    DesktopWindow window(editor);
    ASSERT_TRUE(window.IsShown());

    const juce::Image shot = window.Snapshot();
    const juce::File png = SavePng(shot, "editor-panel");
    EXPECT_TRUE(png.existsAsFile());
    ASSERT_EQ(shot.getWidth(), 670);
    ASSERT_EQ(shot.getHeight(), 512);
    const juce::Image& source = editor.panel.getImage();
    int differing = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            if (shot.getPixelAt(x, y) != source.getPixelAt(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);

    // At 150 % JUCE draws the same panel into one and a half times the pixels.
    editor.setInterfaceScale(150);
    const juce::Image large = window.Snapshot(1.5f);
    EXPECT_EQ(large.getWidth(), 1005);
    SavePng(large, "editor-panel-150");
    editor.setInterfaceScale(100);
}

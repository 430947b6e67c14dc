#include "AboutDialog.h"

#include "CaldrineResources.h"
#include "ModalWindows.h"
#include "ProductInfo.h"

namespace
{
// The logo is drawn fitted into this rectangle, centred; the 254 x 114 logo fits
// at scale 1 and lands at (44, 13).
const juce::Rectangle<int> kLogoArea(44, 4, 254, 132);
constexpr int kReturnKey = 13;

void SetUpLabel(juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds)
{
    label.setFont(ZtWindows::LabelFont());
    label.setJustificationType(juce::Justification::topLeft);
    label.setEditable(false, false, false);
    label.setText(text, juce::dontSendNotification);
    label.setBounds(bounds);
}
}  // namespace

AboutComponent::AboutComponent(const juce::AudioProcessor& processor)
    : productLabel("product"), buildDateLabel("new label"), okButton("okButton")
{
    SetUpLabel(productLabel, getProductString(&processor), { 32, 146, 300, 24 });
    addAndMakeVisible(productLabel);
    SetUpLabel(buildDateLabel, "Build date: " + getBuildDateString(), { 32, 168, 300, 24 });
    addAndMakeVisible(buildDateLabel);
    ZtWindows::AddTextButton(okButton, "OK", { 137, 232, 79, 24 }, this, *this);
    logo =
        juce::ImageCache::getFromMemory(CaldrineResources::Caldrine6Logo_png, CaldrineResources::Caldrine6Logo_pngSize);
    setSize(kWidth, kHeight);
}

AboutComponent::~AboutComponent() { okButton.removeListener(this); }

void AboutComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(ZtWindows::kContentFill));
    if (logo.isValid())
        g.drawImageWithin(logo, kLogoArea.getX(), kLogoArea.getY(), kLogoArea.getWidth(), kLogoArea.getHeight(),
                          juce::RectanglePlacement::centred);
}

void AboutComponent::mouseDown(const juce::MouseEvent&)
{
    // The content's parent is the window itself. A click on a label or the button goes to that
    // child and does not arrive here.
    if (juce::Component* window = getParentComponent())
        window->exitModalState(0);
}

void AboutComponent::buttonClicked(juce::Button* button)
{
    if (button == &okButton)
        ZtWindows::ExitTopLevelModal(*this, 1);
}

// The first flag lets Escape act as the close button, the second puts the window on the desktop.
AboutDialog::AboutDialog() : juce::DialogWindow("About", juce::Colour(ZtWindows::kDialogBackground), true, true, 1.0f)
{
}

AboutDialog* AboutDialog::Launch(juce::Component* openedFrom, const juce::AudioProcessor& processor,
                                 std::function<void(int)> onClosed)
{
    auto* window = new AboutDialog();
    ZtWindows::ShowDialog(*window, new AboutComponent(processor));
    ZtWindows::RunModal(window, openedFrom, std::move(onClosed));
    return window;
}

bool AboutDialog::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == kReturnKey)
    {
        // JUCE runs the callback and deletes the window later, from the message loop, so this
        // object still exists on return.
        exitModalState(1);
        return true;
    }
    // Escape and the rest: the dialog window's own handling (its Escape setting).
    return juce::DialogWindow::keyPressed(key);
}

void AboutDialog::closeButtonPressed() { exitModalState(0); }

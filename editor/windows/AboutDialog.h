// The About window: the product logo, the product string and the build date.
// Message thread.
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

class AboutComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int kWidth = 348;
    static constexpr int kHeight = 272;

    explicit AboutComponent(const juce::AudioProcessor& processor);
    ~AboutComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override {}
    // A click on the background outside the controls closes the window (result 0).
    void mouseDown(const juce::MouseEvent& e) override;
    void buttonClicked(juce::Button* button) override;

    juce::String getProductText() const { return productLabel.getText(); }
    juce::String getBuildDateText() const { return buildDateLabel.getText(); }
    const juce::Image& getLogo() const { return logo; }

private:
    juce::Label productLabel;
    juce::Label buildDateLabel;
    juce::TextButton okButton;
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AboutComponent)
};

class AboutDialog : public juce::DialogWindow
{
public:
    // Opens "About" for processor and returns the window (JUCE deletes it when it
    // closes, and with openedFrom: ZtWindows::RunModal). onClosed (optional)
    // hears the result.
    static AboutDialog* Launch(juce::Component* openedFrom, const juce::AudioProcessor& processor,
                               std::function<void(int result)> onClosed = {});

    // Return closes with 1; other keys are left to the dialog window, whose Escape
    // setting closes it with 0.
    bool keyPressed(const juce::KeyPress& key) override;
    void closeButtonPressed() override;

private:
    AboutDialog();
};

// Real-window helpers for the editor, widget and display tests: a prepared
// processor, a component on the desktop in a real top-level window, mouse and key
// events that arrive through that window's peer as a user's do, snapshots saved as
// PNGs, and a record of what reaches the host.
//
// Everything runs on the test's thread, which is JUCE's message thread (see
// EditorTestMain.cpp); the helpers pump the message loop themselves.
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Cd6Processor.h"

// ---- the message loop

// Runs the message loop for ms milliseconds.
void PumpMessages(int ms);
// Runs the message loop until done() holds or timeoutMs passed; returns done().
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// ---- processor and images

// A processor as the VST3 layer makes one, prepared for stereo at rate.
std::unique_ptr<Cd6Processor> MakePreparedProcessor(double rate = 48000.0, int block = 512);

// The images the build generates: the real ones and the test-mode ones, whose
// frames and glyph cells are coloured by their index.
juce::File BuiltGuiImages();
juce::File BuiltTestModeGuiImages();

// Points getGuiImageFile at folder for the object's life.
class ScopedGuiImageFolder
{
public:
    explicit ScopedGuiImageFolder(const juce::File& folder);
    ~ScopedGuiImageFolder();

private:
    juce::File previous;
};

// ---- snapshots

// The folder under the build tree the tests write their PNGs into.
juce::File TestOutputFolder();
// The component as it draws itself (children included), at scale.
juce::Image RenderComponent(juce::Component& component, float scale = 1.0f);
// Writes image as TestOutputFolder()/name (".png" appended when missing); returns the file.
juce::File SavePng(const juce::Image& image, const juce::String& name);

// ---- a real window

// Shows content as a top-level window on the desktop for the object's life and
// drives it. Positions are in content's own coordinates; they are converted to
// the peer's, so the events take the path a user's do (hit testing, enter and
// exit, drag tracking, double clicks, focus).
class DesktopWindow
{
public:
    // Adds content to the desktop at topLeft, shows it, waits until the window is
    // mapped and gives it the keyboard focus. content must outlive this object.
    explicit DesktopWindow(juce::Component& content, juce::Point<int> topLeft = {40, 40});
    // Drives a window that is on the desktop already (a dialog that shows itself
    // and is deleted when it closes): it is neither added nor removed here, and
    // nothing more is sent to it once it is gone.
    struct Adopt
    {
    };
    DesktopWindow(juce::Component& window, Adopt);
    ~DesktopWindow();

    // True once an adopted window has been deleted.
    bool IsGone() const { return alive == nullptr; }

    juce::ComponentPeer& Peer() const;
    // True when the window is on the screen and not minimised.
    bool IsShown() const;
    // Gives the window the keyboard focus and waits for it (false on time-out).
    bool Focus();

    // Mouse: the left button unless mods says otherwise. A press, drag and release
    // form one gesture; Click and DoubleClick are whole gestures. Events one after
    // another are spaced past the double-click time unless DoubleClick asks for it.
    void MoveMouse(juce::Point<float> p);
    void PressMouse(juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void DragMouse(juce::Point<float> p);
    void ReleaseMouse(juce::Point<float> p);
    void Click(juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
    void DoubleClick(juce::Point<float> p);
    // deltaY > 0 scrolls up (away from the user), in JUCE's wheel units.
    void Wheel(juce::Point<float> p, float deltaY);
    // Moves the mouse out of the window (the content sees mouseExit).
    void LeaveWindow();

    // Keys arrive at the focused component, or the content when none has focus;
    // returns whether a component used the key. The modifiers of key are held
    // while it is handled.
    bool PressKey(const juce::KeyPress& key);
    // Each character as a key press.
    bool TypeText(const juce::String& text);

    // The content as drawn now.
    juce::Image Snapshot(float scale = 1.0f) const;

private:
    void WaitUntilShownAndFocused();
    juce::Point<float> ToPeer(juce::Point<float> p) const;
    void SendMouse(juce::Point<float> p, juce::ModifierKeys mods, juce::int64 gapMs);

    juce::Component& content;
    juce::Component::SafePointer<juce::Component> alive;
    bool adopted = false;
    juce::ModifierKeys held;        // buttons down in the current gesture
    juce::ModifierKeys pressMods;   // the buttons and keys of the current press
    juce::Point<float> last;        // last position, content coordinates
    juce::int64 clock = 0;          // event time in ms, strictly increasing
};

// ---- what the host hears

// Records, in order, what JUCE's VST3 layer would pass on to the host: parameter
// changes and gesture begin/end (an AudioProcessorListener, as the VST3 layer is)
// and the host's bypass switch (a listener on the bypass parameter).
class HostRecorder : private juce::AudioProcessorListener, private juce::AudioProcessorParameter::Listener
{
public:
    enum class Kind
    {
        change,        // index, normalised value
        gestureBegin,  // index
        gestureEnd,    // index
        bypass,        // normalised value of the bypass parameter
        bypassGesture, // value 1 at begin, 0 at end
        processorChanged,
    };
    struct Event
    {
        Kind kind;
        int index;
        float value;
    };

    explicit HostRecorder(juce::AudioProcessor& processor);
    ~HostRecorder() override;

    std::vector<Event> Events() const;
    // "change 23 0.25", "begin 23", "end 23", "bypass 1", "bypass begin", "changed".
    std::vector<std::string> Describe() const;
    int Count(Kind kind, int index = -1) const;
    void Clear();

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;
    void parameterValueChanged(int, float value) override;
    void parameterGestureChanged(int, bool starting) override;
    void Add(Kind kind, int index, float value);

    juce::AudioProcessor& processor;
    juce::AudioProcessorParameter* bypassParameter;
    mutable std::mutex mutex;  // the host may hear changes from the audio thread
    std::vector<Event> events;
};

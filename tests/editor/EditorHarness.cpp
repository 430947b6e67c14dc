/*
 * Plays the user on one side of an editor and the host on the other. Mouse gestures are built from
 * SendMouse, which stamps each event with a simulated clock, hands it to the window's peer and
 * then pumps the message loop; the wheel and keys go to the peer directly. A press leaves its
 * buttons and keys in the window object for the drags and the release that follow, so the calls
 * must come in that order. Waiting is done by pumping, because a blocked message thread would also
 * hold up the event waited for. The recorder collects callbacks under a lock and reports from
 * copies.
 */
#include "EditorHarness.h"

#include <gtest/gtest.h>

#include "ProcessorRig.h"
#include "ProductInfo.h"

namespace
{
// Longer than JUCE's double-click time, so separate clicks never pair up.
constexpr juce::int64 kSeparateGestureMs = 1000;
// Between the two clicks of a double click, and between the events of one gesture.
constexpr juce::int64 kWithinGestureMs = 20;
}  // namespace

// ---------------------------------------------------------------- message loop

void PumpMessages(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The condition is tested before the first pump, so one that already holds costs no time, and once
// more at the deadline, so a change made by the last 5 ms slice still counts.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const juce::uint32 end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!done())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return done();
        PumpMessages(5);
    }
    return true;
}

// ---------------------------------------------------------------- processor and images

std::unique_ptr<Cd6Processor> MakePreparedProcessor(double rate, int block)
{
    auto processor = MakeProcessor();
    Prepare(*processor, rate, block);
    return processor;
}

juce::File BuiltGuiImages() { return juce::File(CALDRINE_EDITOR_TEST_GUI_IMAGES); }

juce::File BuiltTestModeGuiImages() { return juce::File(CALDRINE_EDITOR_TEST_GUI_TESTMODE_IMAGES); }

// The setter returns the override it replaces, so nested objects put the folders back in reverse
// order as they are destroyed.
ScopedGuiImageFolder::ScopedGuiImageFolder(const juce::File& folder) : previous(setGuiImageFolderOverride(folder)) {}

ScopedGuiImageFolder::~ScopedGuiImageFolder() { setGuiImageFolderOverride(previous); }

// ---------------------------------------------------------------- snapshots

juce::File TestOutputFolder()
{
    const juce::File folder(CALDRINE_EDITOR_TEST_OUTPUT);
    folder.createDirectory();
    return folder;
}

juce::Image RenderComponent(juce::Component& component, float scale)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, scale);
}

juce::File SavePng(const juce::Image& image, const juce::String& name)
{
    const juce::File file = TestOutputFolder().getChildFile(name.endsWith(".png") ? name : name + ".png");
    // A JUCE file stream opens an existing file at its end, so without the delete a second run
    // would append its PNG behind the old one.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    // A failed write marks the test as failed but does not stop it; the file is returned either
    // way.
    if (!out.openedOk() || !png.writeImageToStream(image, out))
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
    return file;
}

// ---------------------------------------------------------------- a real window

DesktopWindow::DesktopWindow(juce::Component& c, juce::Point<int> topLeft)
    : content(c), alive(&c), clock(juce::Time::currentTimeMillis())
{
    // The position is set before the window exists, so it opens there instead of moving after it
    // is shown.
    content.setTopLeftPosition(topLeft);
    content.addToDesktop(0);
    content.setVisible(true);
    content.toFront(false);
    WaitUntilShownAndFocused();
}

DesktopWindow::DesktopWindow(juce::Component& window, Adopt)
    : content(window), alive(&window), adopted(true), clock(juce::Time::currentTimeMillis())
{
    WaitUntilShownAndFocused();
}

void DesktopWindow::WaitUntilShownAndFocused()
{
    if (!PumpUntil([this] { return IsShown(); }))
        ADD_FAILURE() << "the window did not show";
    // A window manager activates a window the user opens; without one the test
    // does. JUCE shows tooltips and takes keys only while its process is active.
    if (!Focus())
        ADD_FAILURE() << "the window did not get the keyboard focus";
    PumpMessages(20);  // the first expose and paint
}

DesktopWindow::~DesktopWindow()
{
    // An adopted window may have deleted itself, and then content refers to a dead object; only
    // the safe pointer may be looked at.
    if (alive == nullptr)
        return;
    // JUCE's mouse state outlives this window, so a button left down by a test that ended in
    // mid-gesture would carry over into the next one.
    if (held.isAnyMouseButtonDown())
        ReleaseMouse(last);
    LeaveWindow();
    if (!adopted)
        content.removeFromDesktop();
    PumpMessages(10);
}

juce::ComponentPeer& DesktopWindow::Peer() const
{
    // The component must be on the desktop when this is called, since only then does it have a
    // peer.
    juce::ComponentPeer* peer = content.getPeer();
    jassert(peer != nullptr);
    return *peer;
}

bool DesktopWindow::IsShown() const
{
    if (alive == nullptr)
        return false;
    const juce::ComponentPeer* peer = content.getPeer();
    return peer != nullptr && content.isShowing() && !peer->isMinimised();
}

bool DesktopWindow::Focus()
{
    // The window system grants the focus asynchronously, so the result shows only after messages
    // have been pumped.
    Peer().grabFocus();
    return PumpUntil([this] { return Peer().isFocused(); }, 2000);
}

juce::Point<float> DesktopWindow::ToPeer(juce::Point<float> p) const
{
    // Peers work in physical pixels; components in pixels before JUCE's global scale.
    const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    // For example, a point at (50, 45) on the desktop with a global scale of 1.5 becomes (75,
    // 67.5), which the peer then makes relative to its own origin.
    return Peer().globalToLocal(content.localPointToGlobal(p) * scale);
}

void DesktopWindow::SendMouse(juce::Point<float> p, juce::ModifierKeys mods, juce::int64 gapMs)
{
    if (alive == nullptr)
        return;
    // Time moves on by at least the gap but never lags behind the real clock: from 1000 with a gap
    // of 20 the event gets 1020, or 1300 if that is the real time by now.
    clock = std::max(clock + gapMs, juce::Time::currentTimeMillis());
    last = p;
    // What JUCE reads while the event is handled (e.g. a shift-drag).
    juce::ModifierKeys::currentModifiers = mods;
    Peer().handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, ToPeer(p), mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            clock);
    // Lets work posted by the event run before the next one. That work may delete an adopted
    // window, which is why each call checks alive again.
    PumpMessages(1);
}

void DesktopWindow::MoveMouse(juce::Point<float> p)
{
    // With a button held the move carries the press's modifiers, so JUCE treats it as a drag.
    SendMouse(p, held.isAnyMouseButtonDown() ? pressMods : juce::ModifierKeys(), kWithinGestureMs);
}

void DesktopWindow::PressMouse(juce::Point<float> p, juce::ModifierKeys mods)
{
    MoveMouse(p);  // enter first, as a real pointer does
    // Modifiers that name no button, such as shift alone, get the left button added and keep their
    // keys; a right-button press stays as given.
    pressMods = mods.isAnyMouseButtonDown() ? mods : mods.withFlags(juce::ModifierKeys::leftButtonModifier);
    held = pressMods;
    SendMouse(p, pressMods, kWithinGestureMs);
}

// Belongs between a press and its release: pressMods keeps its buttons after the release, so a
// later call would still report them as down.
void DesktopWindow::DragMouse(juce::Point<float> p) { SendMouse(p, pressMods, kWithinGestureMs); }

void DesktopWindow::ReleaseMouse(juce::Point<float> p)
{
    held = {};
    // JUCE sees a release as an event without buttons; shift and other keys of the press stay on
    // it.
    SendMouse(p, pressMods.withoutMouseButtons(), kWithinGestureMs);
    juce::ModifierKeys::currentModifiers = {};
}

void DesktopWindow::Click(juce::Point<float> p, juce::ModifierKeys mods)
{
    // Puts more than a second of event time between this press and the last event, so two clicks
    // in a row are not taken for a double click.
    clock += kSeparateGestureMs;
    PressMouse(p, mods);
    ReleaseMouse(p);
}

void DesktopWindow::DoubleClick(juce::Point<float> p)
{
    Click(p);
    // Skips the long gap of Click: release, move and press add 20 ms each, so the second press can
    // follow the first by 60 ms.
    PressMouse(p, juce::ModifierKeys::leftButtonModifier);
    ReleaseMouse(p);
}

void DesktopWindow::Wheel(juce::Point<float> p, float deltaY)
{
    // The pointer is moved there first, so the component under it is the one that receives the
    // wheel.
    MoveMouse(p);
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    clock += kWithinGestureMs;
    Peer().handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, ToPeer(p), clock, wheel);
    PumpMessages(1);
}

void DesktopWindow::LeaveWindow()
{
    const auto outside = juce::Point<float>(-50.0f, -50.0f);
    SendMouse(outside, {}, kWithinGestureMs);
}

bool DesktopWindow::PressKey(const juce::KeyPress& key)
{
    if (alive == nullptr)
        return false;
    juce::ModifierKeys::currentModifiers = key.getModifiers();
    const bool used = Peer().handleKeyPress(key);
    juce::ModifierKeys::currentModifiers = {};
    PumpMessages(1);
    return used;
}

bool DesktopWindow::TypeText(const juce::String& text)
{
    bool used = true;
    for (const juce::juce_wchar c : text)
        used = PressKey(juce::KeyPress(static_cast<int>(c), {}, c)) && used;
    return used;
}

juce::Image DesktopWindow::Snapshot(float scale) const { return RenderComponent(content, scale); }

// ---------------------------------------------------------------- host recorder

HostRecorder::HostRecorder(juce::AudioProcessor& p) : processor(p), bypassParameter(p.getBypassParameter())
{
    processor.addListener(this);
    // A processor may have no bypass parameter; then no bypass events are recorded.
    if (bypassParameter != nullptr)
        bypassParameter->addListener(this);
}

HostRecorder::~HostRecorder()
{
    if (bypassParameter != nullptr)
        bypassParameter->removeListener(this);
    processor.removeListener(this);
}

void HostRecorder::Add(Kind kind, int index, float value)
{
    const std::lock_guard<std::mutex> hold(mutex);
    events.push_back({kind, index, value});
}

void HostRecorder::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value)
{
    Add(Kind::change, index, value);
}

void HostRecorder::audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&)
{
    Add(Kind::processorChanged, -1, 0.0f);
}

void HostRecorder::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    Add(Kind::gestureBegin, index, 0.0f);
}

void HostRecorder::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    Add(Kind::gestureEnd, index, 0.0f);
}

void HostRecorder::parameterValueChanged(int, float value) { Add(Kind::bypass, -1, value); }

void HostRecorder::parameterGestureChanged(int, bool starting) { Add(Kind::bypassGesture, -1, starting ? 1.0f : 0.0f); }

std::vector<HostRecorder::Event> HostRecorder::Events() const
{
    // The copy is made under the lock, so Describe and Count can walk it while another thread adds
    // events.
    const std::lock_guard<std::mutex> hold(mutex);
    return events;
}

std::vector<std::string> HostRecorder::Describe() const
{
    std::vector<std::string> lines;
    for (const Event& e : Events())
    {
        switch (e.kind)
        {
            case Kind::change:
                // juce::String writes 0.25 as "0.25", where std::to_string would give "0.250000".
                lines.push_back("change " + std::to_string(e.index) + " " + juce::String(e.value).toStdString());
                break;
            case Kind::gestureBegin: lines.push_back("begin " + std::to_string(e.index)); break;
            case Kind::gestureEnd: lines.push_back("end " + std::to_string(e.index)); break;
            case Kind::bypass: lines.push_back("bypass " + juce::String(e.value).toStdString()); break;
            case Kind::bypassGesture: lines.push_back(e.value > 0.5f ? "bypass begin" : "bypass end"); break;
            case Kind::processorChanged: lines.push_back("changed"); break;
        }
    }
    return lines;
}

int HostRecorder::Count(Kind kind, int index) const
{
    int n = 0;
    // A negative index matches every event of the kind. Bypass events are stored with index -1, so
    // asking for them with an index of 0 or more finds none.
    for (const Event& e : Events())
        if (e.kind == kind && (index < 0 || e.index == index))
            ++n;
    return n;
}

void HostRecorder::Clear()
{
    const std::lock_guard<std::mutex> hold(mutex);
    events.clear();
}

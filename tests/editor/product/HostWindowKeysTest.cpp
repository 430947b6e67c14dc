// Keys in a host's window, as a host on Linux meets them: the editor's window is
// put inside a window that another X client made, that client answers every
// click by taking the input focus for a focus window of its own, stamped with
// the click's time (what a toolkit does when the window manager tells it its
// window was clicked), and the pointer, buttons and keys are real server events
// (the X test extension, as xdotool sends them). Typed values must be taken
// whatever the order in which the server sees the two clients' focus requests;
// keys the editor does not use must reach the host's focus window; Return must
// press no button that was clicked before.
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "EditorRig.h"

namespace
{
// Here, where KeyPress is still JUCE's class.
bool PressReturn(DesktopWindow& w) { return w.PressKey(juce::KeyPress(juce::KeyPress::returnKey)); }
}  // namespace

// After every JUCE header: X defines KeyPress, None and more as macros.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
constexpr int kWaitMs = 5000;

// How the host answers a click.
enum class HostAnswer
{
    // Its toolkit takes the focus for its focus window, stamped with the click's time.
    focusWindow,
    // As under a window manager that focuses the clicked client's top-level
    // window itself and then sends it WM_TAKE_FOCUS, whose toolkit moves the
    // focus on to its focus window: the click puts the focus on the top-level
    // window (above the editor's, so keys follow the pointer into the editor),
    // and only WM_TAKE_FOCUS gets it to the focus window. The host opens with
    // the focus on its top-level window, as the window manager leaves it.
    topLevelThenToolkit,
};

// The host: a top-level window holding the editor's window, and an input-only
// focus window beside it that records the keys it gets. The client runs on a
// thread of its own with its own connection, as another process would.
class ForeignHostWindow
{
public:
    explicit ForeignHostWindow(int answerDelayMs, HostAnswer how = HostAnswer::focusWindow)
        : delayMs(answerDelayMs), answer(how)
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        const int screen = DefaultScreen(display);
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;  // placed where asked: no window manager runs
        attributes.background_pixel = BlackPixel(display, screen);
        top = XCreateWindow(display, RootWindow(display, screen), kLeft, kTop, 720, 580, 0, CopyFromParent, InputOutput,
                            CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        focusChild = XCreateWindow(display, top, 0, 0, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, nullptr);
        XSelectInput(display, focusChild, KeyPressMask);
        // A click anywhere in the window, the editor's included, comes here first
        // and the pointer waits, as under a window manager that focuses on click.
        XGrabButton(display, AnyButton, AnyModifier, top, False, ButtonPressMask, GrabModeSync, GrabModeAsync, None,
                    None);
        protocols = XInternAtom(display, "WM_PROTOCOLS", False);
        takeFocus = XInternAtom(display, "WM_TAKE_FOCUS", False);
        if (answer == HostAnswer::topLevelThenToolkit)
            XSetWMProtocols(display, top, &takeFocus, 1);
        XMapWindow(display, focusChild);
        XMapRaised(display, top);
        XSync(display, False);
        XWindowAttributes state {};
        for (int i = 0; i < 500 && (XGetWindowAttributes(display, top, &state), state.map_state != IsViewable); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        XSetInputFocus(display, answer == HostAnswer::topLevelThenToolkit ? top : focusChild, RevertToParent,
                       CurrentTime);
        XSync(display, False);
        thread = std::thread([this] { Run(); });
    }

    ~ForeignHostWindow()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (display != nullptr)
            XCloseDisplay(display);
    }

    bool IsOpen() const { return display != nullptr && top != 0; }
    ::Window Top() const { return top; }
    ::Window FocusChild() const { return focusChild; }
    int Answered() const { return answered.load(); }
    int TakeFocusMessages() const { return takeFocusMessages.load(); }
    int KeysOf(KeySym sym) const
    {
        const std::lock_guard<std::mutex> hold(mutex);
        return static_cast<int>(std::count(keys.begin(), keys.end(), sym));
    }

    static constexpr int kLeft = 60;
    static constexpr int kTop = 40;

private:
    void Run()
    {
        while (!stop)
        {
            if (XPending(display) == 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ButtonPress)
            {
                // The press goes on to the window under the pointer first; the
                // focus request follows it, so it races the editor's own.
                const Time time = event.xbutton.time;
                XAllowEvents(display, ReplayPointer, time);
                XFlush(display);
                if (delayMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                XSetInputFocus(display, answer == HostAnswer::topLevelThenToolkit ? top : focusChild, RevertToParent,
                               time);
                XSync(display, False);
                ++answered;
            }
            else if (event.type == ClientMessage && event.xclient.message_type == protocols &&
                     static_cast<Atom>(event.xclient.data.l[0]) == takeFocus)
            {
                // The toolkit's answer: its focus window, at the message's time.
                XSetInputFocus(display, focusChild, RevertToParent, static_cast<Time>(event.xclient.data.l[1]));
                XSync(display, False);
                ++takeFocusMessages;
            }
            else if (event.type == KeyPress)
            {
                const std::lock_guard<std::mutex> hold(mutex);
                keys.push_back(XLookupKeysym(&event.xkey, 0));
            }
        }
    }

    const int delayMs;
    const HostAnswer answer;
    Atom protocols = 0;
    Atom takeFocus = 0;
    Display* display = nullptr;
    ::Window top = 0;
    ::Window focusChild = 0;
    std::thread thread;
    std::atomic<bool> stop { false };
    std::atomic<int> answered { 0 };
    std::atomic<int> takeFocusMessages { 0 };
    mutable std::mutex mutex;
    std::vector<KeySym> keys;
};

// The editor attached to the host's window, driven by real server events.
class HostWindowKeys
{
public:
    explicit HostWindowKeys(int answerDelayMs, HostAnswer how = HostAnswer::focusWindow)
        : host(answerDelayMs, how), rig(false)
    {
        x = XOpenDisplay(nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (x == nullptr || !host.IsOpen() || !XTestQueryExtension(x, &event, &error, &major, &minor))
        {
            ADD_FAILURE() << "no X display with the test extension";
            return;
        }
        Cd6Editor& ed = *rig.editor;
        ed.setTopLeftPosition(10, 10);
        ed.addToDesktop(0, reinterpret_cast<void*>(host.Top()));
        ed.setVisible(true);
        ready = PumpUntil(
            [this] {
                XWindowAttributes state {};
                return rig.editor->getPeer() != nullptr && XGetWindowAttributes(x, Ours(), &state) != 0 &&
                       state.map_state == IsViewable;
            },
            kWaitMs);
        EXPECT_TRUE(ready) << "the editor's window did not show in the host's";
        PumpMessages(50);
    }

    ~HostWindowKeys()
    {
        if (x != nullptr)
        {
            // Away from both windows, so the next test starts from nothing.
            XTestFakeMotionEvent(x, -1, DisplayWidth(x, DefaultScreen(x)) - 1, DisplayHeight(x, DefaultScreen(x)) - 1,
                                 CurrentTime);
            XSync(x, False);
        }
        if (rig.editor != nullptr && rig.editor->isOnDesktop())
            rig.editor->removeFromDesktop();
        PumpMessages(20);
        if (x != nullptr)
            XCloseDisplay(x);
    }

    ::Window Ours() const { return reinterpret_cast<::Window>(rig.editor->getPeer()->getNativeHandle()); }
    ::Window FocusHolder() const
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(x, &focus, &revert);
        return focus;
    }
    bool FocusComesTo(::Window w) const
    {
        return PumpUntil([this, w] { return FocusHolder() == w; }, kWaitMs);
    }

    // A click on c (a component of the editor), at fraction fx of its width.
    void Click(const juce::Component& c, float fx = 0.5f)
    {
        juce::Point<int> at =
            rig.editor->getLocalPoint(&c, juce::Point<int>(juce::roundToInt(c.getWidth() * fx), c.getHeight() / 2));
        int rootX = 0, rootY = 0;
        ::Window child = 0;
        XTranslateCoordinates(x, Ours(), DefaultRootWindow(x), at.x, at.y, &rootX, &rootY, &child);
        const int before = host.Answered();
        XTestFakeMotionEvent(x, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
        EXPECT_TRUE(PumpUntil([&] { return host.Answered() > before; }, kWaitMs)) << "the host saw no click";
        PumpMessages(5);
    }

    void Key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(x, sym);
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        XSync(x, False);
    }

    // Types digits into the field: they must show in it.
    void Type(ZtEditText& field, const char* digits)
    {
        for (const char* d = digits; *d != 0; ++d)
            Key(XK_0 + (*d - '0'));
        EXPECT_TRUE(PumpUntil([&] { return field.getText() == digits; }, kWaitMs))
            << "typed " << digits << ", the field shows " << field.getText();
    }

    // A click at the end of the field's text, its text wiped with Backspace.
    void StartEdit(ZtEditText& field)
    {
        Click(field, 0.95f);
        ASSERT_TRUE(PumpUntil([&] { return field.isEditing(); }, kWaitMs));
        // Whoever asked last, the editor's window ends up with the focus.
        ASSERT_TRUE(FocusComesTo(Ours())) << "the host's focus window kept the focus";
        for (int i = 0; i < 16; ++i)
            Key(XK_BackSpace);
        ASSERT_TRUE(PumpUntil([&] { return field.getText().isEmpty(); }, kWaitMs)) << field.getText();
    }

    ForeignHostWindow host;
    EditorInstance rig;
    Display* x = nullptr;
    bool ready = false;
};

ZtEditText& Field(EditorInstance& rig, int param) { return *rig.editor->getValueField(Cd6Editor::findKnobRow(param)); }

juce::String Text(EditorInstance& rig, int param)
{
    return rig.Param(param).getTextWithUnits(rig.Param(param).getValue());
}
}  // namespace

TEST(HostWindowKeys, TypedValuesAreTakenWhateverTheOrderOfTheFocusRequests)
{
    // How long the host takes to answer a click, and what the user did before
    // typing: each try starts right after a Return, or right after a click on a
    // button of the menu bar (the editor's window had the focus both times).
    const struct
    {
        int delay;
        HostAnswer how;
    } hosts[] = {
        { 0, HostAnswer::focusWindow },          { 2, HostAnswer::focusWindow },
        { 20, HostAnswer::focusWindow },         { 0, HostAnswer::topLevelThenToolkit },
        { 20, HostAnswer::topLevelThenToolkit },
    };
    for (const auto& h : hosts)
    {
        const int delay = h.delay;
        SCOPED_TRACE("host answers after " + std::to_string(delay) + " ms" +
                     (h.how == HostAnswer::topLevelThenToolkit ? ", on its top-level window" : ""));
        HostWindowKeys t(delay, h.how);
        ASSERT_TRUE(t.ready);
        EditorInstance& rig = t.rig;
        ZtEditText& wet = Field(rig, kCdWetDelay);
        const char* values[] = { "60", "45", "70", "35" };
        int n = 0;
        for (const char* v : values)
        {
            SCOPED_TRACE(std::string("try ") + v);
            if (n++ % 2 == 1)
                t.Click(rig.editor->getMenuBar().getButton(ZtPluginMenuBar::kARow));
            t.StartEdit(wet);
            t.Type(wet, v);
            t.Key(XK_Return);
            ASSERT_TRUE(PumpUntil([&] { return !wet.isEditing(); }, kWaitMs));
            EXPECT_NEAR(rig.processor->getParamPlainValue(kCdWetDelay), juce::String(v).getFloatValue(), 1e-3f);
            EXPECT_EQ(wet.getText(), Text(rig, kCdWetDelay));
            // The edit is over: the host's focus window has the focus again, and
            // Space reaches it.
            EXPECT_TRUE(t.FocusComesTo(t.host.FocusChild()));
            const int spaces = t.host.KeysOf(XK_space);
            t.Key(XK_space);
            EXPECT_TRUE(PumpUntil([&] { return t.host.KeysOf(XK_space) == spaces + 1; }, kWaitMs))
                << "Space did not reach the host";
        }
    }
}

TEST(HostWindowKeys, EscapeTabAndSpaceWhileAFieldIsEdited)
{
    HostWindowKeys t(2);
    ASSERT_TRUE(t.ready);
    EditorInstance& rig = t.rig;
    ZtEditText& decay = Field(rig, kCdLateDecay);
    {
        SCOPED_TRACE("Escape commits like Return and gives the focus back");
        t.StartEdit(decay);
        t.Type(decay, "4");
        t.Key(XK_Escape);
        ASSERT_TRUE(PumpUntil([&] { return !decay.isEditing(); }, kWaitMs));
        EXPECT_NEAR(rig.processor->getParamPlainValue(kCdLateDecay), 4.0f, 1e-4f);
        EXPECT_TRUE(t.FocusComesTo(t.host.FocusChild()));
    }
    {
        SCOPED_TRACE("Tab commits and the next field takes the keys");
        t.StartEdit(decay);
        t.Type(decay, "3");
        ZtEditText& next = *rig.editor->getValueField(Cd6Editor::findKnobRow(kCdLateDecay) + 1);
        const int nextParam = next.getParameterIndex();
        t.Key(XK_Tab);
        ASSERT_TRUE(PumpUntil([&] { return next.isEditing() && !decay.isEditing(); }, kWaitMs));
        EXPECT_NEAR(rig.processor->getParamPlainValue(kCdLateDecay), 3.0f, 1e-4f);
        EXPECT_EQ(t.FocusHolder(), t.Ours()) << "the edit goes on in the next field";
        // Tab selected the whole text: the digit replaces it.
        t.Key(XK_1);
        ASSERT_TRUE(PumpUntil([&] { return next.getText() == "1"; }, kWaitMs)) << next.getText();
        t.Key(XK_Return);
        ASSERT_TRUE(PumpUntil([&] { return !next.isEditing(); }, kWaitMs));
        EXPECT_EQ(next.getText(), Text(rig, nextParam));
        EXPECT_NE(next.getText(), "1");
        EXPECT_TRUE(t.FocusComesTo(t.host.FocusChild()));
    }
    {
        SCOPED_TRACE("Space while editing stays in the field");
        t.StartEdit(decay);
        t.Type(decay, "2");
        const int spaces = t.host.KeysOf(XK_space);
        t.Key(XK_space);
        ASSERT_TRUE(PumpUntil([&] { return decay.getText() == "2 "; }, kWaitMs)) << decay.getText();
        t.Key(XK_Return);
        ASSERT_TRUE(PumpUntil([&] { return !decay.isEditing(); }, kWaitMs));
        EXPECT_NEAR(rig.processor->getParamPlainValue(kCdLateDecay), 2.0f, 1e-4f);
        EXPECT_EQ(t.host.KeysOf(XK_space), spaces) << "the host got a Space typed into the field";
    }
    {
        SCOPED_TRACE("a click elsewhere in the host ends the edit, nothing committed");
        const float before = rig.Param(kCdLateDecay).getValue();
        t.StartEdit(decay);
        t.Type(decay, "9");
        // Below the editor, in the host's own part of the window.
        const int spaces = t.host.KeysOf(XK_space);
        XTestFakeMotionEvent(t.x, -1, ForeignHostWindow::kLeft + 300, ForeignHostWindow::kTop + 560, CurrentTime);
        const int answered = t.host.Answered();
        XTestFakeButtonEvent(t.x, 1, True, CurrentTime);
        XTestFakeButtonEvent(t.x, 1, False, CurrentTime);
        XSync(t.x, False);
        ASSERT_TRUE(PumpUntil([&] { return t.host.Answered() > answered; }, kWaitMs));
        EXPECT_TRUE(PumpUntil([&] { return !decay.isEditing(); }, kWaitMs));
        EXPECT_TRUE(t.FocusComesTo(t.host.FocusChild())) << "the editor took the focus back from the host";
        EXPECT_EQ(rig.Param(kCdLateDecay).getValue(), before);
        EXPECT_EQ(decay.getText(), Text(rig, kCdLateDecay));
        t.Key(XK_space);
        EXPECT_TRUE(PumpUntil([&] { return t.host.KeysOf(XK_space) == spaces + 1; }, kWaitMs));
    }
}

TEST(HostWindowKeys, ReturnAfterAClickOnAMenuBarButtonPressesNothing)
{
    for (const HostAnswer how : { HostAnswer::focusWindow, HostAnswer::topLevelThenToolkit })
    {
        SCOPED_TRACE(how == HostAnswer::topLevelThenToolkit ? "the host focuses its top-level window"
                                                            : "the host focuses its focus window");
        HostWindowKeys t(2, how);
        ASSERT_TRUE(t.ready);
        EditorInstance& rig = t.rig;
        ZtPluginMenuBar& bar = rig.editor->getMenuBar();
        // The first bank on a preset of its middle, so that Previous and Next both move it.
        bar.presetMenuCallback(4);
        rig.editor->timerCallback();
        bar.timerCallback();
        const auto snapshot = [&] {
            juce::MemoryBlock state;
            rig.processor->getStateInformation(state);
            juce::String toggles;
            for (int row = 0; row < ZtPluginMenuBar::kRowCount; ++row)
                if (row != ZtPluginMenuBar::kNameRow)
                    toggles << (bar.getButton(row).getToggleState() ? "1" : "0");
            return state.toBase64Encoding() + " " + toggles + " " +
                   juce::String(rig.editor->getPresetBank().GetCurIndex()) + " " + bar.getNameLabel().getText();
        };
        const int rows[] = { ZtPluginMenuBar::kBypassRow, ZtPluginMenuBar::kUndoRow,   ZtPluginMenuBar::kCopyRow,
                             ZtPluginMenuBar::kARow,      ZtPluginMenuBar::kBRow,      ZtPluginMenuBar::kPrevRow,
                             ZtPluginMenuBar::kNextRow,   ZtPluginMenuBar::kPresetRow, ZtPluginMenuBar::kToolsRow };
        for (const int row : rows)
        {
            SCOPED_TRACE("menu bar row " + std::to_string(row));
            t.Click(bar.getButton(row));
            // The preset and tools buttons open their menu; it is closed unchosen.
            juce::PopupMenu::dismissAllActiveMenus();
            PumpMessages(20);
            rig.editor->timerCallback();
            bar.timerCallback();
            EXPECT_TRUE(t.FocusComesTo(t.host.FocusChild())) << "the editor kept the focus after a click on a button";
            EXPECT_FALSE(bar.getButton(row).hasKeyboardFocus(true));
            const juce::String before = snapshot();
            const int returns = t.host.KeysOf(XK_Return);
            t.Key(XK_Return);
            t.Key(XK_Return);
            EXPECT_TRUE(PumpUntil([&] { return t.host.KeysOf(XK_Return) == returns + 2; }, kWaitMs))
                << "Return did not reach the host";
            PumpMessages(20);
            rig.editor->timerCallback();
            bar.timerCallback();
            EXPECT_EQ(snapshot(), before) << "Return pressed something";
        }
    }
}

TEST(HostWindowKeys, ThePointerComingInWhileTheHostsTopLevelHasTheFocusKeepsKeysWithTheHost)
{
    // The window manager left the focus on the host's top-level window; the
    // pointer moves onto the editor (keys would follow it in) and Space is pressed.
    HostWindowKeys t(2, HostAnswer::topLevelThenToolkit);
    ASSERT_TRUE(t.ready);
    ASSERT_EQ(t.FocusHolder(), t.host.Top());
    const juce::Rectangle<int> panel = t.rig.editor->getLocalBounds();
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(t.x, t.Ours(), DefaultRootWindow(t.x), panel.getCentreX(), panel.getCentreY(), &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(t.x, -1, rootX, rootY, CurrentTime);
    XSync(t.x, False);
    EXPECT_TRUE(t.FocusComesTo(t.host.FocusChild())) << "the focus stayed above the editor";
    EXPECT_GE(t.host.TakeFocusMessages(), 1);
    const int spaces = t.host.KeysOf(XK_space);
    t.Key(XK_space);
    EXPECT_TRUE(PumpUntil([&] { return t.host.KeysOf(XK_space) == spaces + 1; }, kWaitMs))
        << "Space did not reach the host";
}


TEST(HostWindowKeys, AFocusShuffleFromTheWindowSystemLosesNoTypedKey)
{
    // The editor's own window (the test harness's), a field clicked into, and
    // then the focus taken away by another client for a window of its own while
    // the pointer stays over the field: what the server does when a host's
    // request arrives after the click's. The keys typed next are the field's.
    EditorInstance rig;
    Cd6Editor& ed = *rig.editor;
    ZtEditText& field = Field(rig, kCdLateDecay);
    rig.window->Click(field.getBounds().getCentre().toFloat());
    ASSERT_TRUE(field.isEditing());
    PumpMessages(20);

    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    const ::Window elsewhere = XCreateWindow(other, DefaultRootWindow(other), 0, 0, 8, 8, 0, CopyFromParent,
                                             InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapRaised(other, elsewhere);
    XSync(other, False);
    ASSERT_TRUE(PumpUntil([&] {
        XWindowAttributes state {};
        return XGetWindowAttributes(other, elsewhere, &state) != 0 && state.map_state == IsViewable;
    }));
    const auto ours = reinterpret_cast<::Window>(ed.getPeer()->getNativeHandle());
    XSetInputFocus(other, elsewhere, RevertToParent, CurrentTime);
    XSync(other, False);
    // Until the toolkit has seen its window lose the focus, or the window has it
    // back (no one but the editor takes it back).
    EXPECT_TRUE(PumpUntil(
        [&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(other, &focus, &revert);
            return !field.hasKeyboardFocus(false) || focus == ours;
        },
        kWaitMs));

    rig.recorder->Clear();
    field.selectAll();
    rig.window->TypeText("4");
    PressReturn(*rig.window);
    EXPECT_NEAR(rig.processor->getParamPlainValue(kCdLateDecay), 4.0f, 1e-4f);
    EXPECT_EQ(rig.recorder->Count(HostRecorder::Kind::change, kCdLateDecay), 1);
    EXPECT_FALSE(field.isEditing());
    ed.timerCallback();

    XDestroyWindow(other, elsewhere);
    XCloseDisplay(other);
}

#include "ZtEditor.h"

#include <vector>

#include "PlatInputFocus.h"
#include "ToolkitRequests.h"
#include "ZtParameter.h"
#include "ZtProcessor.h"
#include "framework/ZtLog.h"

namespace
{
constexpr char kTag[] = "ZtEditor";
// A tip shows as soon as the mouse rests on a control.
constexpr int kTooltipDelayMs = 0;

// One tooltip window per process, shared by the editors of every plug-in instance
// in the host. The spin lock guards the pointer and the count: hosts may open and
// close editors of several instances in one process.
struct SharedTooltip
{
    juce::SpinLock lock;
    juce::TooltipWindow* window = nullptr;  // owned here
    int32_t editors = 0;
};

SharedTooltip& Shared()
{
    static SharedTooltip shared;
    return shared;
}
}  // namespace

juce::Component* ZtKeyboardFocusTraverser::getDefaultComponent(juce::Component*) { return nullptr; }

ZtEditor::ZtEditor(ZtProcessor& processor) : juce::AudioProcessorEditor(processor), ztProcessor(&processor)
{
    SharedTooltip& shared = Shared();
    {
        const juce::SpinLock::ScopedLockType hold(shared.lock);
        if (++shared.editors == 1)
            shared.window = new juce::TooltipWindow(nullptr);
        tooltipWindow = shared.window;
    }
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "ZtEditor constructor");
    tooltipWindow->setMillisecondsBeforeTipAppears(kTooltipDelayMs);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
    addMouseListener(&clickWatcher, true);
}

ZtEditor::~ZtEditor()
{
    removeMouseListener(&clickWatcher);
    if (editingEntry != nullptr && inputFocus != nullptr)
    {
        FlushToolkitRequests();
        inputFocus->GiveBack();
    }
    editingEntry = nullptr;
    detachInputFocus();
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "~ZtEditor");
    SharedTooltip& shared = Shared();
    juce::TooltipWindow* last = nullptr;
    {
        const juce::SpinLock::ScopedLockType hold(shared.lock);
        if (--shared.editors == 0)
        {
            last = shared.window;
            shared.window = nullptr;
        }
    }
    tooltipWindow = nullptr;
    // Deleted once the lock is free: taking a window off the desktop runs JUCE's
    // desktop and focus code, which must not run while another editor spins.
    delete last;
}

std::unique_ptr<juce::ComponentTraverser> ZtEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<ZtKeyboardFocusTraverser>();
}

// ---------------------------------------------------------------- keys and input focus

void ZtEditor::keepKeyboardFocusForTextEntries()
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    std::vector<juce::Component*> pending { this };
    while (!pending.empty())
    {
        juce::Component* c = pending.back();
        pending.pop_back();
        for (juce::Component* child : c->getChildren())
        {
            if (dynamic_cast<ZtTextEntry*>(child) == nullptr)
            {
                child->setWantsKeyboardFocus(false);
                child->setMouseClickGrabsKeyboardFocus(false);
            }
            pending.push_back(child);
        }
    }
}

void ZtEditor::textEntryStarted(ZtTextEntry& entry)
{
    ZtTextEntry* const previous = editingEntry;
    editingEntry = &entry;
    if (previous != nullptr && previous != &entry)
        previous->leaveEditing();
    attachInputFocus();
    takeInputFocus();
}

void ZtEditor::textEntryEnded(ZtTextEntry& entry)
{
    if (editingEntry != &entry)
        return;
    editingEntry = nullptr;
    giveInputFocusBack();
}

bool ZtEditor::keyPressed(const juce::KeyPress& key) { return editingEntry != nullptr && editingEntry->typeKey(key); }

void ZtEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    attachInputFocus();
}

void ZtEditor::attachInputFocus()
{
    juce::ComponentPeer* peer = getPeer();
    const auto window = peer != nullptr ? reinterpret_cast<uintptr_t>(peer->getNativeHandle()) : 0;
    if (inputFocus != nullptr && inputFocus->GetWindow() == window)
        return;
    detachInputFocus();
    if (window == 0)
        return;
#if JUCE_LINUX || JUCE_BSD
    inputFocus = std::make_unique<PlatInputFocus>(window);
    if (!inputFocus->IsOpen())
    {
        inputFocus.reset();
        return;
    }
    juce::LinuxEventLoop::registerFdCallback(inputFocus->GetEventFd(), [this](int) { inputFocusEvents(); });
#endif
}

void ZtEditor::detachInputFocus()
{
    if (inputFocus == nullptr)
        return;
#if JUCE_LINUX || JUCE_BSD
    juce::LinuxEventLoop::unregisterFdCallback(inputFocus->GetEventFd());
#endif
    inputFocus.reset();
}

void ZtEditor::inputFocusEvents()
{
    if (inputFocus == nullptr)
        return;
    const int seen = inputFocus->ReadEvents();
    if ((seen & PlatInputFocus::kLostFocus) != 0)
        editWindowLostFocus();
    // The host (or its window manager) put the focus on a window holding ours
    // while the pointer is over the editor: keys would come here and be lost.
    if ((seen & PlatInputFocus::kFocusAbove) != 0 && editingEntry == nullptr)
        giveInputFocusBack();
}

void ZtEditor::editWindowLostFocus()
{
    if (editingEntry == nullptr || (inputFocus != nullptr && inputFocus->HoldsFocus()))
        return;
    // With the pointer still over the editor it was the host answering the click
    // into the entry, or a shuffle of the window system's: the edit goes on. With
    // the pointer elsewhere the user went on in the host: the edit ends.
    if (inputFocus != nullptr && isMouseOverEditor())
        takeInputFocus();
    else
        editingEntry->leaveEditing();
}

void ZtEditor::takeInputFocus() { requestInputFocus(true); }

void ZtEditor::giveInputFocusBack() { requestInputFocus(false); }

void ZtEditor::requestInputFocus(bool take)
{
    if (inputFocus == nullptr)
        return;
    FlushToolkitRequests();
    if (take)
        inputFocus->Take();
    else
        inputFocus->GiveBack();
    afterInputFocusRequest();
}

void ZtEditor::noteInputFocusHolder()
{
    if (inputFocus == nullptr)
        return;
    inputFocus->NoteHolder();
    afterInputFocusRequest();
}

void ZtEditor::afterInputFocusRequest()
{
    if (inputFocus == nullptr || !inputFocus->HasQueuedEvents())
        return;
    juce::Component::SafePointer<ZtEditor> self(this);
    juce::MessageManager::callAsync([self] {
        if (self != nullptr)
            self->inputFocusEvents();
    });
}

bool ZtEditor::isMouseOverEditor() const
{
    const juce::Component* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    return under != nullptr && (under == this || isParentOf(under));
}

void ZtEditor::ClickWatcher::mouseEnter(const juce::MouseEvent&)
{
    editor.attachInputFocus();
    if (editor.editingEntry == nullptr)
    {
        editor.noteInputFocusHolder();
        // With the focus on a window holding ours, keys follow the pointer in.
        editor.giveInputFocusBack();
    }
}

void ZtEditor::ClickWatcher::mouseDown(const juce::MouseEvent& e)
{
    // The clicked component has handled the press already: an entry clicked into
    // is being edited by now.
    auto* clicked = dynamic_cast<ZtTextEntry*>(e.eventComponent);
    if (editor.editingEntry != nullptr && editor.editingEntry != clicked)
        editor.editingEntry->leaveEditing();
    editor.attachInputFocus();
    // The toolkit takes the focus for its window on every press it handles.
    if (editor.editingEntry == nullptr)
        editor.giveInputFocusBack();
}

// ---------------------------------------------------------------- hooks

void ZtEditor::applyPresetValue(int index, float plainValue)
{
    if (index >= ztProcessor->getNumParams())
        return;
    if (ZtParameter* param = ztProcessor->getParameter(index))
        param->setPlainValueNotifyingHost(plainValue);
}

void ZtEditor::setKnobDragMode(int) {}

void ZtEditor::setShowValuePopups(bool) {}

void ZtEditor::setInterfaceScale(int percent)
{
    const float scale = static_cast<float>(percent) / 100.0f;
    juce::Desktop& desktop = juce::Desktop::getInstance();
    if (desktop.getGlobalScaleFactor() != scale)
        desktop.setGlobalScaleFactor(scale);
    applyStoredSize();
}

void ZtEditor::setMeterUpdateMsec(int) {}

void ZtEditor::presetApplied(bool) {}

void ZtEditor::resetPeaks(int) {}

void ZtEditor::backgroundClicked() {}

void ZtEditor::applyPreferences()
{
    // The processor's getters read the file and apply each key's default and range.
    setKnobDragMode(ztProcessor->getKnobDragModeSetting());
    setShowValuePopups(ztProcessor->getShowValuePopupsSetting());
    // A hand-edited file may hold any percentage. Above the largest scale the
    // preferences offer, the window soon outgrows what the X server can allocate,
    // and its error ends the host process: the largest offered scale applies.
    const juce::Array<int> offered = ztProcessor->getInterfaceScales();
    int scale = ztProcessor->getInterfaceScaleSetting();
    if (!offered.isEmpty())
        scale = juce::jmin(scale, offered.getLast());
    setInterfaceScale(scale);
    setMeterUpdateMsec(ztProcessor->getMeterUpdateMsecSetting());
    LogLevel = ztProcessor->getLogLevelSetting();
}

void ZtEditor::setDefaultSize()
{
    storedWidth = kDefaultWidth;
    storedHeight = kDefaultHeight;
    applyStoredSize();
}

void ZtEditor::applyStoredSize() { setBounds(getX(), getY(), storedWidth, storedHeight); }

juce::AudioProcessorParameter* ZtEditor::getParameter(int index) const
{
    const auto& list = ztProcessor->getParameters();
    return index >= 0 && index < list.size() ? list.getUnchecked(index) : nullptr;
}

juce::TooltipWindow* ZtEditor::getSharedTooltipWindow()
{
    SharedTooltip& shared = Shared();
    const juce::SpinLock::ScopedLockType hold(shared.lock);
    return shared.window;
}

int ZtEditor::getLiveEditorCount()
{
    SharedTooltip& shared = Shared();
    const juce::SpinLock::ScopedLockType hold(shared.lock);
    return shared.editors;
}

#include "ZtEditor.h"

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
}

ZtEditor::~ZtEditor()
{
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

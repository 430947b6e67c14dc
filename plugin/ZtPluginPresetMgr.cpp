// The preset manager of an open editor: A/B sets, undo, and the user preset file.
#include "ZtPluginPresetMgr.h"

#include <algorithm>
#include <cstring>

#include "ProductInfo.h"
#include "ZtEditor.h"
#include "ZtPresetMgr.h"
#include "ZtProcessor.h"
#include "ZtProcessorConfig.h"
#include "framework/ZtLog.h"

namespace
{
const char* const kTag = "ZtPresetMgr";

// A new record holding the values of the first factory preset, or null when none could be made.
// The caller owns it and releases it with FreePresetRecord.
PresetRecord* NewSetFromDefault(const PlugDescriptor& d)
{
    PresetRecord* set = NewPresetRecord(d.factoryPresets[0].name, d.name, d.product->version, d.numParams);
    if (set != nullptr)
        SetPresetValues(d.factoryPresets[0].values, set);
    return set;
}

PresetRecord* CopyOf(const PresetRecord* source)
{
    // Starts as null because CopyPresetRecord is also given slots that already hold a record, as
    // in beginEdit.
    PresetRecord* copy = nullptr;
    CopyPresetRecord(source, &copy);
    return copy;
}

// Equal, or both not a number: a value that is not a number always differs.
bool SameValue(float a, float b) { return a == b; }

bool SameValues(const PresetRecord* a, const PresetRecord* b)
{
    if (a == nullptr || b == nullptr || a->numparam != b->numparam)
        return false;
    for (int i = 0; i < a->numparam; ++i)
        if (!SameValue(a->values[i], b->values[i]))
            return false;
    return true;
}
}  // namespace

ZtPluginPresetMgr::ZtPluginPresetMgr(ZtEditor* ed)
    : editor(ed), descriptor(&Cd6PlugDescriptor), store(getUserPresetFile(Cd6PlugDescriptor.name))
{
    setA = NewSetFromDefault(*descriptor);
    setB = NewSetFromDefault(*descriptor);
    undoA = CopyOf(setA);
    undoB = CopyOf(setB);
    store.SetRecordCheck([this](const PresetRecord& record) { return TakesAsItIs(record); });
    if (ZtProcessor* processor = GetProcessor())
    {
        if (ZtPresetChangeMgr* changes = processor->getPresetChangeMgr())
            changes->addChangeListener(this);
        processor->setParamEditIFace(this);
    }
}

ZtPluginPresetMgr::~ZtPluginPresetMgr()
{
    // The four records belong to this object; the banks do not and are not deleted here.
    FreePresetRecord(setA);
    FreePresetRecord(setB);
    FreePresetRecord(undoA);
    FreePresetRecord(undoB);
    if (ZtProcessor* processor = GetProcessor())
    {
        // Must happen before this object is gone, or the next change message would call a dead
        // listener.
        if (ZtPresetChangeMgr* changes = processor->getPresetChangeMgr())
            changes->removeChangeListener(this);
        // Another editor's manager may have taken the processor over meanwhile.
        processor->clearParamEditIFace(this);
    }
}

ZtProcessor* ZtPluginPresetMgr::GetProcessor() const { return editor != nullptr ? editor->getProcessor() : nullptr; }

// ---------------------------------------------------------------- edit interface

void ZtPluginPresetMgr::beginEdit()
{
    editing = true;
    // Keeps the state before the edit, in the slot of the active set only. All changes up to the
    // next beginEdit thus form one undo step.
    CopyPresetRecord(GetCurSet(), activeSet == 0 ? &undoA : &undoB);
}

void ZtPluginPresetMgr::paramChanged(int32_t index, float value, bool fromEditor)
{
    PresetRecord* set = GetCurSet();
    // The index is checked against the record as well as the descriptor, because a record may hold
    // fewer values than the descriptor has parameters.
    if (index < 0 || index >= descriptor->numParams || set == nullptr || index >= set->numparam)
        return;
    // This local function hides the member of the same name, the preset file. An unchanged value
    // returns early, so the banks are told only of real changes.
    auto store = [&](float v) {
        if (SameValue(set->values[index], v))
            return;
        set->values[index] = v;
        for (ZtPresetMgr* bank : banks)
            bank->MarkIfCovers(index);
    };
    // A value from outside the editor can be stored twice. If the set holds 30, the host sends 50
    // and the parameter is kept at 30, the set goes to 50 here and back to 30 after the read-back
    // below.
    store(value);
    if (!fromEditor && editor != nullptr)
    {
        editor->applyPresetValue(index, value);
        // The editor may keep a parameter as it is (the mix lock): the set holds
        // what the parameter really has, so A/B, undo and matching see the sound.
        if (ZtProcessor* processor = GetProcessor(); processor != nullptr && index < processor->getNumParams())
            store(processor->getParamPlainValue(index));
    }
}

void ZtPluginPresetMgr::endEdit() { editing = false; }

// ---------------------------------------------------------------- banks

void ZtPluginPresetMgr::AddBank(ZtPresetMgr* bank)
{
    if (bank == nullptr)
        return;
    // Order matters: the first bank added is the front one, which answers for names, preset
    // selection, the modified state and saving.
    banks.push_back(bank);
    bank->SetOwner(this);
}

ZtPresetMgr* ZtPluginPresetMgr::GetBank(int index) const
{
    return index >= 0 && index < GetNumBanks() ? banks[static_cast<size_t>(index)] : nullptr;
}

bool ZtPluginPresetMgr::IsModified() const { return !banks.empty() && banks.front()->IsModified(); }

bool ZtPluginPresetMgr::CanOverwrite() const { return !banks.empty() && banks.front()->CanOverwrite(); }

juce::StringArray ZtPluginPresetMgr::GetUserPresetNames() const
{
    return banks.empty() ? juce::StringArray() : banks.front()->GetUserPresetNames();
}

juce::StringArray ZtPluginPresetMgr::GetFactoryPresetNames() const
{
    return banks.empty() ? juce::StringArray() : banks.front()->GetFactoryPresetNames();
}

// ---------------------------------------------------------------- A/B sets

const char* ZtPluginPresetMgr::GetCurSetName() const
{
    const PresetRecord* set = GetCurSet();
    return set != nullptr && set->name != nullptr ? set->name : "";
}

void ZtPluginPresetMgr::SetCurSetName(const char* name)
{
    if (PresetRecord* set = GetCurSet())
        RenamePreset(set, name);
}

void ZtPluginPresetMgr::SelectPreset(int index)
{
    if (!banks.empty())
        banks.front()->SelectPreset(index);
}

void ZtPluginPresetMgr::NextPreset()
{
    if (!banks.empty())
        banks.front()->NextPreset();
}

void ZtPluginPresetMgr::PrevPreset()
{
    if (!banks.empty())
        banks.front()->PrevPreset();
}

void ZtPluginPresetMgr::UpdateAllNames()
{
    for (ZtPresetMgr* bank : banks)
        bank->UpdateCurName();
}

// Sends the active set to the parameters through the editor, then lets the banks match it again.
// Without an editor only the matching is done. A/B switching and Undo both end here.
void ZtPluginPresetMgr::ApplyCurSet()
{
    PresetRecord* set = GetCurSet();
    if (editor != nullptr && set != nullptr)
    {
        ZtProcessor* processor = GetProcessor();
        for (int i = 0; i < descriptor->numParams && i < set->numparam; ++i)
        {
            editor->applyPresetValue(i, set->values[i]);
            // What the parameter kept (the mix lock may keep its own value).
            if (processor != nullptr && i < processor->getNumParams())
                set->values[i] = processor->getParamPlainValue(i);
        }
    }
    // Comes after the loop, so the banks match against the values the parameters really kept.
    RefreshBanks();
    if (editor != nullptr)
        editor->presetApplied(true);
}

void ZtPluginPresetMgr::SelectA()
{
    if (activeSet == 0)
        return;
    // Has to change before ApplyCurSet, which works on whichever set is current.
    activeSet = 0;
    ApplyCurSet();
}

void ZtPluginPresetMgr::SelectB()
{
    if (activeSet == 1)
        return;
    activeSet = 1;
    ApplyCurSet();
}

void ZtPluginPresetMgr::ToggleAB()
{
    activeSet = activeSet == 0 ? 1 : 0;
    ApplyCurSet();
}

// Overwrites the inactive set only; the sound, the active set and both undo slots stay as they
// are.
void ZtPluginPresetMgr::CopyCurToOther() { CopyPresetRecord(GetCurSet(), activeSet == 0 ? &setB : &setA); }

void ZtPluginPresetMgr::Undo()
{
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "Undo");
    // Nothing to undo (a new editor, or an edit that came back to where it
    // started): applying the set again would only send the host every value once
    // more, and a host writing automation would record all of them.
    if (SameValues(GetCurSet(), activeSet == 0 ? undoA : undoB))
        return;
    if (activeSet == 0)
        std::swap(setA, undoA);
    else
        std::swap(setB, undoB);
    ApplyCurSet();
}

void ZtPluginPresetMgr::SaveUndoAll()
{
    CopyPresetRecord(setA, &undoA);
    CopyPresetRecord(setB, &undoB);
}

void ZtPluginPresetMgr::SetParam(int index, float plainValue)
{
    // Only the editor is called; this method does not write the active set itself.
    if (editor != nullptr)
        editor->applyPresetValue(index, plainValue);
}

void ZtPluginPresetMgr::SetBypass(bool bypass)
{
    // The parameter is an enable switch, so bypass on is written as 0.
    if (editor != nullptr)
        editor->applyPresetValue(descriptor->bypassParam, bypass ? 0.0f : 1.0f);
}

// ---------------------------------------------------------------- user preset file

bool ZtPluginPresetMgr::SaveAsUserPreset(const char* name)
{
    if (banks.empty())
        return false;
    const PresetRecord* set = GetCurSet();
    PresetRecord* record = NewPresetRecord(name, descriptor->name, descriptor->product->version, descriptor->numParams);
    if (record == nullptr)
        return false;
    // Copies no more values than both records hold; further ones keep what NewPresetRecord gave
    // them.
    const int n = std::min(set->numparam, descriptor->numParams);
    std::copy(set->values, set->values + n, record->values);
    // The record passes to the front bank, so it is not freed here. The change runs even when the
    // file cannot be locked: the preset is then in the bank's list although the result is false.
    return CommitUserPresetChange([&] { banks.front()->AddUserPreset(record, true); });
}

bool ZtPluginPresetMgr::OverwriteUserPreset() { return banks.empty() || banks.front()->OverwriteCurPreset(); }

ZtPluginPresetMgr::ImportResult ZtPluginPresetMgr::ImportUserPresets(const juce::File& path)
{
    PresetList list;
    juce::String error;
    ImportResult result;
    const bool parsedWhole = UserPresetFile::ReadFile(path, list, error);
    result.read = CountPresets(list);
    if (result.read == 0)
    {
        result.whole = false;  // no preset in it: the user preset file is not touched
        return result;
    }
    int taken = 0;
    result.saved = CommitUserPresetChange([&] { taken = DistributeRecords(list); });
    RefreshBanks();
    result.imported = result.saved ? taken : 0;
    result.whole = parsedWhole && taken == result.read;
    if (!result.whole && LogLevel >= kLogError)
        LogError(kTag, "import of %s: %d of its presets imported, the rest could not be read",
                 path.getFullPathName().toRawUTF8(), result.imported);
    return result;
}

bool ZtPluginPresetMgr::SaveUserPresets()
{
    // Writes the banks' lists as they stand, without the re-read CommitUserPresetChange does
    // first.
    UserPresetFile::ScopedLock lock(store);
    const bool saved = lock.IsLocked() && WriteStoreLocked();
    if (saved)
        BroadcastChange();
    return saved;
}

bool ZtPluginPresetMgr::CommitUserPresetChange(const std::function<void()>& change)
{
    const ZtPresetMgr::ShownPreset before =
        banks.empty() ? ZtPresetMgr::ShownPreset() : banks.front()->GetShownPreset();
    bool saved = false;
    {
        UserPresetFile::ScopedLock lock(store);
        if (lock.IsLocked())
            ReadStoreLocked();
        change();
        saved = lock.IsLocked() && WriteStoreLocked();
        if (!saved)
        {
            // The change is not stored: listing it would show a preset that the
            // next save (which re-reads the file) silently drops.
            ReadListsLocked();
            if (!banks.empty())
                banks.front()->ShowAgain(before);
            RefreshBanks();
        }
    }
    if (saved)
        BroadcastChange();
    return saved;
}

bool ZtPluginPresetMgr::WriteStoreLocked()
{
    // Holds borrowed pointers: the records stay with the banks, whose lists must not change before
    // the write is done.
    std::vector<const PresetRecord*> records;
    for (ZtPresetMgr* bank : banks)
        bank->WriteUserPresets(records);
    return store.Write(records.data(), static_cast<int>(records.size()));
}

bool ZtPluginPresetMgr::WriteUserPresetFile(const juce::File& path)
{
    // Never onto the user preset file itself (the store refuses it): this
    // manager's lists may be older than the file, which other processes save into.
    std::vector<const PresetRecord*> records;
    for (ZtPresetMgr* bank : banks)
        bank->WriteUserPresets(records);
    return store.WriteTo(path, records.data(), static_cast<int>(records.size()));
}

void ZtPluginPresetMgr::BroadcastChange()
{
    if (ZtProcessor* processor = GetProcessor())
        if (ZtPresetChangeMgr* changes = processor->getPresetChangeMgr())
            changes->sendChangeMessage();
}

const PresetConverterEntry* ZtPluginPresetMgr::ConverterFor(const PresetRecord& record) const
{
    for (int c = 0; c < descriptor->numConverters; ++c)
        if (record.plug != nullptr && strcmp(record.plug, descriptor->converters[c].plug) == 0)
            return &descriptor->converters[c];
    return nullptr;
}

ZtPresetMgr* ZtPluginPresetMgr::HomeOf(const PresetRecord& record) const
{
    for (ZtPresetMgr* bank : banks)
        if (record.plug != nullptr && strcmp(record.plug, bank->GetPlugName()) == 0)
            return bank;
    return nullptr;
}

bool ZtPluginPresetMgr::TakesAsItIs(const PresetRecord& record) const
{
    // An older generation's preset is taken when its converter makes a current one.
    if (const PresetConverterEntry* converter = ConverterFor(record))
    {
        PresetRecord* converted = converter->convert(&record);
        const bool taken = converted != nullptr && TakesAsItIs(*converted);
        FreePresetRecord(converted);
        return taken;
    }
    const ZtPresetMgr* home = HomeOf(record);
    return home != nullptr && record.numparam == home->GetNumParams();
}

int ZtPluginPresetMgr::DistributeRecords(PresetList& list)
{
    int taken = 0;
    PresetRecord* record = list.head;
    list.head = list.tail = nullptr;
    while (record != nullptr)
    {
        PresetRecord* next = record->next;
        record->next = nullptr;
        if (const PresetConverterEntry* converter = ConverterFor(*record))
        {
            if (PresetRecord* converted = converter->convert(record))
            {
                FreePresetRecord(record);
                record = converted;
            }
        }
        if (ZtPresetMgr* home = HomeOf(*record))
        {
            home->AddUserPreset(home->NormaliseUserRecord(record), false);
            ++taken;
        }
        else
        {
            if (LogLevel >= kLogError)
                LogError(kTag, "preset \"%s\" of plug \"%s\" belongs to no bank; it is not loaded",
                         record->name != nullptr ? record->name : "", record->plug != nullptr ? record->plug : "");
            FreePresetRecord(record);
        }
        record = next;
    }
    return taken;
}

// Adds the file's records to the lists already there, unlike ReadStoreLocked, which clears them
// first. False means the reading stopped early; the records before that point are still added.
bool ZtPluginPresetMgr::ReadUserPresetFile(const juce::File& path)
{
    PresetList list;
    bool whole = true;
    if (path == store.GetFile())
    {
        UserPresetFile::ScopedLock lock(store);
        whole = store.Read(list);
    }
    else
    {
        juce::String error;
        whole = UserPresetFile::ReadFile(path, list, error);
    }
    DistributeRecords(list);
    RefreshBanks();
    return whole;
}

void ZtPluginPresetMgr::ReadListsLocked()
{
    for (ZtPresetMgr* bank : banks)
        bank->ClearUserList();
    PresetList list;
    store.Read(list);
    DistributeRecords(list);
}

void ZtPluginPresetMgr::ReadStoreLocked()
{
    // The current user preset is found again by name once the lists are re-read.
    std::string name;
    int ordinal = 0;
    const bool hadUserPreset = !banks.empty() && banks.front()->GetCurrentUserPreset(name, ordinal);
    ReadListsLocked();
    if (hadUserPreset)
        banks.front()->RefindCurrentUserPreset(name, ordinal);
}

void ZtPluginPresetMgr::ReloadUserPresets()
{
    {
        UserPresetFile::ScopedLock lock(store);
        ReadStoreLocked();
    }
    // Matching needs no file access, so it waits until the lock is released.
    RefreshBanks();
}

bool ZtPluginPresetMgr::CheckUserPresetFile()
{
    // A file that has never existed gives the default stamp on both sides, so nothing is reloaded.
    if (store.IsAsLastSeen())
        return false;
    ReloadUserPresets();
    return true;
}

void ZtPluginPresetMgr::ClearOtherBankNames()
{
    // Starts at 1: the front bank keeps its name.
    for (size_t i = 1; i < banks.size(); ++i)
        banks[i]->ClearCurName();
}

void ZtPluginPresetMgr::RefreshBanks()
{
    // Clearing comes first, so that a name Rematch finds for a later bank is not wiped again.
    ClearOtherBankNames();
    for (ZtPresetMgr* bank : banks)
        bank->Rematch();
}

void ZtPluginPresetMgr::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (LogLevel >= kLogDebug)
        LogDebug(kTag, "changeListenerCallback");
    // Whoever saved, this manager's own save included: re-read unless the file on
    // disk is the one last read or written here.
    CheckUserPresetFile();
}

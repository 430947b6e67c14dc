// Preset banks: lists, index, shown name, matching, and the user list edit.
#include "ZtPresetMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "PresetMgrWindow.h"
#include "PresetSaving.h"
#include "UserPresetFile.h"
#include "ZtEditor.h"
#include "ZtParameter.h"
#include "ZtPluginPresetMgr.h"
#include "ZtProcessor.h"
#include "framework/ZtLog.h"

namespace
{
// Holds one bank's presets as a single index range, the factory records first and the user records
// after them, with a current index and a shown name. Choosing a preset sends its values into the
// owner's active set as an edit. Later parameter edits only set a flag, and the next name update
// compares the active set with the presets to find a match or mark the name as changed. Changes to
// the user list made by overwriting or by the edit window go through the owner's commit, which may
// replace the records, so the current preset is carried across by name and position. Records are
// raw pointers freed by the bank code.
const char* const kTag = "ZtPresetMgr";
// Two values match when their normalised positions are at most this far apart.
constexpr float kMatchTolerance = 0.001f;
}  // namespace

ZtPresetMgr::ZtPresetMgr(const char* plug, int32_t ver, const FactoryPresetEntry* factory, int numFactory, int params)
    : plugName(plug), version(ver), numParams(params)
{
    for (int i = 0; factory != nullptr && i < numFactory; ++i)
    {
        PresetRecord* record = NewPresetRecord(factory[i].name, plugName, version, numParams);
        if (record == nullptr)
            continue;
        SetPresetValues(factory[i].values, record);
        factoryList.push_back(record);
    }
    SetCurName("");
}

ZtPresetMgr::~ZtPresetMgr()
{
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "~ZtPresetMgr");
    // A user preset manager window still open works on copies: close it unseen.
    delete openWindow.getComponent();
    for (PresetRecord* r : factoryList)
        FreePresetRecord(r);
    factoryList.clear();
    ClearUserList();
    free(curName);
}

// ---------------------------------------------------------------- queries

std::vector<PresetRecord*>& ZtPresetMgr::GetUserList()
{
    // Follows the sharing links to the bank that really holds the list, so sharing banks read and
    // edit the same records. A sharing bank without a source uses its own list. The links must not
    // form a ring, or this loop never ends.
    ZtPresetMgr* bank = this;
    while (bank->sharesUserList && bank->shareFrom != nullptr)
        bank = bank->shareFrom;
    return bank->userList;
}

int ZtPresetMgr::GetNumUserPresets() { return static_cast<int>(GetUserList().size()); }

int ZtPresetMgr::ClampIndex(int index)
{
    // With 10 factory and 3 user presets last is 12, so 15 becomes 12 and -1 becomes 0. With no
    // presets at all the result is still 0, which is why GetPreset checks the size again.
    const int last = GetNumFactoryPresets() + GetNumUserPresets() - 1;
    if (index < 0 || last < 0)
        return 0;
    return index > last ? last : index;
}

// Out-of-range indexes are clamped, so null comes back only when both lists are empty. The record
// still belongs to its list; don't keep the pointer across a reload or list edit.
PresetRecord* ZtPresetMgr::GetPreset(int index)
{
    const int i = ClampIndex(index);
    const int f = GetNumFactoryPresets();
    if (i < f)
        return factoryList[static_cast<size_t>(i)];
    std::vector<PresetRecord*>& users = GetUserList();
    const int u = i - f;
    return u < static_cast<int>(users.size()) ? users[static_cast<size_t>(u)] : nullptr;
}

const float* ZtPresetMgr::GetPresetValues(int index)
{
    const PresetRecord* r = GetPreset(index);
    return r != nullptr ? r->values : nullptr;
}

juce::StringArray ZtPresetMgr::GetFactoryPresetNames() const
{
    juce::StringArray names;
    for (const PresetRecord* r : factoryList)
        names.add(PresetNameText(r->name));
    return names;
}

juce::StringArray ZtPresetMgr::GetUserPresetNames()
{
    juce::StringArray names;
    for (const PresetRecord* r : GetUserList())
        names.add(PresetNameText(r->name));
    return names;
}

bool ZtPresetMgr::IsFirstBank() const { return owner != nullptr && owner->IsFirstBank(this); }

// The first bank's name is kept with the owner's active set, so it follows a switch between A and
// B. Other banks show their own copy.
const char* ZtPresetMgr::GetCurName() const { return IsFirstBank() ? owner->GetCurSetName() : curName; }

bool ZtPresetMgr::CanOverwrite() const
{
    return curIndex >= GetNumFactoryPresets() && curName != nullptr && curName[0] != 0;
}

// ---------------------------------------------------------------- commands

void ZtPresetMgr::SetCurName(const char* text)
{
    // The copy is made before the old name is freed, so a failed allocation leaves the previous
    // name in place.
    char* copy = PresetStrDup(text);
    if (copy == nullptr)
        return;
    free(curName);
    curName = copy;
    if (IsFirstBank())
        owner->SetCurSetName(text);
}

void ZtPresetMgr::AddUserPreset(PresetRecord* record, bool select)
{
    if (record == nullptr)
        return;
    UseStoredPresetName(record);
    std::vector<PresetRecord*>& users = GetUserList();
    users.push_back(record);
    if (select)
    {
        curIndex = GetNumFactoryPresets() + static_cast<int>(users.size()) - 1;
        SetCurName(record->name);
        modified = false;
    }
}

void ZtPresetMgr::PutCurPreset()
{
    PresetRecord* preset = GetPreset(curIndex);
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "PutCurPreset %d (%s)", curIndex, preset != nullptr ? preset->name : "");
    if (preset == nullptr)
        return;
    if (owner != nullptr)
    {
        owner->beginEdit();  // the active set becomes its undo copy
        for (int i = 0; i < numParams; ++i)
            owner->paramChanged(firstParam + i, i < preset->numparam ? preset->values[i] : 0.0f, false);
        owner->endEdit();
    }
    SetCurName(preset->name);
    needsRematch = false;
    if (owner != nullptr)
    {
        const bool first = IsFirstBank();
        if (first && owner->HasSeveralBanks())
            owner->RefreshBanks();
        if (ZtEditor* editor = owner->GetEditor())
            editor->presetApplied(first);
    }
}

void ZtPresetMgr::SelectPreset(int index)
{
    curIndex = ClampIndex(index);
    PutCurPreset();
}

void ZtPresetMgr::NextPreset()
{
    const int last = GetNumFactoryPresets() + GetNumUserPresets() - 1;
    // Wraps past the end: with 13 presets, 12 goes to 0. With none, last is -1 and the index stays
    // 0.
    curIndex = curIndex + 1 > last ? 0 : curIndex + 1;
    PutCurPreset();
}

void ZtPresetMgr::PrevPreset()
{
    const int last = GetNumFactoryPresets() + GetNumUserPresets() - 1;
    // Wraps from 0 to last; the max keeps the index at 0 rather than -1 when there are no presets.
    curIndex = curIndex - 1 < 0 ? std::max(last, 0) : curIndex - 1;
    PutCurPreset();
}

// Only sets a flag, so a run of edits costs one comparison at the next UpdateCurName. The range is
// half open: firstParam 40 with 10 parameters covers 40 to 49.
void ZtPresetMgr::MarkIfCovers(int paramIndex)
{
    if (paramIndex >= firstParam && paramIndex < firstParam + numParams)
        needsRematch = true;
}

void ZtPresetMgr::UpdateCurName()
{
    if (!needsRematch)
        return;
    int found = 0;
    // A match moves the index to that preset and shows its plain name. Without one the index
    // stays, so an edited user preset can still be overwritten.
    if (FindMatch(found))
    {
        modified = false;
        curIndex = found;
        SetCurName(GetPreset(found)->name);
    }
    else
    {
        const char* shown = GetCurName();
        modified = true;
        // An empty name gets no mark, and one already ending in '*' gets no second. The string
        // built below holds its own copy, needed because SetCurName frees the buffer shown may
        // point to.
        const size_t n = shown != nullptr ? strlen(shown) : 0;
        // Built without a length limit: a cut name would lose its mark, and then
        // gain a shorter copy of itself at every check.
        if (n > 0 && shown[n - 1] != '*')
            SetCurName((std::string(shown) + "*").c_str());
    }
    needsRematch = false;
}

void ZtPresetMgr::Rematch()
{
    curIndex = ClampIndex(curIndex);
    needsRematch = true;
    UpdateCurName();
}

bool ZtPresetMgr::FindMatch(int& found) { return FindMatchingPreset(curIndex, found) || FindMatchingPreset(0, found); }

bool ZtPresetMgr::FindMatchingPreset(int start, int& found)
{
    if (owner == nullptr)
        return false;
    // start counts across both lists. With 10 factory presets, start 12 skips the factory loop and
    // begins at user position 2; start 4 checks factory 4 to 9, then every user preset.
    const int f = GetNumFactoryPresets();
    for (int i = std::max(start, 0); i < f; ++i)
        if (PresetMatches(factoryList[static_cast<size_t>(i)]))
        {
            found = i;
            return true;
        }
    std::vector<PresetRecord*>& users = GetUserList();
    for (int j = std::max(0, start - f); j < static_cast<int>(users.size()); ++j)
        if (PresetMatches(users[static_cast<size_t>(j)]))
        {
            found = f + j;
            return true;
        }
    return false;
}

bool ZtPresetMgr::PresetMatches(const PresetRecord* record)
{
    if (owner == nullptr || record == nullptr)
        return false;
    const PresetRecord* set = owner->GetCurSet();
    ZtProcessor* processor = owner->GetProcessor();
    for (int i = 0; i < numParams; ++i)
    {
        const int index = firstParam + i;
        ZtParameter* param = processor != nullptr ? processor->getParameter(index) : nullptr;
        if (param == nullptr || index >= set->numparam)
            return false;
        // Comparing normalised positions lets one tolerance serve parameters of any range.
        const float mine = i < record->numparam ? record->values[i] : 0.0f;
        const float diff = param->toNormalised(mine) - param->toNormalised(set->values[index]);
        // A value that is not a number matches nothing.
        if (!(std::fabs(diff) <= kMatchTolerance))
            return false;
    }
    return true;
}

int ZtPresetMgr::CurrentUserPosition()
{
    const int position = curIndex - GetNumFactoryPresets();
    return position >= 0 && position < GetNumUserPresets() ? position : -1;
}

bool ZtPresetMgr::GetCurrentUserPreset(std::string& name, int& ordinal)
{
    const int position = CurrentUserPosition();
    if (position < 0)
        return false;
    std::vector<PresetRecord*>& users = GetUserList();
    name = users[static_cast<size_t>(position)]->name;
    ordinal = 0;
    for (int j = 0; j < position; ++j)
        if (name == users[static_cast<size_t>(j)]->name)
            ++ordinal;
    return true;
}

ZtPresetMgr::ShownPreset ZtPresetMgr::GetShownPreset()
{
    ShownPreset s;
    s.index = curIndex;
    s.user = GetCurrentUserPreset(s.userName, s.ordinal);
    const char* shown = GetCurName();
    s.shown = shown != nullptr ? shown : "";
    return s;
}

void ZtPresetMgr::ShowAgain(const ShownPreset& s)
{
    if (s.user)
    {
        RefindCurrentUserPreset(s.userName, s.ordinal);
        if (curIndex < GetNumFactoryPresets())
            return;  // gone from the file: no longer current, its name on show
    }
    else
    {
        curIndex = ClampIndex(s.index);
    }
    SetCurName(s.shown.c_str());
}

void ZtPresetMgr::LeaveUserPresets(const std::string& shownName)
{
    curIndex = 0;
    ClearCurName();
    if (IsFirstBank())
        owner->SetCurSetName(shownName.c_str());
}

void ZtPresetMgr::RefindCurrentUserPreset(const std::string& name, int ordinal)
{
    // The k-th preset of its name is the k-th of that name again, as the user
    // preset manager's OK matches them: names repeat (a double quote stored as an
    // apostrophe, names cut to the header line), and a list position moves when
    // another instance deletes a preset above it.
    std::vector<PresetRecord*>& users = GetUserList();
    int seen = 0;
    for (int j = 0; j < static_cast<int>(users.size()); ++j)
        if (name == users[static_cast<size_t>(j)]->name && seen++ == ordinal)
        {
            curIndex = GetNumFactoryPresets() + j;
            return;
        }
    // Gone: another instance deleted or renamed it. The shown name stays (with its
    // mark once the values are compared), but no user preset is current.
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "current preset %s is no longer in the user preset file", name.c_str());
    LeaveUserPresets(name);
}

bool ZtPresetMgr::OverwriteCurPreset()
{
    std::string name;
    int ordinal = 0;
    if (!CanOverwrite() || !GetCurrentUserPreset(name, ordinal) || owner == nullptr)
        return true;
    std::vector<float> values(owner->GetCurSet()->values + firstParam,
                              owner->GetCurSet()->values + firstParam + numParams);
    const bool saved = owner->CommitUserPresetChange([&] {
        // The file was just re-read: the preset the user sees is found again as
        // the k-th of its name. When another instance removed it meanwhile, the
        // values go in as a new preset of that name rather than being lost.
        const int at = CurrentUserPosition();
        if (at >= 0 && name == GetUserList()[static_cast<size_t>(at)]->name)
        {
            SetPresetValues(values.data(), GetUserList()[static_cast<size_t>(at)]);
            return;
        }
        PresetRecord* record = NewPresetRecord(name.c_str(), plugName, version, numParams);
        if (record != nullptr)
        {
            SetPresetValues(values.data(), record);
            AddUserPreset(record, true);
        }
    });
    // Failed: the commit has shown the file's presets again, this one with the
    // values it has there, so the name keeps its mark and "Save" stays offered.
    if (!saved)
        return false;
    modified = false;
    if (const PresetRecord* current = GetPreset(curIndex))
        SetCurName(current->name);
    needsRematch = false;
    return true;
}

void ZtPresetMgr::EditUserPresets(juce::Component* openedFrom, std::function<void(bool)> done)
{
    if (openWindow != nullptr)
    {
        openWindow->toFront(true);
        return;
    }
    // The user edits the list the file holds now: another process may have saved
    // since this editor last read it.
    if (owner != nullptr)
        owner->CheckUserPresetFile();
    const std::vector<PresetRecord*> copies = CopyUserList();
    std::vector<std::string> openedNames;
    for (const PresetRecord* r : copies)
        openedNames.push_back(r->name);
    juce::WeakReference<ZtPresetMgr> self(this);
    openWindow = PresetMgrWindow::Launch(
        openedFrom, copies, [self, done, copies, openedNames](bool confirmed, std::vector<PresetRecord*>& records) {
            ZtPresetMgr* bank = self.get();
            if (bank == nullptr)
                return;  // the editor closed meanwhile; the window frees the records
            bank->openWindow = nullptr;
            if (confirmed)
            {
                // The window only reorders, renames and frees the records it was
                // handed, and makes none: each one it hands back is one of the
                // copies, known by its address. The window frees them afterwards.
                std::vector<KeptRow> kept;
                for (const PresetRecord* r : records)
                {
                    const auto at = std::find(copies.begin(), copies.end(), r);
                    if (at != copies.end())
                        kept.push_back({ static_cast<size_t>(at - copies.begin()), r->name });
                }
                bank->ApplyEditedList(openedNames, kept);
            }
            if (done)
                done(confirmed);
        });
}

void ZtPresetMgr::ApplyEditedList(const std::vector<std::string>& openedNames, const std::vector<KeptRow>& kept)
{
    const auto merge = [&] { MergeEditedList(openedNames, kept); };
    bool saved = true;
    if (owner != nullptr)
        saved = owner->CommitUserPresetChange(merge);
    else
        merge();
    curIndex = ClampIndex(curIndex);
    needsRematch = true;
    UpdateCurName();
    if (!saved)
        ShowPresetSaveFailure(owner != nullptr ? owner->GetUserPresetFile() : juce::File());
}

void ZtPresetMgr::MergeEditedList(const std::vector<std::string>& openedNames, const std::vector<KeptRow>& kept)
{
    std::vector<PresetRecord*>& users = GetUserList();
    const int f = GetNumFactoryPresets();
    const int at = CurrentUserPosition();
    PresetRecord* current = at >= 0 ? users[static_cast<size_t>(at)] : nullptr;

    // The presets the window opened with, found in the list as the file holds it
    // now by name: the k-th of a name there is the k-th of that name here. One
    // another instance deleted or renamed meanwhile stays gone, and the user's
    // edit of it with it.
    std::vector<PresetRecord*> found(openedNames.size(), nullptr);
    std::vector<bool> claimed(users.size(), false);
    for (size_t i = 0; i < openedNames.size(); ++i)
        for (size_t j = 0; j < users.size(); ++j)
            if (!claimed[j] && openedNames[i] == users[j]->name)
            {
                found[i] = users[j];
                claimed[j] = true;
                break;
            }

    // The user's order and names; the values are the file's (another instance
    // may have saved into a preset meanwhile).
    std::vector<PresetRecord*> edited;
    for (const KeptRow& row : kept)
    {
        if (row.opened >= found.size() || found[row.opened] == nullptr)
            continue;
        PresetRecord* record = found[row.opened];
        found[row.opened] = nullptr;
        RenamePreset(record, row.name.c_str());
        UseStoredPresetName(record);
        edited.push_back(record);
    }
    // Saved by another instance while the window was open: kept, after the
    // user's list, in the file's order.
    for (size_t j = 0; j < users.size(); ++j)
        if (!claimed[j])
            edited.push_back(users[j]);

    const auto currentAt = std::find(edited.begin(), edited.end(), current);
    const std::string currentName = current != nullptr ? current->name : "";
    const bool currentDeleted = current != nullptr && currentAt == edited.end();
    const int currentPosition = static_cast<int>(currentAt - edited.begin());
    // Whatever is still in found was deleted by the user.
    for (PresetRecord* r : found)
        FreePresetRecord(r);
    users.swap(edited);

    if (current == nullptr)
        return;  // a factory preset stays current
    if (currentDeleted)
    {
        LeaveUserPresets(currentName);
        return;
    }
    curIndex = f + currentPosition;
    SetCurName(current->name);  // a rename shows at once; the rematch marks it again
}

// The caller owns the copies and must free them or hand them to SetUserList.
std::vector<PresetRecord*> ZtPresetMgr::CopyUserList()
{
    std::vector<PresetRecord*> copies;
    for (const PresetRecord* r : GetUserList())
    {
        PresetRecord* copy = nullptr;
        if (CopyPresetRecord(r, &copy) != nullptr)
            copies.push_back(copy);
    }
    return copies;
}

void ZtPresetMgr::SetUserList(const std::vector<PresetRecord*>& records)
{
    // The old records are freed before the new ones go in, so records must not hold pointers from
    // the current list.
    ClearUserList();
    std::vector<PresetRecord*>& users = GetUserList();
    users.insert(users.end(), records.begin(), records.end());
    // With 10 factory presets and the user list cut from 5 to 2, index 14 becomes 11.
    const int last = GetNumFactoryPresets() + static_cast<int>(users.size()) - 1;
    if (curIndex > last)
        curIndex = std::max(last, 0);
}

void ZtPresetMgr::ClearUserList()
{
    std::vector<PresetRecord*>& users = GetUserList();
    for (PresetRecord* r : users)
        FreePresetRecord(r);
    // Swapping with a temporary releases the vector's storage too, which clear() would keep.
    std::vector<PresetRecord*>().swap(users);
}

void ZtPresetMgr::WriteUserPresets(std::vector<const PresetRecord*>& out)
{
    // A sharing bank adds nothing, so shared presets are written once, by the bank that holds
    // them. The pointers added below remain owned by that bank.
    if (sharesUserList)
        return;
    out.insert(out.end(), userList.begin(), userList.end());
}

PresetRecord* ZtPresetMgr::NormaliseUserRecord(PresetRecord* record)
{
    if (record == nullptr || record->numparam == numParams)
        return record;
    PresetRecord* fixed = NewPresetRecord(record->name, record->plug, record->version, numParams);
    if (fixed == nullptr)
    {
        FreePresetRecord(record);
        return nullptr;
    }
    // Missing values: factory preset 0's, the values every instance starts with.
    if (!factoryList.empty())
        SetPresetValues(factoryList.front()->values, fixed);
    if (record->values != nullptr)
        memcpy(fixed->values, record->values,
               static_cast<size_t>(std::min(record->numparam, numParams)) * sizeof(float));
    if (LogLevel >= kLogError)
        LogError(kTag, "user preset \"%s\" has %d values instead of %d; %s", record->name, record->numparam, numParams,
                 record->numparam < numParams ? "the missing ones are taken from the default preset"
                                              : "the extra ones are dropped");
    FreePresetRecord(record);
    return fixed;
}

// How every parameter edit reaches the preset manager of the open editor.
//
// The processor holds a pointer to this interface, null while no editor is open;
// the preset manager sets it when it is built and clears it when it is destroyed,
// so the processor and the editor never depend on the preset store itself.
// All calls come from the message thread; the interface takes no lock.
#pragma once
#include <cstdint>

class ParamEditIFace
{
public:
    virtual ~ParamEditIFace() {}

    // An edit begins: a change gesture, or a single change made outside one.
    virtual void beginEdit() = 0;
    // Parameter index (0 to 26) took value (natural units). fromEditor true: the
    // value has already reached the parameter and must not be applied again;
    // false (a preset bank applying a preset): the implementation applies it.
    virtual void paramChanged(int32_t index, float value, bool fromEditor) = 0;
    virtual void endEdit() = 0;
    // Whether an edit is open, between beginEdit and endEdit.
    virtual bool isEditing() = 0;
};

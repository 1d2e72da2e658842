// What the editor asks of the plug-in format it runs in. Each format
// implements it; the editor knows nothing else of any format.
#pragma once

#include <cstdint>

class EditorParameters {
 public:
  // The value of a parameter as a host reads it back.
  virtual float getParameter(std::int32_t index) = 0;
  // The user set a value. The format stores it, tells the host, and hands
  // it back to the editor's setParameter, as for any other change.
  virtual void editParameter(std::int32_t index, float value) = 0;
  // Around the edits of one drag; the index may be any control's tag.
  virtual void beginEdit(std::int32_t index) = 0;
  virtual void endEdit(std::int32_t index) = 0;

 protected:
  ~EditorParameters() = default;
};

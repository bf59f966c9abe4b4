#pragma once
// A plain object that lives once for the whole run (see GlobalObject).
class IGlobalObject {
 public:
  virtual ~IGlobalObject() = default;
  virtual void Active() = 0;
  virtual void Release() = 0;
};

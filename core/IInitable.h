#pragma once
// Components of pooled objects that reset their state implement this: the pool
// calls Init every time the object is taken (after it is activated) and DeInit
// every time it is returned (after it is deactivated).

class IInitable {
 public:
  virtual ~IInitable() = default;
  virtual void Init() = 0;
  virtual void DeInit() = 0;
};

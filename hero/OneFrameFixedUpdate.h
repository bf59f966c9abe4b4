#pragma once
// Tells whether several physics steps fall into the same rendered frame.

class OneFrameFixedUpdate {
 public:
  // Whether the rendered frame is the one seen last; a new frame restarts the count.
  bool IsSameFrame();
  // As IsSameFrame, counting the calls made within one frame.
  bool IsSameFrameCountFrame();
  int FixedCounts() const { return _fixedCounts; }

 private:
  int _prevFrame = 0;
  int _fixedCounts = 1;
};

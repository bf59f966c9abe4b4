#pragma once
// Screen scale helpers against the reference screen of 1920 x 1080.

class ScreenUtils {
 public:
  static constexpr int EthalonWidth = 1920;
  static constexpr int EthalonHeight = 1080;
  // (screen width + screen height) / 3000.
  static float ScaleRatio();
  // Dots per inch / 160, or 1 when the platform reports 0.
  static float DpxRatio();
};

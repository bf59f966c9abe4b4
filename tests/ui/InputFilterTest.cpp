/*
 * Pins down how the input filters average their recent samples: the newest comes first, each older
 * one weighs less by a constant factor, and the last slot carries no weight. Samples go in through
 * AddSample and the result is read through GetValue.
 */
#include "ui/InputFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Game::Character::Input::InputFilter;
using Game::Character::Input::PositionFilter;

TEST(InputFilter, OlderZeroSamplesWeighInAtFirst) {
  InputFilter f(10, 0.6f);
  f.AddSample({1, 0});
  float total = 0;
  // Nine weights, 0.6^0 to 0.6^8, add up to about 2.475, so a single sample of 1 among zeros gives
  // about 0.404.
  for (int i = 0; i < 9; ++i) total += std::pow(0.6f, static_cast<float>(i));
  EXPECT_NEAR(f.GetValue().x, 1 / total, 1e-6);
  EXPECT_NEAR(f.GetValue().x, 0.40f, 0.005f);
}

TEST(InputFilter, MeanCoversNineOfTenSamples) {
  InputFilter f(10, 1.0f);
  for (int i = 1; i <= 10; ++i) f.AddSample({static_cast<float>(i), 0});
  // Samples 2..10 enter the mean, 1 sits in the last slot unweighted.
  EXPECT_FLOAT_EQ(f.GetValue().x, 6);
  EXPECT_EQ(f.GetSamples().back().x, 1);
  EXPECT_EQ(f.GetSamples().front().x, 10);
}

TEST(InputFilter, ReleasedStickDecaysOverNineFramesToExactlyZero) {
  InputFilter f(10, 0.6f);
  for (int i = 0; i < 20; ++i) f.AddSample({0, 1});
  ASSERT_FLOAT_EQ(f.GetValue().y, 1);
  float last = 1;
  for (int frame = 1; frame <= 9; ++frame) {
    f.AddSample({0, 0});
    if (frame < 9) {
      EXPECT_GT(f.GetValue().y, 0) << "frame " << frame;
      EXPECT_LT(f.GetValue().y, last);
    }
    last = f.GetValue().y;
  }
  EXPECT_EQ(f.GetValue().y, 0);
}

TEST(InputFilter, ResetChangesTheValueOnlyAtTheNextSample) {
  PositionFilter f(10, 1.0f);
  f.AddSample({3, 3, 3});
  const engine::Vector3 before = f.GetValue();
  // Reset refills the samples but leaves the computed value alone until AddSample runs.
  f.Reset({9, 9, 9});
  EXPECT_EQ(f.GetValue(), before);
  f.AddSample({9, 9, 9});
  EXPECT_FLOAT_EQ(f.GetValue().x, 9);
}

}  // namespace

// The own gain learned on a capture device is remembered for that device (by its endpoint id
// only) and a later chain on the same device starts from it.
#include <gtest/gtest.h>

#include "src/native_dsp/mic_memories.h"
#include "tests/native_dsp/chain_fixture.h"

namespace {

using quorin::native_dsp::MicChain;
using quorin_test::Rig;

void learn(Rig& rig) {
  // Four rounds of 100 voice frames at 0.005 and 50 quiet ones at 0.0003; f % 150 restarts the
  // pattern at 150, 300 and 450.
  for (int f = 0; f < 600; ++f) {
    if (f % 150 < 100) {
      rig.voice_frame(0.005);
    } else {
      rig.admitted_frame(0.0003);
    }
  }
}

TEST(DeviceGain, LearnedGainIsRememberedPerEndpointAndRestored) {
  // Saved gains outlive a chain, so this test uses its own id; a shared one could already hold a
  // gain and break the check made before the device is left.
  const std::string endpoint = "{0.0.1.00000000}.{device-gain-test}";
  Rig rig(MicChain::start(quorin_test::settings_with(false), endpoint));
  learn(rig);
  const auto status = rig.chain->applied_status();
  ASSERT_TRUE(status);
  ASSERT_TRUE(status->own_gain_learned);
  EXPECT_GT(status->own_gain_db, 1.0);
  EXPECT_FALSE(quorin::native_dsp::find_device_gain(endpoint));

  rig.chain->set_device("Mic (USB)");  // leaving the device saves its gain
  const auto saved = quorin::native_dsp::find_device_gain(endpoint);
  ASSERT_TRUE(saved);
  // Saving rounds to a tenth of a dB, which moves the value by at most 0.05; the extra 0.001 is
  // slack for floating point.
  EXPECT_NEAR(*saved, status->own_gain_db, 0.051);
  EXPECT_EQ(*saved, std::round(*saved * 10) / 10);

  // A gain learned under the plain name must neither be stored nor carried back: the request has
  // to hold the endpoint's saved gain again.
  learn(rig);
  rig.chain->set_device(endpoint);
  EXPECT_FALSE(quorin::native_dsp::find_device_gain("Mic (USB)")) << "a plain device name is never a key";
  EXPECT_TRUE(rig.chain->shared()->request.gain_found);
  EXPECT_EQ(rig.chain->shared()->request.gain_db, *saved);

  auto later = MicChain::start(quorin_test::settings_with(false), endpoint);
  EXPECT_TRUE(later->shared()->request.gain_found);
  EXPECT_EQ(later->shared()->request.gain_db, *saved);
}

TEST(DeviceGain, ASessionsDeviceSwitchSavesTheGainOfTheDeviceItLeaves) {
  const std::string endpoint = "{0.0.1.00000000}.{device-switch-test}";
  Rig rig(MicChain::start(quorin_test::settings_with(false), endpoint));
  learn(rig);
  rig.chain->begin_device_switch();
  EXPECT_TRUE(rig.chain->shared()->switching) << "the gain control waits for the new device";
  rig.chain->reopen_device("{0.0.1.00000000}.{other}", {});
  EXPECT_FALSE(rig.chain->shared()->switching);
  // Here the gain is stored by way of begin_device_switch and reopen_device, without a set_device
  // call.
  EXPECT_TRUE(quorin::native_dsp::find_device_gain(endpoint));
}

}  // namespace

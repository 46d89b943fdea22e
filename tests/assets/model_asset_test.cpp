// The provider slot is process-wide, so its whole life is one test.
#include <gtest/gtest.h>

#include "src/lib/assets/model_asset.h"
#include "tests/assets/test_store.h"

using namespace quorin::assets;
using namespace quorin::assets::testing;

namespace {

TEST(ModelAsset, SlotIsSetOnceAndKeepsTheFirstProvider) {
  EXPECT_FALSE(model_asset_provider_set());
  EXPECT_EQ(model_asset(), std::nullopt);
  EXPECT_FALSE(set_model_asset_provider(nullptr));
  EXPECT_FALSE(model_asset_provider_set());

  static const auto owned = make_store({{"/df/model.dfmodel", "model bytes", {}}}, {}, {});
  EXPECT_TRUE(set_model_asset_provider(store_model_provider(owned->store)));
  EXPECT_FALSE(set_model_asset_provider([] { return std::optional(bytes_of("second")); }));
  EXPECT_TRUE(model_asset_provider_set());
  EXPECT_EQ(model_asset(), bytes_of("model bytes"));
}

TEST(ModelAsset, StoreProviderAnswersNoneWithoutTheModel) {
  // The entry page is there, but it must never stand in for the model.
  const auto owned = make_store({{"/index.html", "<html></html>", {}}}, {}, {});
  EXPECT_EQ(store_model_provider(owned->store)(), std::nullopt);
}

}  // namespace

/*
 * Creates one configuration manager and releases the reference that CreateInstance handed out.
 */
#include <gtest/gtest.h>
#include "framework/ConfigManager.h"
TEST(PresettoSmoke, Creates) {
  IZelConfigManager* root = nullptr;
  ASSERT_EQ(presetto::CConfigManager::CreateInstance(&root), S_OK);
  root->Release();
}

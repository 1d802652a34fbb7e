// A fixture that installs the recording host, starts each case from a known viewport and
// safe area, and frees the roots a case made.
#pragma once

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "fake_host.h"
#include "ui_core.h"

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fakehost::install();
    setSafePaddings(nullptr, 0, 0, 0, 0);
    setConditionValue(nullptr, 0, 0);
    fakehost::clear();
  }

  void TearDown() override {
    for (CUINodeRef node : roots_) freeNode(node);
    roots_.clear();
  }

  CUINodeRef makeRoot(int32_t screenId = 0) {
    CUINodeRef node = createNodeRoot(screenId);
    roots_.push_back(node);
    return node;
  }

  // Frees a root before the end of the case.
  void freeRoot(CUINodeRef node) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), node), roots_.end());
    freeNode(node);
  }

 private:
  std::vector<CUINodeRef> roots_;
};

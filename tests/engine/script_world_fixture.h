#pragma once
// A fresh script world per test, with `console`, and helpers to run script and read results.

#include "engine/console_handler.h"
#include "engine/script_value.h"
#include "engine/script_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::testing {

class ScriptWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world = newScriptContext();
    // Uncaught exceptions are recorded instead of ending the test process.
    setExceptionHandler(world, [this](JSContextRef context, JSValueRef exception) {
      exceptions.push_back(toText(context, exception));
    });
    console.install(world);
  }

  void TearDown() override {
    clearExceptionHandler(world);
    JSGlobalContextRelease(world);
  }

  JSValueRef eval(const std::string& code) { return evaluateScript(world, code); }
  std::string evalText(const std::string& code) { return toText(world, eval(code)); }
  JSObjectRef global() { return globalObject(world); }

  JSGlobalContextRef world = nullptr;
  ConsoleHandler console;
  std::vector<std::string> exceptions;
};

}  // namespace vantrel::testing

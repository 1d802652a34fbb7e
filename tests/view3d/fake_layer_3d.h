#pragma once
// A recording stand-in for the 3D layer under the 3D view: every call is logged by name, frames
// can be refused, read-backs wait until the test lands them with pixels of its choosing, and
// picks answer from a table of points.

#include "viewer/view_3d_layer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::testing {

struct FakeLayer3D {
  struct PendingReadBack {
    uint8_t* destination;
    uint32_t width;
    uint32_t height;
    creator3d::ReadBackDone done;
    void* user;
  };

  std::vector<std::string> calls;
  bool engine = true;
  bool swapChain = false;
  bool scene = true;
  int refuseFrames = 0;  // beginFrame answers false this many times first
  std::map<std::pair<float, float>, uint32_t> entities;  // picks by point
  std::vector<PendingReadBack> readBacks;
  // Called by destroySwapChain, to look at the state around it.
  std::function<void()> onDestroySwapChain;
  uint64_t changes = 0;  // what frameChangeCount answers
  // The read-backs the driver has finished: landFinishedWork lands this many of the oldest
  // (opaque black) and leaves the others on their way.
  int finishedReadBacks = 0;
  bool advancing = false;    // what advancesWithTime answers

  static FakeLayer3D*& current() {
    static FakeLayer3D* fake = nullptr;
    return fake;
  }

  static const View3DLayer& layer() {
    static const View3DLayer table{
        [] { return current()->engine; },
        [] { return current()->swapChain; },
        [](uint32_t w, uint32_t h) {
          current()->swapChain = true;
          current()->calls.push_back("swapChain " + std::to_string(w) + "x" + std::to_string(h));
        },
        [] {
          if (current()->onDestroySwapChain) current()->onDestroySwapChain();
          current()->swapChain = false;
          current()->calls.push_back("destroySwapChain");
        },
        [](uint32_t w, uint32_t h) {
          current()->calls.push_back("viewport " + std::to_string(w) + "x" + std::to_string(h));
        },
        [](float x, float y) { current()->calls.push_back("density " + number(x) + "," + number(y)); },
        [](int64_t t) { current()->calls.push_back("update " + std::to_string(t)); },
        [] {
          FakeLayer3D& fake = *current();
          const bool began = fake.refuseFrames == 0;
          if (!began) --fake.refuseFrames;
          fake.calls.push_back(began ? "begin" : "begin refused");
          return began;
        },
        [](int64_t t, uint8_t* destination, uint32_t w, uint32_t h, creator3d::ReadBackDone done, void* user) {
          FakeLayer3D& fake = *current();
          fake.calls.push_back("render " + std::to_string(t));
          if (!fake.scene) return false;
          fake.readBacks.push_back({destination, w, h, done, user});
          return true;
        },
        [](float x, float y) {
          FakeLayer3D& fake = *current();
          fake.calls.push_back("pick " + number(x) + "," + number(y));
          const auto found = fake.entities.find({x, y});
          return found != fake.entities.end() ? found->second : 0u;
        },
        [] { return current()->changes; },
        [] {
          FakeLayer3D& fake = *current();
          fake.calls.push_back("land finished");
          for (; fake.finishedReadBacks > 0 && !fake.readBacks.empty(); --fake.finishedReadBacks) {
            fake.land([](uint32_t, uint32_t) { return 0x000000ffu; });
          }
        },
        [] { return current()->advancing; },
        [] { current()->calls.push_back("restart clock"); },
    };
    return table;
  }

  static std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }

  // Lands the oldest read-back with pixels painted by `paint(x, y)` → RGBA.
  void land(const std::function<uint32_t(uint32_t x, uint32_t y)>& paint) {
    PendingReadBack next = readBacks.front();
    readBacks.erase(readBacks.begin());
    for (uint32_t y = 0; y < next.height; ++y) {
      for (uint32_t x = 0; x < next.width; ++x) {
        const uint32_t rgba = paint(x, y);
        uint8_t* pixel = next.destination + (size_t{y} * next.width + x) * 4;
        pixel[0] = static_cast<uint8_t>(rgba >> 24);
        pixel[1] = static_cast<uint8_t>(rgba >> 16);
        pixel[2] = static_cast<uint8_t>(rgba >> 8);
        pixel[3] = static_cast<uint8_t>(rgba);
      }
    }
    next.done(next.user);
  }

  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

}  // namespace vantrel::testing

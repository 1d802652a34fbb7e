#pragma once
// Which layers hold animations, so that the animation driver can visit them.

namespace platform::view {
class Layer;
namespace detail {
void registerAnimatedLayer(Layer* layer);
void unregisterAnimatedLayer(Layer* layer);
}  // namespace detail
}  // namespace platform::view

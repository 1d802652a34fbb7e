#pragma once
// Whether time alone moves the open scene (advancesWithTime) is kept between the changes that
// may alter it: a sleeping view asks at every turn of the main loop, and finding it out walks
// every body, character, playing animation and emitter. A change of the frame change count (every
// script call that changes the scene, every moved pose or animation) or of the open scene or
// engine counts as one; the parts of the layer note the others here: the physics and particle
// steps, and physics and particle calls that reach the layer without going through the bridge.

namespace creator3d {

void noteWakeChange();

}  // namespace creator3d

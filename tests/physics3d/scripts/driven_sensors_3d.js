// Frames of 50 ms run three steps while the sensors fly apart and fewer once they meet, where a
// frame stops at its step budget: 20 frames reach the crowd at its densest however slow the steps.
const DRIVEN_MOTION = 2, DRIVEN_SENSORS = true, DRIVEN_ARRIVAL = 0.5, DRIVEN_FRAMES = 20;

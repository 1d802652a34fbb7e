// Dynamic boxes collide where they meet and heap up there: 20 frames reach the heap at its densest.
const DRIVEN_MOTION = 2, DRIVEN_SENSORS = false, DRIVEN_ARRIVAL = 0.5, DRIVEN_FRAMES = 20;

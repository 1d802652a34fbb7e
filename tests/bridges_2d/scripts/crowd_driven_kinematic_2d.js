// 10,000 kinematic boxes for crowd_driven_2d.js.
var DRIVEN = {type: 1, sensor: false, count: 10000};

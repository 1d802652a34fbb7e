// 3,000 dynamic sensor boxes for crowd_driven_2d.js.
var DRIVEN = {type: 2, sensor: true, count: 3000};

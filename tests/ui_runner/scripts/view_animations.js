// View animations finish in the runner as in the window: a one-shot commits into the inline
// style (so a class set afterwards wins), loops run their count, animateFrom returns and spends
// its values.
function box(extra) {
  var style = {width: 100, height: 20, backgroundColor: "#ff0000"};
  for (var k in extra) style[k] = extra[k];
  return {type: "view", _style: style};
}
var oneShot = box({"$wide": {width: 500}});
var alternate = box({}), restart = box({}), from = box({});
var screen = {type: "screen", _style: {width: "100%", height: "100%"}, children: [oneShot, alternate, restart, from]};
_creatorUI.openScreen(screen);

// The animation layer changes style values; the layout that shows them runs at the next flush.
function width(node) {
  _creatorUI.mergeStyle(screen._id, {});
  var r = rectOf(node);
  return r ? r[2] : -1;
}

// Rising edges of a node's width to `wide`, and when it last went back, sampled each frame.
function watch(node, wide) {
  var state = {rises: 0, was: false, start: Date.now(), back: -1};
  setLoop(function () {
    var now = width(node) === wide;
    if (now && !state.was) state.rises++;
    if (!now && state.was) state.back = Date.now() - state.start;
    state.was = now;
  });
  return state;
}
var alternateRuns, restartRuns;

steps([
  [0, function () {
    alternateRuns = watch(alternate, 200);
    restartRuns = watch(restart, 200);
    _creatorUI.animateTo(oneShot._id, {width: 300, opacity: 0.5, duration: 100});
    // The opacity is what the view layer animates; the width shows which phase a loop is in.
    _creatorUI.animateTo(alternate._id, {width: 200, opacity: 0.5, duration: 150, loop: 2});
    _creatorUI.animateTo(restart._id, {width: 200, opacity: 0.5, duration: 150, loop: 3, loopMode: "restart"});
    _creatorUI.animateFrom(from._id, {width: 250, duration: 100});
    same(width(from), 250, "animateFrom shows its values at once");
  }],
  [400, function () {
    same(width(oneShot), 300, "a finished one-shot keeps its values");
    same(width(from), 100, "animateFrom returned to the node's own values");
    _creatorUI.setClass(oneShot._id, "wide", true);
    same(width(oneShot), 500, "a class wins over the committed inline value");
    _creatorUI.setClass(oneShot._id, "wide", false);
    same(width(oneShot), 300, "the committed inline value is the base again");
    // The from-values are spent: a later animateTo that does not name them keeps the width.
    _creatorUI.animateTo(from._id, {height: 30, duration: 50});
  }],
  [1600, function () {
    same(alternateRuns.rises, 2, "alternating loop of 2 runs forward twice");
    same(width(alternate), 100, "a finished loop leaves the base width");
    // Restart cycles follow each other at once: the count shows in how long the loop ran.
    same(restartRuns.rises >= 1, true, "the restart loop ran");
    check(restartRuns.back >= 400 && restartRuns.back < 1500,
          "restart loop of 3 x 150 ms ended after about 450 ms: " + restartRuns.back);
    same(width(restart), 100, "a finished restart loop leaves the base width");
    same(rectOf(from).slice(2), [100, 30], "animateTo after animateFrom");
  }],
]);

// Scrollable nodes through the runner's wheel and the self-test scroll: content sizes per axis,
// offsets reported to "sl", the end of a live scroll to "srl", clamping, the innermost scroll view
// taking the wheel, and the overlay scroller's pixels.
function rows(count, height, extra) {
  var list = [];
  for (var i = 0; i < count; i++) {
    var style = {height: height, flexShrink: 0, backgroundColor: i % 2 ? "#ffffff" : "#dddddd"};
    for (var k in extra) style[k] = extra[k];
    list.push({type: "view", _style: style});
  }
  return list;
}
function listening(node) {
  node.offsets = [];
  node.ends = 0;
  node.sl = [function (offset) { node.offsets.push(offset); }];
  node.srl = [function () { node.ends++; }];
  return node;
}
var vertical = listening({type: "scrollable", _style: {position: "absolute", left: 0, top: 0, width: 200, height: 200},
                          children: rows(10, 100, {})});
var horizontal = listening({type: "scrollable",
                            _style: {position: "absolute", left: 250, top: 0, width: 200, height: 100,
                                     scrollDirection: "horizontal", flexDirection: "row"},
                            children: [{type: "view", _style: {width: 300, height: 400, flexShrink: 0}},
                                       {type: "view", _style: {width: 300, height: 50, flexShrink: 0}}]});
var both = listening({type: "scrollable",
                      _style: {position: "absolute", left: 500, top: 0, width: 200, height: 200, scrollDirection: "all"},
                      children: [{type: "view", _style: {width: 500, height: 600, flexShrink: 0}}]});
var fits = listening({type: "scrollable", _style: {position: "absolute", left: 0, top: 300, width: 200, height: 200},
                      children: rows(2, 50, {}).concat([{type: "spacer", _style: {height: 2000, flexShrink: 0}}])});
var innerButton = {type: "button", _style: {height: 100, flexShrink: 0, backgroundColor: "#00ff00"}};
var inner = listening({type: "scrollable", _style: {height: 100, flexShrink: 0}, children: rows(5, 50, {})});
var outer = listening({type: "scrollable", _style: {position: "absolute", left: 250, top: 300, width: 200, height: 200},
                       children: [innerButton, inner].concat(rows(5, 100, {}))});
_creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"},
                       children: [vertical, horizontal, both, fits, outer]});

function top(node) { return rectOf(node)[1]; }

steps([
  [50, function () {
    same(vertical.offsets, [], "nothing scrolled yet");
    test.wheel(100, 100, 0, 120);
    same(vertical.offsets, [120], "a wheel step reports the vertical offset");
    same(top(vertical.children[0]), -120, "the content moved up");
    same(top(vertical.children[1]), -20, "the second row moved up with it");
    same(vertical.ends, 0, "the live scroll has not ended yet");
    test.wheel(100, 100, 0, 5000);
    same(vertical.offsets, [120, 800], "offsets stop at the document's end");
    test.wheel(100, 100, 0, 10);
    same(vertical.offsets.length, 2, "no report when the offset cannot move");
    var knob = rgb(196, 190), track = rgb(196, 20);
    check(knob[0] < 200 && track[0] > 200, "the scroller's knob shows at the bottom of its track while scrolling: " + knob + " / " + track);
  }],
  [400, function () {
    same(vertical.ends, 1, "one live-scroll end 150 ms after the last wheel event");
    same(test.scrollFirst(300), 300, "the self-test scroll answers the offset");
    same(vertical.offsets[vertical.offsets.length - 1], 300, "code scrolls report the offset too");
    same(test.scrollFirst(-50), 0, "negative offsets clamp to 0");
    same(test.scrollFirst(1e9), 800, "large offsets clamp to the end");
  }],
  [1200, function () {
    same(vertical.ends, 1, "code scrolls end no live scroll");
    same(rgb(196, 190), rgb(150, 190), "the scroller faded away");
    test.wheel(300, 50, 40, 0);
    same(horizontal.offsets, [40], "a horizontal scrollable reports x");
    test.wheel(300, 50, 0, 40);
    same(horizontal.offsets, [40], "and does not move vertically: its content is as tall as the node");
    test.wheel(300, 50, 1000, 0);
    same(horizontal.offsets, [40, 400], "its content is as wide as its children");
    test.wheel(600, 100, 30, 0);
    same(both.offsets, [0], "a scrollable on both axes reports only its vertical offset");
    test.wheel(600, 100, 0, 70);
    same(both.offsets, [0, 70], "vertical movement on both axes");
    same(rectOf(both.children[0]).slice(0, 2), [470, -70], "both axes moved the content");
    test.wheel(100, 400, 0, 100);
    same(fits.offsets, [], "content that fits does not scroll; a hidden child adds nothing");
    test.wheel(350, 320, 0, 60);
    same([outer.offsets, inner.offsets], [[60], []], "a wheel over a button inside the scrollable scrolls it");
    test.wheel(350, 380, 0, 30);
    same([outer.offsets, inner.offsets], [[60], [30]], "the innermost scroll view takes the wheel");
  }],
  [50, function () {
    test.scrollFirst(0);
    var ends = vertical.ends;
    // The knob is 39.2 points of a 196-point track: 156.8 points of travel for 800 of content.
    test.mouse("down", 195, 20);
    test.mouse("drag", 195, 60);
    test.mouse("drag", 195, 98.4);
    var offset = vertical.offsets[vertical.offsets.length - 1];
    check(Math.abs(offset - 400) < 0.5, "dragging the knob scrolls in proportion: " + offset);
    same(vertical.ends, ends, "no live-scroll end while the knob is held");
    test.mouse("up", 195, 98.4);
    same(vertical.ends, ends + 1, "releasing the knob ends the live scroll");
  }],
]);

function rgb(x, y) { return test.pixel(x, y).slice(0, 3); }
